/*
 * Turns the body of a streamed chat answer, arriving in chunks cut anywhere, into text pieces for
 * a callback and one final result. Each chunk goes through consume, which cuts out complete lines;
 * data lines gather into an event until a blank line closes it, and the event's JSON then adds
 * text, usage, request id and finish reason to the reader's state. The end marker yields the
 * result, and finish_body is for a connection that closes before it. Size limits hold for the
 * whole body, a line, an event and the answer, and the first failure ends the reading. The result
 * moves the gathered state out, so a reader serves one answer.
 */
#include "app/providers/chat_stream.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "app/json/tutor_json.h"
#include "app/providers/provider_request.h"
#include "app/providers/provider_transport.h"
#include "core/json/codec.h"
#include "core/json/parse.h"
#include "core/text/trim.h"
#include "core/text/utf8.h"

namespace kelvra::app {
namespace {

constexpr std::string_view kEventStreamMediaType = "text/event-stream";
constexpr std::string_view kDataField = "data:";
constexpr std::string_view kEndMarker = "[DONE]";

// The chat answer's own wording: what arrived before the limit is kept.
ProviderFailure tutor_response_limit_failure() {
  return new_provider_failure(std::string(kResponseLimitCode),
                              "The tutor response exceeded the supported size. The received text has been kept.");
}

// Events are read from the parser's reading tree rather than a generic value:
// a long answer is thousands of events, and building a value of each one
// cost more than the parse itself. Of a key given twice the later member
// counts, as in a generic value.
const core::JsonNode* event_member(const core::JsonNode* node, std::string_view key) {
  // A null node, or one that is not an object, gives null. Lookups can therefore be nested, as in
  // delta then content, without a check in between.
  const auto* object = node == nullptr ? nullptr : std::get_if<core::JsonObject>(&node->storage);
  if (object == nullptr) return nullptr;
  for (auto member = object->members.rbegin(); member != object->members.rend(); ++member) {
    if (member->first == key) return &member->second;
  }
  return nullptr;
}

const std::string* event_text(const core::JsonNode* node) {
  return node == nullptr ? nullptr : std::get_if<std::string>(&node->storage);
}

// A counter of the usage: a non-negative integer.
std::optional<std::uint64_t> event_count(const core::JsonNode* node) {
  if (node == nullptr) return std::nullopt;
  // A whole number may be held unsigned or signed, so both are tried. A negative number, a
  // fraction or a text gives none rather than zero.
  if (const auto* whole = std::get_if<std::uint64_t>(&node->storage)) return *whole;
  if (const auto* signed_whole = std::get_if<std::int64_t>(&node->storage); signed_whole && *signed_whole >= 0) {
    return static_cast<std::uint64_t>(*signed_whole);
  }
  return std::nullopt;
}

bool is_absent_or_null(const core::JsonNode* node) {
  return node == nullptr || node->kind() == core::JsonNode::Kind::Null;
}

// A choice of another index is an alternative answer we never asked for; a
// choice without a usable index is taken as the one answer.
bool is_other_choice(const core::JsonNode& choice) {
  const core::JsonNode* index = event_member(&choice, "index");
  if (index == nullptr) return false;
  // Index 0 is our answer and 1 is skipped. A negative or non-integer index is not usable, so that
  // choice is still read.
  if (const auto* whole = std::get_if<std::uint64_t>(&index->storage)) return *whole != 0;
  if (const auto* signed_whole = std::get_if<std::int64_t>(&index->storage)) return *signed_whole > 0;
  return false;
}

}  // namespace

ChatFinishReason chat_finish_reason_of(std::string_view name) {
  if (name == "stop") return ChatFinishReason::Stop;
  if (name == "length") return ChatFinishReason::Length;
  if (name == "content_filter") return ChatFinishReason::ContentFilter;
  // Both names mean that the provider broke the answer off, which is kept apart from reasons this
  // code does not know.
  if (name == "aborted" || name == "insufficient_system_resource") return ChatFinishReason::ProviderInterrupted;
  return ChatFinishReason::Other;
}

ChatOutcome chat_outcome_of(std::string_view text, ChatFinishReason finish_reason) {
  // Blank text is Empty even after a normal stop. Otherwise only "stop" makes an answer Complete:
  // text cut by "length" is Partial.
  if (core::trimmed_utf8(text).empty()) return ChatOutcome::Empty;
  return finish_reason == ChatFinishReason::Stop ? ChatOutcome::Complete : ChatOutcome::Partial;
}

std::optional<core::JsonBox> extract_token_usage(const core::JsonNode& usage) {
  if (!std::holds_alternative<core::JsonObject>(usage.storage)) return std::nullopt;
  const auto cached = event_count(event_member(event_member(&usage, "prompt_tokens_details"), "cached_tokens"));
  const auto reasoning =
      event_count(event_member(event_member(&usage, "completion_tokens_details"), "reasoning_tokens"));
  const ChatTokenUsage counts{
      .prompt_tokens = event_count(event_member(&usage, "prompt_tokens")),
      .completion_tokens = event_count(event_member(&usage, "completion_tokens")),
      .total_tokens = event_count(event_member(&usage, "total_tokens")),
      .prompt_cache_hit_tokens = event_count(event_member(&usage, "prompt_cache_hit_tokens")),
      .prompt_cache_miss_tokens = event_count(event_member(&usage, "prompt_cache_miss_tokens")),
      .prompt_tokens_details = cached ? std::optional(ChatPromptTokenDetails{*cached}) : std::nullopt,
      .completion_tokens_details = reasoning ? std::optional(ChatCompletionTokenDetails{*reasoning}) : std::nullopt,
  };
  // Equal to the default when no counter could be read, and then no usage is reported. A counter
  // of 0 is a value, so a usage of zeros is kept.
  if (counts == ChatTokenUsage{}) return std::nullopt;
  return core::write_json_box(counts);
}

ProviderResult<void> check_chat_content_type(std::optional<std::string_view> content_type) {
  // Parameters such as a charset may follow; the media type itself is
  // compared exactly, as the service sends it.
  if (provider_media_type(content_type) != kEventStreamMediaType) {
    return std::unexpected(invalid_provider_response_failure());
  }
  return {};
}

ProviderFailure tutor_unavailable_failure() {
  return new_provider_failure("tutor_unavailable",
                              "Set the DeepSeek key to ask the companion. Local mathematics and saving remain "
                              "available.");
}

ChatStreamReader::ChatStreamReader(const ProviderSettings& settings, std::optional<std::string> header_request_id,
                                   std::chrono::steady_clock::time_point started, ChatDeltaCallback on_delta,
                                   ChatCancelProbe is_canceled)
    : settings_(settings),
      started_(started),
      on_delta_(std::move(on_delta)),
      is_canceled_(std::move(is_canceled)),
      request_id_(std::move(header_request_id)) {}

// Without a probe the reader is never canceled.
bool ChatStreamReader::canceled() const { return is_canceled_ && is_canceled_(); }

ProviderResult<ChatStreamResult> ChatStreamReader::finish_body() {
  // consume holds back a carriage return at the very end, in case a line feed follows. At the end
  // of the body none can, so it closes its line: for a body ending in "data: [DONE]\r\r" the last
  // byte is the blank line that delivers the marker.
  if (line_buffer_.ends_with('\r')) {
    // A copy of its own, because the buffer is cleared before the line is used.
    const std::string line = line_buffer_.substr(0, line_buffer_.size() - 1);
    line_buffer_.clear();
    scanned_ = 0;
    auto step = take_complete_line(line);
    if (!step) return std::unexpected(std::move(step.error()));
    if (*step == Step::Finished) return finished_result();
  }
  // Text left without a line ending, or an event without its blank line, is not delivered; nothing
  // short of the marker counts as completion.
  return std::unexpected(new_provider_failure("incomplete_response",
                                              "The tutor connection ended before completion. The received text has "
                                              "been kept; you can ask again explicitly."));
}

ProviderResult<std::optional<ChatStreamResult>> ChatStreamReader::consume(std::string_view chunk) {
  if (canceled()) return std::unexpected(request_canceled_failure());
  // Written as a subtraction so that no sum can overflow; body_bytes_ stays within the limit
  // because this test comes before each addition.
  if (chunk.size() > kChatResponseMaxBytes - body_bytes_) return std::unexpected(tutor_response_limit_failure());
  body_bytes_ += chunk.size();

  line_buffer_.append(chunk);
  std::size_t line_start = 0;
  // Bytes searched by earlier calls are skipped, but the line still begins at 0. With "data: a"
  // kept and "b\n\n" arriving, the search starts at 7, finds the ending at 8 and takes "data: ab".
  std::size_t search_from = scanned_;
  while (true) {
    // A plain scan: find_first_of would search the two-byte set once per
    // byte of a 2 MiB body.
    const auto found = std::find_if(line_buffer_.begin() + static_cast<std::ptrdiff_t>(search_from), line_buffer_.end(),
                                    [](char c) { return c == '\r' || c == '\n'; });
    if (found == line_buffer_.end()) break;
    const std::size_t end = static_cast<std::size_t>(found - line_buffer_.begin());
    // A carriage return as the last byte may be the first half of a
    // carriage return and line feed split between chunks.
    if (line_buffer_[end] == '\r' && end + 1 == line_buffer_.size()) break;
    std::size_t next = end + 1;
    // Reading the next byte is in bounds, since a carriage return in last place has already left
    // the loop. Carriage return and line feed together are one ending; as two they would add a
    // blank line and close the event early.
    if (line_buffer_[end] == '\r' && line_buffer_[next] == '\n') ++next;
    // A view into the buffer, so the buffer must not change while the line is handled; used lines
    // are erased only after the loop.
    const std::string_view line = std::string_view(line_buffer_).substr(line_start, end - line_start);
    line_start = next;
    search_from = next;
    auto step = take_complete_line(line);
    if (!step) return std::unexpected(std::move(step.error()));
    // Whatever follows the end marker in this chunk is left unread.
    if (*step == Step::Finished) return finished_result();
  }
  line_buffer_.erase(0, line_start);
  // Bounds a line that has not ended yet, so a body without line endings is refused early instead
  // of growing the buffer up to the body limit.
  if (line_buffer_.size() > kChatLineMaxBytes) return std::unexpected(invalid_provider_response_failure());
  // Everything kept has been searched, except a trailing carriage return,
  // which the next chunk decides.
  scanned_ = line_buffer_.size();
  // After "data: x\r" the next search starts at 7, on the carriage return itself. If the next
  // chunk begins with a line feed, the two are then seen as one ending.
  if (!line_buffer_.empty() && line_buffer_.back() == '\r') --scanned_;
  return std::nullopt;
}

ProviderResult<ChatStreamReader::Step> ChatStreamReader::take_complete_line(std::string_view line) {
  // The encoding is checked per line and not per chunk, because a chunk may end in the middle of a
  // character.
  if (line.size() > kChatLineMaxBytes || !core::is_valid_utf8(line)) {
    return std::unexpected(invalid_provider_response_failure());
  }
  return take_line(line);
}

ProviderResult<ChatStreamReader::Step> ChatStreamReader::take_line(std::string_view line) {
  if (line.empty()) {
    // A blank line with no data before it is ignored. The flag, not the text, decides this, since
    // a bare "data:" is an event whose data is empty.
    if (!data_pending_) return Step::More;
    // The pending state is reset before the event is handled, so the next event starts from
    // nothing.
    const std::string data = std::exchange(pending_data_, std::string());
    pending_bytes_ = 0;
    data_pending_ = false;
    if (canceled()) return std::unexpected(request_canceled_failure());
    return take_event(data);
  }
  // Comments, event names, ids and retry times say nothing we use.
  if (!line.starts_with(kDataField)) return Step::More;
  std::string_view value = line.substr(kDataField.size());
  // One space belongs to the field's syntax and any further one to the data: "data:  x" gives "
  // x".
  if (value.starts_with(' ')) value.remove_prefix(1);
  pending_bytes_ += value.size();
  if (pending_bytes_ > kChatEventDataMaxBytes) return std::unexpected(invalid_provider_response_failure());
  // Several data lines make one event, joined by line feeds: "data: a" and "data: b" give "a\nb".
  if (data_pending_) pending_data_ += '\n';
  pending_data_ += value;
  data_pending_ = true;
  return Step::More;
}

ProviderResult<ChatStreamReader::Step> ChatStreamReader::take_event(std::string_view data) {
  // Only data that holds the marker can be the marker with blanks around it;
  // the check spares trimming every event.
  if (data.find(kEndMarker) != std::string_view::npos && core::trimmed_utf8(data) == kEndMarker) {
    return Step::Finished;
  }
  const core::JsonDocument event = core::parse_json_document(data);
  if (event.syntax_error) return std::unexpected(invalid_provider_response_failure());
  const core::JsonNode* root = &event.root;
  if (event_member(root, "error") != nullptr) {
    return std::unexpected(
        new_provider_failure("provider_error", "The tutor could not complete this request. The received text has "
                                               "been kept."));
  }
  if (const std::string* id = event_text(event_member(root, "id"))) {
    // An id that is not accepted leaves the earlier one in place, at first the one from the
    // response header.
    if (auto accepted = accept_provider_request_id(*id, settings_)) request_id_ = std::move(accepted);
  }
  if (const core::JsonNode* usage = event_member(root, "usage"); !is_absent_or_null(usage)) {
    // The latest usage wins; null or missing does not erase an earlier one, but an object without
    // a readable counter does.
    usage_ = extract_token_usage(*usage);
  }
  const core::JsonNode* choices = event_member(root, "choices");
  // An event without a list of choices is no fault; it may carry only usage or an id.
  if (const auto* list = choices == nullptr ? nullptr : std::get_if<core::JsonArray>(&choices->storage)) {
    for (const core::JsonNode& choice : list->items) {
      if (is_other_choice(choice)) continue;
      if (auto taken = take_choice(choice); !taken) return std::unexpected(std::move(taken.error()));
    }
  }
  return Step::More;
}

ProviderResult<void> ChatStreamReader::take_choice(const core::JsonNode& choice) {
  bool carries_finish = false;
  if (const core::JsonNode* finish = event_member(&choice, "finish_reason"); !is_absent_or_null(finish)) {
    // The model finishes once; a second ending means the stream is not one
    // answer.
    if (finish_reason_) return std::unexpected(invalid_provider_response_failure());
    const std::string* name = event_text(finish);
    // A finish reason that is not text still ends the answer, as Other.
    finish_reason_ = name == nullptr ? ChatFinishReason::Other : chat_finish_reason_of(*name);
    carries_finish = true;
  }
  const core::JsonNode* content = event_member(event_member(&choice, "delta"), "content");
  if (is_absent_or_null(content)) return {};
  const std::string* text = event_text(content);
  if (text == nullptr) return std::unexpected(invalid_provider_response_failure());
  const std::string& piece = *text;
  const std::size_t piece_chars = core::count_scalars(piece);
  // The limit counts Unicode scalars and not bytes, so "é" is one although it takes two bytes. A
  // piece that would pass the limit is refused whole; the text before it has already gone to the
  // callback.
  if (piece_chars > kChatAnswerMaxChars - text_chars_) return std::unexpected(tutor_response_limit_failure());
  // Returns before the check below, so an empty piece after the finish is harmless.
  if (piece.empty()) return {};
  // Text may ride with the finish reason, never after it.
  if (finish_reason_ && !carries_finish) return std::unexpected(invalid_provider_response_failure());
  text_ += piece;
  text_chars_ += piece_chars;
  if (on_delta_) on_delta_(piece);
  // Asked after the callback, so a cancel raised while the piece is being shown stops the reading
  // before the next one.
  if (canceled()) return std::unexpected(request_canceled_failure());
  return {};
}

ChatStreamResult ChatStreamReader::finished_result() {
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started_);
  ChatStreamResult result;
  // The marker may come without any finish reason; the answer then counts as Other, and so as
  // Partial when it has text.
  result.finish_reason = finish_reason_.value_or(ChatFinishReason::Other);
  // Has to be worked out before the next line moves the text away, or the answer would be judged
  // on a moved-from string.
  result.outcome = chat_outcome_of(text_, result.finish_reason);
  result.text = std::move(text_);
  result.provider_request_id = std::move(request_id_);
  result.usage = std::move(usage_);
  // The start time comes from the caller; if it lies ahead of now, the negative span becomes 0
  // instead of wrapping to a huge unsigned number.
  result.elapsed_ms = elapsed.count() < 0 ? 0 : static_cast<std::uint64_t>(elapsed.count());
  return result;
}

}  // namespace kelvra::app

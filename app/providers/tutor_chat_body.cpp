#include "app/providers/tutor_chat_body.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/providers/tutor_helpers.h"
#include "core/json/format.h"
#include "core/text/trim.h"
#include "core/text/utf8.h"

namespace kelvra::app {
namespace {

using nlohmann::json;

// The statuses a stored message can carry; "legacy" stands for a message
// saved before statuses were kept.
constexpr std::array<std::string_view, 8> kHistoryStatuses = {
    "pending", "streaming", "complete", "failed", "canceled", "incomplete", "interrupted", "legacy"};

ProviderFailure invalid_question_failure() {
  return new_provider_failure("invalid_question", "Enter a question of up to 8192 characters.");
}

ProviderFailure saved_context_failure() {
  return new_provider_failure("invalid_context", "The saved conversation context is invalid.");
}

// A value holds only what has a faithful JSON text: our printer would put a
// replacement character in place of bytes that are not UTF-8 and null in
// place of binary data, and a changed context must not reach the tutor as if
// it were the notebook's.
bool has_faithful_json_text(const json& value) {
  switch (value.type()) {
    case json::value_t::discarded:
    case json::value_t::binary:
      return false;
    case json::value_t::string:
      return core::is_valid_utf8(value.get_ref<const std::string&>());
    case json::value_t::array:
      return std::ranges::all_of(value, has_faithful_json_text);
    case json::value_t::object:
      for (const auto& [key, member] : value.items()) {
        if (!core::is_valid_utf8(key) || !has_faithful_json_text(member)) return false;
      }
      return true;
    default:
      return true;
  }
}

bool is_revision_id_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The line that tells the tutor which saved mathematics and which ending an
// earlier message had; empty when the message records neither.
ProviderResult<std::string> history_header(const TutorHistoryEntry& entry) {
  if (!entry.math_revision_id && !entry.status) return std::string();
  const std::string_view revision = entry.math_revision_id ? std::string_view(*entry.math_revision_id) : "none";
  const std::string_view status = entry.status ? std::string_view(*entry.status) : "legacy";
  // Only ASCII characters pass, so the byte length is the character count.
  if (revision.size() > kTutorHistoryRevisionIdMaxChars || !std::ranges::all_of(revision, is_revision_id_character) ||
      std::ranges::find(kHistoryStatuses, status) == kHistoryStatuses.end()) {
    return std::unexpected(saved_context_failure());
  }
  std::string header = "[Saved mathematical revision: ";
  header += revision;
  header += "; response status: ";
  header += status;
  header += "]\n";
  return header;
}

json chat_message(std::string_view role, std::string content) {
  json message = json::object();
  message["role"] = role;
  message["content"] = std::move(content);
  return message;
}

// The newest messages that fit the budget, newest first. The walk ends at the
// first message that does not fit, so older ones are never examined.
ProviderResult<std::vector<json>> newest_history_messages(std::span<const TutorHistoryEntry> history) {
  std::vector<json> taken;
  std::size_t budget = kTutorHistoryMaxChars;
  for (auto entry = history.rbegin(); entry != history.rend(); ++entry) {
    if (entry->role != "user" && entry->role != "assistant") {
      return std::unexpected(
          new_provider_failure("invalid_context", "The conversation contains an unsupported message role."));
    }
    auto header = history_header(*entry);
    if (!header) return std::unexpected(std::move(header.error()));
    const std::size_t header_chars = core::count_scalars(*header);
    if (header_chars >= budget) break;
    const std::size_t text_chars = core::count_scalars(entry->text);
    if (text_chars > budget - header_chars) break;
    budget -= header_chars + text_chars;
    taken.push_back(chat_message(entry->role, *header + entry->text));
    if (taken.size() == kTutorHistoryMaxMessages) break;
  }
  return taken;
}

}  // namespace

ProviderResult<json> build_tutor_chat_body(std::string_view model, json context,
                                           std::span<const TutorHistoryEntry> history, std::string_view question) {
  if (core::trimmed_utf8(question).empty() || core::count_scalars(question) > kChatQuestionMaxChars) {
    return std::unexpected(invalid_question_failure());
  }

  if (!has_faithful_json_text(context)) {
    return std::unexpected(new_provider_failure("invalid_context", "The mathematical context could not be prepared."));
  }
  const std::string context_text = core::print_json_value(context);
  if (core::count_scalars(context_text) > kChatContextMaxChars) {
    return std::unexpected(
        new_provider_failure("context_limit", "The mathematical context exceeds the supported size."));
  }

  auto newest = newest_history_messages(history);
  if (!newest) return std::unexpected(std::move(newest.error()));

  json::array_t messages;
  messages.reserve(newest->size() + 2);
  messages.push_back(chat_message("system", std::string(kTutorInstructionText) + context_text));
  append_reversed(*newest, messages);
  messages.push_back(chat_message("user", std::string(question)));

  json body = json::object();
  body["model"] = model;
  body["thinking"] = json{{"type", "disabled"}};
  body["max_tokens"] = kTutorMaxTokens;
  body["stream"] = true;
  body["stream_options"] = json{{"include_usage", true}};
  body["messages"] = std::move(messages);
  return body;
}

ProviderResult<std::string> write_tutor_chat_body(std::string_view model, core::JsonBox context,
                                                  std::span<const TutorHistoryEntry> history, std::string_view question,
                                                  std::optional<std::string> guide_instruction) {
  auto body = build_tutor_chat_body(model, std::move(*context), history, question);
  if (!body) return std::unexpected(std::move(body.error()));
  if (guide_instruction) {
    // Right after the tutor's own system message, before the conversation.
    (*body)["max_tokens"] = kGuideMaxTokens;
    auto& messages = (*body)["messages"];
    const json instruction{{"content", std::move(*guide_instruction)}, {"role", "system"}};
    messages.insert(messages.begin() + 1, instruction);
  }
  return core::print_json_value(*body);
}

}  // namespace kelvra::app

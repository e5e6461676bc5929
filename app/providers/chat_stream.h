#pragma once

// The streamed answer of the chat-completions service: server-sent events
// whose data are JSON objects carrying pieces of answer text, and a final
// "[DONE]". The reader here knows nothing of the network; it is fed the body
// as it arrives.
//
// How `send_tutor_chat` (tutor_chat_call.h) drives it, once the response head
// has been accepted (status 2xx, then `check_chat_content_type` on
// "content-type"):
//
//   ChatStreamReader reader(settings, header_request_id, started, on_delta, is_canceled);
//   for each chunk of the body, as the client hands it over:
//     auto step = reader.consume(chunk);
//     if (!step) -> the request ends with step.error()       (drop the connection)
//     if (*step) -> the request ends with **step             (the end marker; stop reading)
//   when the body ends first -> the request ends with reader.finish_body()
//
// A read failure of the client, the deadline and the cancel race stay with
// the driver; the reader also looks at the cancel flag itself, on every
// chunk, before every event and after every piece of text, so a cancel is
// seen even while a long chunk is being taken apart. Pieces of text reach
// `on_delta` during `consume`, in order, before any failure of the same
// chunk, so the caller keeps what arrived whatever the ending.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/providers/provider_failure.h"
#include "core/json/node.h"
#include "app/providers/provider_settings.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// Why the model stopped: "stop", "length", "content_filter", "aborted" or
// "insufficient_system_resource" (both interrupted by the provider); any other
// value, or none at all, is other.
enum class ChatFinishReason { Stop, Length, ContentFilter, ProviderInterrupted, Other };

// Empty when the answer is only white space; complete when the model stopped
// by itself; partial for every other ending.
enum class ChatOutcome { Complete, Partial, Empty };

ChatFinishReason chat_finish_reason_of(std::string_view finish_reason);
ChatOutcome chat_outcome_of(std::string_view text, ChatFinishReason finish_reason);
// The provider's token counters that are non-negative integers, keys in
// byte-wise order; none when there are none.
std::optional<core::JsonBox> extract_token_usage(const core::JsonNode& usage);

struct ChatStreamResult {
  std::string text;  // every piece, joined as received
  ChatFinishReason finish_reason = ChatFinishReason::Other;
  ChatOutcome outcome = ChatOutcome::Empty;
  std::optional<std::string> provider_request_id;
  std::optional<core::JsonBox> usage;  // the token usage of the last "usage" seen
  std::uint64_t elapsed_ms = 0;         // from just before sending to the end marker

  friend bool operator==(const ChatStreamResult&, const ChatStreamResult&) = default;
};

// Receives each non-empty piece of answer text in arrival order. It runs on
// the request's task and must not block.
using ChatDeltaCallback = std::function<void(std::string_view)>;
// Answers the current value of the request's cancel flag.
using ChatCancelProbe = std::function<bool()>;

// A tutor answer is at most a few thousand tokens; a body past this is not an
// answer we can use, and reading on would only spend memory.
inline constexpr std::size_t kChatResponseMaxBytes = 2 * 1024 * 1024;
// One line of the stream carries one JSON event; an unended line longer than
// this is never going to be one.
inline constexpr std::size_t kChatLineMaxBytes = 131072;
// The data lines of one event together; the same bound as one line.
inline constexpr std::size_t kChatEventDataMaxBytes = 131072;
// The answer text is kept whole and stored with the message.
inline constexpr std::size_t kChatAnswerMaxChars = 64000;

// The response's "content-type" (none when the header is absent) must be
// visible ASCII and tabs, and its media type exactly "text/event-stream".
ProviderResult<void> check_chat_content_type(std::optional<std::string_view> content_type);

// The chat request's ending when no DeepSeek key is configured.
ProviderFailure tutor_unavailable_failure();

class ChatStreamReader {
 public:
  // `settings` must outlive the reader (the request ids are checked against
  // its keys). `header_request_id` is the id taken from the response headers;
  // an acceptable "id" in the stream replaces it. `started` is the instant
  // just before the request was sent.
  ChatStreamReader(const ProviderSettings& settings, std::optional<std::string> header_request_id,
                   std::chrono::steady_clock::time_point started, ChatDeltaCallback on_delta,
                   ChatCancelProbe is_canceled);

  // Takes the next chunk of the body, of any size, cut anywhere. Answers none
  // while the stream goes on, the result once the end marker is read, or the
  // failure that ends the request. After a result or a failure the stream is
  // over: feed it nothing more.
  ProviderResult<std::optional<ChatStreamResult>> consume(std::string_view chunk);

  // The body has ended without the end marker having been read: normally
  // `incomplete_response`. A carriage return as the body's last byte was
  // waiting to see whether a line feed followed; nothing follows now, so it
  // ends its line, and that line may still complete the end marker's event.
  ProviderResult<ChatStreamResult> finish_body();

 private:
  enum class Step { More, Finished };

  ProviderResult<Step> take_complete_line(std::string_view line);
  ProviderResult<Step> take_line(std::string_view line);
  ProviderResult<Step> take_event(std::string_view data);
  ProviderResult<void> take_choice(const core::JsonNode& choice);
  ChatStreamResult finished_result();
  bool canceled() const;

  const ProviderSettings& settings_;
  std::chrono::steady_clock::time_point started_;
  ChatDeltaCallback on_delta_;
  ChatCancelProbe is_canceled_;

  std::size_t body_bytes_ = 0;
  std::string line_buffer_;    // the unended line, and any line end cut in half
  std::size_t scanned_ = 0;    // bytes of line_buffer_ known to hold no line end
  std::string pending_data_;   // the data lines of the open event, joined
  std::size_t pending_bytes_ = 0;
  bool data_pending_ = false;  // an empty data line is still a data line

  std::string text_;
  std::size_t text_chars_ = 0;
  std::optional<ChatFinishReason> finish_reason_;
  std::optional<std::string> request_id_;
  std::optional<core::JsonBox> usage_;
};

}  // namespace kelvra::app

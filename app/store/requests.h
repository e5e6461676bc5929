#pragma once

// Background requests of a notebook: tutor questions, guides and recognition.
//
// A request is admitted by a notebook command inside the applier's
// transaction (the branches listed by request_command_kinds). From then on
// the background worker writes only through the operations below, each of
// which acts only on a request that is still "pending", so the first
// terminal status a request reaches is the one it keeps. A tutor request has
// two messages: the person's question and the tutor's answer, which grows
// while it streams.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/tutor_json.h"
#include "app/store/command_frame.h"
#include "app/store/sql.h"

namespace kelvra::app {

// A question is a few paragraphs; counted in Unicode scalar values.
inline constexpr std::size_t kTutorQuestionMaxChars = 6000;
// The context a tutor request carries to the chat model, as JSON text.
inline constexpr std::size_t kTutorContextMaxChars = 64000;
// One streamed answer; beyond this the answer is cut off as response_limit.
inline constexpr std::size_t kTutorAnswerMaxBytes = 0x20000;
// How much of an incomplete answer a continuation sends back to the model.
inline constexpr std::size_t kContinuationPartialChars = 24000;
// Both messages of a request are ordered by the revision R the admitting
// command produces (2R and 2R+1); above this R the tutor's ordinal would not
// fit a signed 64-bit integer, so the command is refused as at the revision
// limit.
inline constexpr std::int64_t kLargestMessageRevision = (std::numeric_limits<std::int64_t>::max() - 1) / 2;

// The branches ask_tutor, continue_tutor, start_guide, retry_guide,
// recognize_source and set_guide_view.
CommandKinds request_command_kinds();

// The tutor message of a request, as stored.
Result<TutorMessage> store_read_request_tutor_message(StoreConnection& connection, std::string_view request_id);

// Appends a streamed chunk to the request's tutor message, outside any
// transaction, and marks it streaming. False when the message no longer
// accepts text (it has ended); response_limit when the answer would pass
// kTutorAnswerMaxBytes (nothing is written then).
Result<bool> store_append_tutor_text(StoreConnection& connection, std::string_view request_id,
                                     std::string_view chunk);

// Ends a pending request with a terminal status ("complete", "failed",
// "canceled", "incomplete", "interrupted") and its metadata object, ends its
// tutor message when that is still open, and raises the notebook revision, in
// one transaction of its own. False when the request had already ended
// (nothing changes). A "failed" answer that already holds text is kept as
// "incomplete".
Result<bool> store_finish_request(StoreConnection& connection, std::string_view request_id,
                                  std::string_view status, nlohmann::json metadata);

// Raises by one the revision of the notebook of a request that ends, inside
// the caller's transaction; "Notebook revision limit reached." at the signed
// maximum, so the caller rolls the ending back.
Result<void> store_raise_revision_for_ended_request(StoreConnection& connection, std::string_view notebook_id);

// invalid_request "This request is unavailable." for an unknown id.
Result<std::string> store_read_request_status(StoreConnection& connection, std::string_view request_id);

struct RequestRow {
  std::string notebook_id;
  std::optional<std::string> source_id;
  std::optional<std::string> math_id;

  friend bool operator==(const RequestRow&, const RequestRow&) = default;
};
// invalid_request "This request is unavailable." for an unknown id.
Result<RequestRow> store_read_request_row(StoreConnection& connection, std::string_view request_id);

// The text of the request's user message.
Result<std::string> store_read_request_question(StoreConnection& connection, std::string_view request_id);

// The stored tutor context of a request, or JSON null when it has none.
Result<nlohmann::json> store_read_tutor_context(StoreConnection& connection, std::string_view request_id);

// Whether `text` as a JSON value (null when absent) differs from `value`.
bool optional_text_differs(const std::optional<std::string>& text, const nlohmann::json& value);

// The math revision of the notebook's latest user message, if any.
Result<std::optional<std::string>> store_read_last_user_math_id(StoreConnection& connection,
                                                                std::string_view notebook_id);

// {notebookId, requestId, status, title} of the oldest pending tutor request
// of the whole store, or JSON null.
Result<nlohmann::json> store_read_global_tutor_activity(StoreConnection& connection);

}  // namespace kelvra::app

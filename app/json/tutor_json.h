#pragma once

// The tutor conversation and the notebook view.
//
// TutorMessage, declared order: id, mathRevisionId (null when absent), role,
// text, status, then requestId, terminalReason, continuationOf, guideId,
// questionContext and transport, each left out when absent. Stored as text
// in the messages table; the view carries the value form.
//
// NotebookView is the one object the front end receives when it opens a
// notebook: a value only, every key always present, absent optionals null.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/errors.h"
#include "app/json/errors_json.h"
#include "app/json/ink_json.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "app/json/question_context_json.h"
#include "core/json/codec.h"
#include "core/json/json_box.h"
#include "core/polynomial_lines/math_result.h"

namespace kelvra::app {

// One turn of the tutor conversation.
struct TutorMessage {
  std::string id;
  std::optional<std::string> math_revision_id;  // the math revision the turn belongs to
  std::string role;                             // "user" or "tutor"
  std::string text;                             // grows while a tutor answer streams
  std::string status;                           // "pending", "streaming", or how the request ended
  std::optional<std::string> request_id;
  std::optional<std::string> terminal_reason;  // why a tutor answer ended
  std::optional<std::string> continuation_of;  // the message this one continues
  std::optional<std::string> guide_id;
  std::optional<QuestionContext> question_context;
  std::optional<TransportDetails> transport;  // the transport failure of the request

  friend bool operator==(const TutorMessage&, const TutorMessage&) = default;
};

// Everything the notebook screen shows, gathered by the store.
struct NotebookView {
  NotebookSummary notebook;
  std::vector<Stroke> strokes;
  SourceRevision source_revision;
  std::optional<Candidate> candidate;
  RecognitionState recognition;
  std::optional<MathRevision> math_revision;  // the current mathematics
  std::optional<core::MathResult> result;
  std::optional<Evaluation> evaluation;
  std::vector<TutorMessage> messages;  // one page
  std::vector<MathRevision> history;   // one page
  bool messages_has_more = false;      // older messages exist beyond the page
  bool history_has_more = false;
  std::string draft_expression;
  DraftVersion draft;
  QuestionDraftVersion question_draft;
  EditingHead editing;
  std::optional<InputOrigin> math_origin;
  Surface paper_extent;
  std::optional<AppError> computation_diagnostic;
  // Assembled by the page, guide and document stores; passed on unchanged.
  core::JsonBox pages;
  core::JsonBox guides;
  core::JsonBox guide_view;
  core::JsonBox math_document;
  std::optional<std::string> math_review_batch_id;  // the newest math review batch

  friend bool operator==(const NotebookView&, const NotebookView&) = default;
};

// The token counts a chat answer reports, as the chat service names them:
// each one it gave as a non-negative integer, the others left out.
struct ChatPromptTokenDetails {
  std::uint64_t cached_tokens = 0;

  friend bool operator==(const ChatPromptTokenDetails&, const ChatPromptTokenDetails&) = default;
};
struct ChatCompletionTokenDetails {
  std::uint64_t reasoning_tokens = 0;

  friend bool operator==(const ChatCompletionTokenDetails&, const ChatCompletionTokenDetails&) = default;
};
struct ChatTokenUsage {
  std::optional<std::uint64_t> prompt_tokens;
  std::optional<std::uint64_t> completion_tokens;
  std::optional<std::uint64_t> total_tokens;
  std::optional<std::uint64_t> prompt_cache_hit_tokens;
  std::optional<std::uint64_t> prompt_cache_miss_tokens;
  std::optional<ChatPromptTokenDetails> prompt_tokens_details;
  std::optional<ChatCompletionTokenDetails> completion_tokens_details;

  friend bool operator==(const ChatTokenUsage&, const ChatTokenUsage&) = default;
};

const core::JsonRecord<TutorMessage>& json_record(core::JsonType<TutorMessage>);
const core::JsonRecord<NotebookView>& json_record(core::JsonType<NotebookView>);
const core::JsonRecord<ChatPromptTokenDetails>& json_record(core::JsonType<ChatPromptTokenDetails>);
const core::JsonRecord<ChatCompletionTokenDetails>& json_record(core::JsonType<ChatCompletionTokenDetails>);
const core::JsonRecord<ChatTokenUsage>& json_record(core::JsonType<ChatTokenUsage>);

nlohmann::json wire_write_tutor_message_value(const TutorMessage& message);
core::JsonResult<std::string> wire_write_tutor_message_json(const TutorMessage& message);
nlohmann::json wire_write_notebook_view_value(const NotebookView& view);

// Readers of one whole stored text (a row of messages).
core::JsonResult<TutorMessage> wire_parse_tutor_message(std::string_view text);

// The position of a message's key in declared order; any other key answers
// the position one past the last field, and the reader skips it.
inline constexpr std::size_t kTutorMessageOtherField = 11;
std::size_t wire_read_tutor_message_field(std::string_view key);

}  // namespace kelvra::app

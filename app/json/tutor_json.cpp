/*
 * Ties the tutor message, notebook view and chat token structs to their JSON keys. Each
 * json_record overload is picked by its type tag and hands back one table of key-to-member pairs,
 * which serves for writing as well as reading. The wire_ functions hold no format rules of their
 * own: they pass the struct or text to the core templates, so a change of format is made in a
 * table.
 */
#include "app/json/tutor_json.h"

#include "core/json/codec_value.h"
#include "core/json/name_match.h"

namespace kelvra::app {

using core::JsonFieldOptions;
using core::JsonOmit;
using core::JsonPresence;
using core::JsonUnknownKeys;
using core::json_field;

const core::JsonRecord<TutorMessage>& json_record(core::JsonType<TutorMessage>) {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid. The order of the entries counts: the text form follows it, and so do the positions from
  // wire_read_tutor_message_field. mathRevisionId lacks the left-out flag, so an absent one is
  // written as null.
  static const core::JsonRecord<TutorMessage> record(
      "TutorMessage", JsonUnknownKeys::Skip,
      {json_field<&TutorMessage::id>("id"), json_field<&TutorMessage::math_revision_id>("mathRevisionId"),
       json_field<&TutorMessage::role>("role"), json_field<&TutorMessage::text>("text"),
       json_field<&TutorMessage::status>("status"),
       json_field<&TutorMessage::request_id>("requestId", core::kJsonLeftOutWhenAbsent),
       json_field<&TutorMessage::terminal_reason>("terminalReason", core::kJsonLeftOutWhenAbsent),
       json_field<&TutorMessage::continuation_of>("continuationOf", core::kJsonLeftOutWhenAbsent),
       json_field<&TutorMessage::guide_id>("guideId", core::kJsonLeftOutWhenAbsent),
       json_field<&TutorMessage::question_context>("questionContext", core::kJsonLeftOutWhenAbsent),
       json_field<&TutorMessage::transport>("transport", core::kJsonLeftOutWhenAbsent)});
  return record;
}

const core::JsonRecord<NotebookView>& json_record(core::JsonType<NotebookView>) {
  // No entry has the left-out flag, which is what keeps all 24 keys in the object, with null for
  // an empty optional. A member added to the struct reaches the front end only once it has an
  // entry here.
  static const core::JsonRecord<NotebookView> record(
      "NotebookView", JsonUnknownKeys::Skip,
      {json_field<&NotebookView::notebook>("notebook"), json_field<&NotebookView::strokes>("strokes"),
       json_field<&NotebookView::source_revision>("sourceRevision"),
       json_field<&NotebookView::candidate>("candidate"), json_field<&NotebookView::recognition>("recognition"),
       json_field<&NotebookView::math_revision>("mathRevision"), json_field<&NotebookView::result>("result"),
       json_field<&NotebookView::evaluation>("evaluation"), json_field<&NotebookView::messages>("messages"),
       json_field<&NotebookView::history>("history"),
       json_field<&NotebookView::messages_has_more>("messagesHasMore"),
       json_field<&NotebookView::history_has_more>("historyHasMore"),
       json_field<&NotebookView::draft_expression>("draftExpression"), json_field<&NotebookView::draft>("draft"),
       json_field<&NotebookView::question_draft>("questionDraft"), json_field<&NotebookView::editing>("editing"),
       json_field<&NotebookView::math_origin>("mathOrigin"), json_field<&NotebookView::paper_extent>("paperExtent"),
       json_field<&NotebookView::computation_diagnostic>("computationDiagnostic"),
       json_field<&NotebookView::pages>("pages"), json_field<&NotebookView::guides>("guides"),
       json_field<&NotebookView::guide_view>("guideView"), json_field<&NotebookView::math_document>("mathDocument"),
       json_field<&NotebookView::math_review_batch_id>("mathReviewBatchId")});
  return record;
}

// The value form is an nlohmann object, which sorts its keys: "status" comes before "text" here,
// while the text form below keeps the table's order, "text" first.
nlohmann::json wire_write_tutor_message_value(const TutorMessage& message) { return core::write_json_value(message); }
core::JsonResult<std::string> wire_write_tutor_message_json(const TutorMessage& message) {
  return core::write_json_text(message);
}
nlohmann::json wire_write_notebook_view_value(const NotebookView& view) { return core::write_json_value(view); }

// Reads back what wire_write_tutor_message_json wrote. Keys outside the table are skipped, so a
// stored row with an extra key still parses.
core::JsonResult<TutorMessage> wire_parse_tutor_message(std::string_view text) {
  return core::read_json_text<TutorMessage>(text);
}
const core::JsonRecord<ChatPromptTokenDetails>& json_record(core::JsonType<ChatPromptTokenDetails>) {
  // The count is a plain integer, so 0 is written as 0. That no details were reported is expressed
  // one level up, by the empty optional in ChatTokenUsage.
  static const core::JsonRecord<ChatPromptTokenDetails> record(
      "ChatPromptTokenDetails", JsonUnknownKeys::Skip,
      {json_field<&ChatPromptTokenDetails::cached_tokens>("cached_tokens")});
  return record;
}

const core::JsonRecord<ChatCompletionTokenDetails>& json_record(core::JsonType<ChatCompletionTokenDetails>) {
  static const core::JsonRecord<ChatCompletionTokenDetails> record(
      "ChatCompletionTokenDetails", JsonUnknownKeys::Skip,
      {json_field<&ChatCompletionTokenDetails::reasoning_tokens>("reasoning_tokens")});
  return record;
}

const core::JsonRecord<ChatTokenUsage>& json_record(core::JsonType<ChatTokenUsage>) {
  using U = ChatTokenUsage;
  // With the left-out flag on all the entries, a count of 0 stays distinct from one that was not
  // given: the first writes the key with 0, the second writes no key.
  static const core::JsonRecord<ChatTokenUsage> record(
      "ChatTokenUsage", JsonUnknownKeys::Skip,
      {json_field<&U::prompt_tokens>("prompt_tokens", core::kJsonLeftOutWhenAbsent),
       json_field<&U::completion_tokens>("completion_tokens", core::kJsonLeftOutWhenAbsent),
       json_field<&U::total_tokens>("total_tokens", core::kJsonLeftOutWhenAbsent),
       json_field<&U::prompt_cache_hit_tokens>("prompt_cache_hit_tokens", core::kJsonLeftOutWhenAbsent),
       json_field<&U::prompt_cache_miss_tokens>("prompt_cache_miss_tokens", core::kJsonLeftOutWhenAbsent),
       json_field<&U::prompt_tokens_details>("prompt_tokens_details", core::kJsonLeftOutWhenAbsent),
       json_field<&U::completion_tokens_details>("completion_tokens_details", core::kJsonLeftOutWhenAbsent)});
  return record;
}

std::size_t wire_read_tutor_message_field(std::string_view key) {
  // Positions start at 0: "id" gives 0, "text" 3, "transport" 10, and an unknown key falls back to
  // 11. A twelfth entry in the table would take position 11 itself, so the constant has to grow
  // along with the table.
  return core::match_json_record_field<TutorMessage>(key).value_or(kTutorMessageOtherField);
}

}  // namespace kelvra::app

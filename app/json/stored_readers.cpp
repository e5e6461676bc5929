/*
 * Each entry names a record type and returns what read_json_text makes of the whole text, value or
 * error, with nothing added. The text comes as a view, so the caller keeps it alive for the call.
 * The redo list is read as one value, so one bad frame fails it all.
 */
#include "app/json/stored_readers.h"

namespace kelvra::app {

using core::read_json_text;

core::JsonResult<DraftVersion> wire_parse_draft_version(std::string_view text) {
  return read_json_text<DraftVersion>(text);
}
core::JsonResult<QuestionDraftVersion> wire_parse_question_draft_version(std::string_view text) {
  return read_json_text<QuestionDraftVersion>(text);
}
core::JsonResult<NotebookAction> wire_parse_notebook_action(std::string_view text) {
  return read_json_text<NotebookAction>(text);
}
core::JsonResult<std::vector<RedoFrame>> wire_parse_redo_frame_list(std::string_view text) {
  return read_json_text<std::vector<RedoFrame>>(text);
}
core::JsonResult<MathRevision> wire_parse_math_revision(std::string_view text) {
  return read_json_text<MathRevision>(text);
}
core::JsonResult<Evaluation> wire_parse_evaluation(std::string_view text) { return read_json_text<Evaluation>(text); }

core::JsonResult<AppError> wire_read_app_error_json(std::string_view text) { return read_json_text<AppError>(text); }

}  // namespace kelvra::app

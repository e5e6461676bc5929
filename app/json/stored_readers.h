#pragma once

// Readers of one whole stored text for the notebook's drafts, undo chain and
// current mathematics, and for the error records kept inside other records.
// The wire_parse_ entries serve the store's rows (draft_versions,
// question_draft_versions, notebook_actions, the redo column of
// editing_heads, mathematics, the evaluation column of math_results);
// wire_read_app_error_json reads any text of an error record. Every rule of a
// record lives in its one declaration; these only pick the record.

#include <string_view>
#include <vector>

#include "app/errors.h"
#include "app/json/errors_json.h"
#include "app/json/math_json.h"
#include "app/json/notebook_json.h"
#include "core/json/codec.h"

namespace kelvra::app {

core::JsonResult<DraftVersion> wire_parse_draft_version(std::string_view text);
core::JsonResult<QuestionDraftVersion> wire_parse_question_draft_version(std::string_view text);
core::JsonResult<NotebookAction> wire_parse_notebook_action(std::string_view text);
core::JsonResult<std::vector<RedoFrame>> wire_parse_redo_frame_list(std::string_view text);
core::JsonResult<MathRevision> wire_parse_math_revision(std::string_view text);
core::JsonResult<Evaluation> wire_parse_evaluation(std::string_view text);

core::JsonResult<AppError> wire_read_app_error_json(std::string_view text);

}  // namespace kelvra::app

#pragma once

// The payloads of the draft edits, read once where the store's branch
// starts: an expression draft saved or recovered (save_expression_draft,
// recover_draft) and a question draft saved (save_question_draft). Reading
// never fails: each member an edit refuses is kept as given in none, so the
// edit refuses it at its own step and in its own words.

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/json/question_context_json.h"

namespace kelvra::app {

struct ExpressionDraftEdit {
  // "baseDraftId", "draftVersionId", "expression", "originDraftVersionId",
  // "intent" and "candidateId" when they are text.
  std::optional<std::string> base_draft_id;
  std::optional<std::string> draft_version_id;
  std::optional<std::string> expression;
  std::optional<std::string> origin_draft_version_id;
  std::optional<std::string> intent;
  std::optional<std::string> candidate_id;
};

struct QuestionDraftEdit {
  // "baseDraftId" and "text" when they are text.
  std::optional<std::string> base_draft_id;
  std::optional<std::string> text;
  // "context" when it is given at all (null included): the question context
  // it reads as, else none.
  std::optional<std::optional<QuestionContext>> context;
};

// The records of an edit's `payload`; a payload that is not an object names
// nothing.
ExpressionDraftEdit read_expression_draft_edit(const nlohmann::json& payload);
QuestionDraftEdit read_question_draft_edit(const nlohmann::json& payload);

}  // namespace kelvra::app

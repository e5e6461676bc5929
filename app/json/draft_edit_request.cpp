/*
 * Builds the edit records by looking members up by key, so a missing or non-text member becomes
 * none in its own field and the other members are still read.
 */
#include "app/json/draft_edit_request.h"

#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "core/json/member_lookups.h"

namespace kelvra::app {

ExpressionDraftEdit read_expression_draft_edit(const nlohmann::json& payload) {
  return ExpressionDraftEdit{
      .base_draft_id = core::json_optional_text(payload, "baseDraftId"),
      .draft_version_id = core::json_optional_text(payload, "draftVersionId"),
      .expression = core::json_optional_text(payload, "expression"),
      .origin_draft_version_id = core::json_optional_text(payload, "originDraftVersionId"),
      .intent = core::json_optional_text(payload, "intent"),
      .candidate_id = core::json_optional_text(payload, "candidateId"),
  };
}

QuestionDraftEdit read_question_draft_edit(const nlohmann::json& payload) {
  QuestionDraftEdit edit;
  edit.base_draft_id = core::json_optional_text(payload, "baseDraftId");
  edit.text = core::json_optional_text(payload, "text");
  if (const nlohmann::json* given = core::json_member(payload, "context")) {
    auto context = wire_read_question_context_value(*given);
    // The typed branch matters: an unreadable context sets the outer optional with none inside,
    // while assigning a bare nullopt would look as if no context was given.
    edit.context = context ? std::optional<QuestionContext>(std::move(*context)) : std::nullopt;
  }
  return edit;
}

}  // namespace kelvra::app

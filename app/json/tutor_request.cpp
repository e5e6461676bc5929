/*
 * Picks five members out of a request payload by separate lookups, so one that is missing or of
 * another type does not disturb the rest.
 */
#include "app/json/tutor_request.h"

#include <nlohmann/json_fwd.hpp>

#include "core/json/member_lookups.h"

namespace kelvra::app {

TutorRequestPayload read_tutor_request_payload(const nlohmann::json& payload) {
  TutorRequestPayload request;
  // Only a missing key leaves this empty; an explicit null is stored as a null box.
  if (const nlohmann::json* math = core::json_member(payload, "mathRevisionId")) request.math_revision_id = *math;
  request.question_draft_version_id = core::json_member_or_null(payload, "questionDraftVersionId");
  request.question = core::json_optional_text(payload, "question");
  request.message_id = core::json_optional_text(payload, "messageId");
  request.guide_id = core::json_optional_text(payload, "guideId");
  return request;
}

}  // namespace kelvra::app

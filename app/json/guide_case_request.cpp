/*
 * Reads the optional texts and the boolean of a guide command from JSON, the reader of the
 * arguments handing their "payload" member to the reader of the request.
 */
#include "app/json/guide_case_request.h"

#include <nlohmann/json.hpp>

#include "core/json/member.h"

namespace kelvra::app {

GuideCaseRequest read_guide_case_request(const nlohmann::json& payload) {
  const nlohmann::json& open = core::json_member_or_null(payload, "open");
  // A value of the wrong type counts as absent: 1 or "true" under "open" gives nullopt, not true.
  return GuideCaseRequest{
      .guide_id = core::json_optional_text(payload, "guideId"),
      .expected_math_revision_id = core::json_optional_text(payload, "expectedMathRevisionId"),
      .case_id = core::json_optional_text(payload, "caseId"),
      .step_id = core::json_optional_text(payload, "stepId"),
      .open = open.is_boolean() ? std::optional<bool>(open.get<bool>()) : std::nullopt,
  };
}

GuidedCaseArguments read_guided_case_arguments(const nlohmann::json& arguments) {
  return GuidedCaseArguments{core::json_optional_text(arguments, "notebookId"),
                             read_guide_case_request(core::json_member_or_null(arguments, "payload"))};
}

}  // namespace kelvra::app

/*
 * Sorts a guide case into one of four kinds of change and rejects a case that mixes them, before
 * its value is interpreted.
 */
#include "app/json/geometry_case_values.h"

#include <nlohmann/json.hpp>

namespace kelvra::app {

Result<GuidedCaseValues> read_guided_case_values(const nlohmann::json& values) {
  if (!values.is_object()) return std::unexpected(invalid_request_error("A case needs explicit proposed values."));
  if (values.empty()) return GuidedCaseValues{};
  // Valid because the empty object has already returned.
  const auto only = values.begin();
  if (values.size() > 1 || (only.key() != "inputs" && only.key() != "domain" && only.key() != "construction")) {
    return std::unexpected(invalid_request_error("Choose one case change: inputs, domain or construction."));
  }
  // The value is passed on unchecked here: {"domain": null} reads as a domain change holding null.
  // A construction alone must be an object.
  if (only.key() == "inputs") return GuidedCaseValues{GuidedCaseChange::inputs, *only};
  if (only.key() == "domain") return GuidedCaseValues{GuidedCaseChange::domain, *only};
  if (!only->is_object()) return std::unexpected(invalid_request_error("Supply a construction proposal."));
  return GuidedCaseValues{GuidedCaseChange::construction, *only};
}

}  // namespace kelvra::app

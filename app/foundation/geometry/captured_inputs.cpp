#include "app/foundation/geometry/captured_inputs.h"

namespace kelvra::app {

Result<nlohmann::json> resolve_geometry_target(const MathDocumentState&, const nlohmann::json&,
                                               core::ComputationBudget&) {
  return std::unexpected(family_unavailable_error());
}

Result<nlohmann::json> capture_geometry_question_target(const MathDocumentState&, const nlohmann::json&) {
  return std::unexpected(family_unavailable_error());
}

}  // namespace kelvra::app

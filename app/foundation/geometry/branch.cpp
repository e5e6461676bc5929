#include "app/foundation/geometry/branch.h"

namespace kelvra::app {

Result<DocumentEdit> branch_construction(const MathDocumentState& input, const nlohmann::json& request,
                                         core::ComputationBudget& budget) {
  (void)input;
  (void)request;
  (void)budget;
  return std::unexpected(family_unavailable_error());
}

}  // namespace kelvra::app

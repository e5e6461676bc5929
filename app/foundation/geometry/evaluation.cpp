#include "app/foundation/geometry/evaluation.h"

namespace kelvra::app {

Result<nlohmann::json> evaluate_function_at_input(const core::FunctionSpec&, const core::FunctionExpr&,
                                                  const core::FunctionBindings&, core::ComputationBudget&) {
  return std::unexpected(invalid_data_error());
}

Result<EvaluatedConstruction> evaluate_construction_nominal(const std::vector<core::GeometryObject>&,
                                                            const core::FunctionBindings&,
                                                            const std::map<std::string, core::FunctionSpec, std::less<>>&,
                                                            core::ComputationBudget&) {
  return std::unexpected(invalid_data_error());
}

Result<nlohmann::json> write_construction_evaluation_value(const std::vector<core::GeometryObjectReport>&, bool) {
  return std::unexpected(invalid_data_error());
}

}  // namespace kelvra::app

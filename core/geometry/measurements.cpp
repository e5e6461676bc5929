#include "core/geometry/measurements.h"

namespace kelvra::core {

MathOutcome<FunctionExpr> geometry_measure_points(const GeometryValue&, const GeometryValue*, std::string_view,
                                                  ComputationBudget&) {
  return std::unexpected(math_error_with_code("measurement_unavailable", "Measurements are not ready."));
}

MathOutcome<FunctionExpr> geometry_read_measurement(const std::vector<GeometryObject>&, std::string_view,
                                                    std::string_view, const GeometryDeclaredFunctions&,
                                                    ComputationBudget&) {
  return std::unexpected(math_error_with_code("measurement_unavailable", "Measurements are not ready."));
}

}  // namespace kelvra::core

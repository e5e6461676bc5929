#include "core/geometry/coordinate_expressions.h"

namespace kelvra::core {

MathOutcome<GeometryValue> geometry_symbolic_value(std::string_view, const std::vector<GeometryObject>&,
                                                   const GeometryDeclaredFunctions&, GeometrySymbolicValues&,
                                                   ComputationBudget&, std::uint32_t) {
  return std::unexpected(math_error_with_code("measurement_unavailable", "Coordinate expressions are not ready."));
}

MathOutcome<GeometryPoint> geometry_symbolic_lookup_point(const GeometrySymbolicValues&, std::string_view) {
  return std::unexpected(math_error_with_code("measurement_unavailable", "Coordinate expressions are not ready."));
}

MathOutcome<geometry_value::Line> geometry_symbolic_lookup_line(const GeometrySymbolicValues&, std::string_view) {
  return std::unexpected(math_error_with_code("measurement_unavailable", "Coordinate expressions are not ready."));
}

}  // namespace kelvra::core

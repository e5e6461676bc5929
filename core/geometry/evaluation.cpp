#include "core/geometry/evaluation.h"

namespace kelvra::core {

// Not built yet.
MathOutcome<GeometryValue> geometry_evaluate_with_memo(std::string_view, std::span<const GeometryObject>,
                                                       const FunctionBindings&, const GeometryDeclaredFunctions&,
                                                       GeometryMemo&, ComputationBudget&, std::uint32_t) {
  return std::unexpected(
      math_error_with_code("geometry_check_unavailable", "The exact geometric comparison is unresolved."));
}

MathOutcome<GeometryValue> geometry_evaluate_object(const GeometryObject&, const GeometryDependencyValues&,
                                                    const FunctionBindings&, const GeometryDeclaredFunctions&,
                                                    ComputationBudget&) {
  return std::unexpected(
      math_error_with_code("geometry_check_unavailable", "The exact geometric comparison is unresolved."));
}

MathOutcome<GeometryPoint> geometry_lookup_point(const GeometryDependencyValues&, std::string_view) {
  return std::unexpected(
      math_error_with_code("geometry_check_unavailable", "The exact geometric comparison is unresolved."));
}

MathError geometry_missing_object_error() {
  return math_error_with_code("missing_dependency", "The defining object is unavailable.");
}

}  // namespace kelvra::core

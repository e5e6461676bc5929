#include "core/geometry/transformations.h"

namespace kelvra::core {

// Not built yet.
MathOutcome<GeometryPoint> geometry_rotate_point(const GeometryPoint&, const FunctionExpr&, const FunctionExpr&,
                                                 const GeometryPoint&, ComputationBudget&) {
  return std::unexpected(
      math_error_with_code("geometry_check_unavailable", "The exact geometric comparison is unresolved."));
}

MathOutcome<GeometryPoint> geometry_reflect_point(const GeometryPoint&, const GeometryPoint&, const GeometryPoint&,
                                                  ComputationBudget&) {
  return std::unexpected(
      math_error_with_code("geometry_check_unavailable", "The exact geometric comparison is unresolved."));
}

MathOutcome<GeometryPoint> geometry_dilate_point(const GeometryPoint&, const FunctionExpr&, const GeometryPoint&,
                                                 ComputationBudget&) {
  return std::unexpected(
      math_error_with_code("geometry_check_unavailable", "The exact geometric comparison is unresolved."));
}

MathOutcome<GeometryValue> geometry_translate_value(const GeometryValue&, const GeometryPoint&,
                                                    std::optional<FunctionExpr>, ComputationBudget&) {
  return std::unexpected(
      math_error_with_code("geometry_check_unavailable", "The exact geometric comparison is unresolved."));
}

MathOutcome<GeometryValue> geometry_rotate_value(const GeometryValue&, const GeometryPoint&, const FunctionExpr&,
                                                 const FunctionExpr&, std::optional<FunctionExpr>, ComputationBudget&) {
  return std::unexpected(
      math_error_with_code("geometry_check_unavailable", "The exact geometric comparison is unresolved."));
}

MathOutcome<GeometryValue> geometry_reflect_value(const GeometryValue&, const GeometryPoint&, const GeometryPoint&,
                                                  std::optional<FunctionExpr>, ComputationBudget&) {
  return std::unexpected(
      math_error_with_code("geometry_check_unavailable", "The exact geometric comparison is unresolved."));
}

MathOutcome<GeometryValue> geometry_dilate_value(const GeometryValue&, const GeometryPoint&, const FunctionExpr&,
                                                 std::optional<FunctionExpr>, ComputationBudget&) {
  return std::unexpected(
      math_error_with_code("geometry_check_unavailable", "The exact geometric comparison is unresolved."));
}

}  // namespace kelvra::core

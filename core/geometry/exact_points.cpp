#include "core/geometry/exact_points.h"

#include <string_view>

#include "core/functions/exact_eval.h"
#include "core/functions/function_builders.h"

namespace kelvra::core {
namespace {

constexpr std::string_view kCodeGeometryCheckUnavailable = "geometry_check_unavailable";
constexpr std::string_view kCodeUndefinedGeometry = "undefined_geometry";

// Point coordinates are exact values already: nothing is bound while they
// are combined.
MathOutcome<FunctionExpr> evaluate_point_expression(const FunctionExpr& expression, ComputationBudget& budget) {
  return functions_evaluate_exact(expression, FunctionBindings{}, budget);
}

}  // namespace

MathOutcome<ExactComparison> geometry_sign(const FunctionExpr& value, ComputationBudget& budget) {
  MathOutcome<ExactComparison> order = functions_compare_exact(value, functions_zero(), budget);
  if (!order) return order;
  if (*order == ExactComparison::undecided) {
    return std::unexpected(
        math_error_with_code(kCodeGeometryCheckUnavailable, "The exact geometric comparison is unresolved."));
  }
  return order;
}

MathOutcome<GeometryPoint> geometry_point_difference(const GeometryPoint& a, const GeometryPoint& b,
                                                     ComputationBudget& budget) {
  MathOutcome<FunctionExpr> x = evaluate_point_expression(functions_make_add(a.x, functions_make_negate(b.x)), budget);
  if (!x) return std::unexpected(std::move(x.error()));
  MathOutcome<FunctionExpr> y = evaluate_point_expression(functions_make_add(a.y, functions_make_negate(b.y)), budget);
  if (!y) return std::unexpected(std::move(y.error()));
  return GeometryPoint{std::move(*x), std::move(*y)};
}

MathOutcome<geometry_value::Line> geometry_line_through_points(const GeometryPoint& origin,
                                                                const GeometryPoint& direction,
                                                                ComputationBudget& budget) {
  MathOutcome<FunctionExpr> square =
      evaluate_point_expression(functions_make_add(functions_make_multiply(direction.x, direction.x),
                                                   functions_make_multiply(direction.y, direction.y)),
                                budget);
  if (!square) return std::unexpected(std::move(square.error()));
  MathOutcome<ExactComparison> sign = geometry_sign(*square, budget);
  if (!sign) return std::unexpected(std::move(sign.error()));
  if (*sign == ExactComparison::equal) {
    return std::unexpected(math_error_with_code(kCodeUndefinedGeometry, "Coincident points do not define a line."));
  }
  return geometry_value::Line{origin, direction};
}

}  // namespace kelvra::core

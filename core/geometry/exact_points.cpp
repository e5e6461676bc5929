/*
 * Builds coordinate expressions with the folding constructors and reduces them to exact values
 * through one shared evaluation routine, which tries a form in square roots first and the general
 * evaluator second. Sums and multiples of points go through the point maker, while products and
 * differences call the evaluation directly. Line construction rests on the sign test, which turns
 * an unsettled comparison into a failure. Errors are handed up unchanged, and the caller's budget
 * is shared by all the steps of a computation.
 */
#include "core/geometry/exact_points.h"

#include <optional>
#include <string_view>

#include "core/functions/exact_eval.h"
#include "core/functions/function_builders.h"
#include "core/geometry/surd_forms.h"

namespace kelvra::core {
namespace {

// Means that a comparison could not be settled, as opposed to undefined_geometry below, which
// means that the direction was shown to be zero.
constexpr std::string_view kCodeGeometryCheckUnavailable = "geometry_check_unavailable";
constexpr std::string_view kCodeUndefinedGeometry = "undefined_geometry";
constexpr std::string_view kCodeGeometryType = "geometry_type";

}  // namespace

// Point coordinates are exact values already: nothing is bound while they
// are combined.
MathOutcome<FunctionExpr> geometry_evaluate_exact(const FunctionExpr& expression, ComputationBudget& budget) {
  // Coordinates built from earlier ones would otherwise nest one level deeper
  // with every step of a construction.
  MathOutcome<std::optional<FunctionExpr>> surd = geometry_surd_form(expression, budget);
  // Two layers are unwrapped here: the outer one is a failure and ends the evaluation, while an
  // empty inner one only means that there is no such form, and the general evaluator takes over.
  if (!surd) return std::unexpected(std::move(surd.error()));
  if (*surd) return std::move(**surd);
  // The bindings are empty, so symbols must have been replaced before an expression gets here.
  return functions_evaluate_exact_node(expression, FunctionBindings{}, budget, 0);
}

MathOutcome<GeometryPoint> geometry_make_point(const FunctionExpr& x, const FunctionExpr& y,
                                               ComputationBudget& budget) {
  // When x fails, y is never evaluated and charges nothing to the budget.
  MathOutcome<FunctionExpr> x_value = geometry_evaluate_exact(x, budget);
  if (!x_value) return std::unexpected(std::move(x_value.error()));
  MathOutcome<FunctionExpr> y_value = geometry_evaluate_exact(y, budget);
  if (!y_value) return std::unexpected(std::move(y_value.error()));
  return GeometryPoint{std::move(*x_value), std::move(*y_value)};
}

MathOutcome<GeometryPoint> geometry_point_sum(const GeometryPoint& p, const GeometryPoint& q,
                                              ComputationBudget& budget) {
  // The sums are passed on unevaluated; geometry_make_point evaluates each once. (1, 2) and (3, 4)
  // give (4, 6).
  return geometry_make_point(functions_make_add(p.x, q.x), functions_make_add(p.y, q.y), budget);
}

MathOutcome<GeometryPoint> geometry_scale_point(const GeometryPoint& p, const FunctionExpr& s,
                                                ComputationBudget& budget) {
  return geometry_make_point(functions_make_multiply(p.x, s), functions_make_multiply(p.y, s), budget);
}

MathOutcome<FunctionExpr> geometry_dot_product(const GeometryPoint& p, const GeometryPoint& q,
                                               ComputationBudget& budget) {
  // The whole sum is evaluated in one call, not product by product. (1, 2) and (3, 4) give 3 + 8 =
  // 11; perpendicular vectors give 0.
  return geometry_evaluate_exact(
      functions_make_add(functions_make_multiply(p.x, q.x), functions_make_multiply(p.y, q.y)), budget);
}

MathOutcome<FunctionExpr> geometry_cross_product(const GeometryPoint& p, const GeometryPoint& q,
                                                 ComputationBudget& budget) {
  // The order of the arguments sets the sign: (1, 0) with (0, 1) gives 1, swapped it gives -1.
  // Parallel vectors give 0.
  return geometry_evaluate_exact(functions_make_add(functions_make_multiply(p.x, q.y),
                                                    functions_make_negate(functions_make_multiply(p.y, q.x))),
                                 budget);
}

MathOutcome<GeometryPoint> geometry_require_point(const GeometryValue& value) {
  if (const auto* point = std::get_if<geometry_value::Point>(&value)) return point->point;
  return std::unexpected(math_error_with_code(kCodeGeometryType, "Choose a point for this input."));
}

MathOutcome<GeometryLineForm> geometry_line_form(const GeometryValue& value) {
  if (const auto* line = std::get_if<geometry_value::Line>(&value)) {
    return GeometryLineForm{line->origin, line->direction};
  }
  // With no budget at hand, nothing can be evaluated here, so a segment whose ends coincide is let
  // through with a zero direction. A caller that needs a real line has to check it, as
  // geometry_line_through_points does. Ends (0, 0) and (0, 2) give the direction (0, 2).
  if (const auto* segment = std::get_if<geometry_value::Segment>(&value)) {
    return GeometryLineForm{segment->start,
                            {functions_make_add(segment->end.x, functions_make_negate(segment->start.x)),
                             functions_make_add(segment->end.y, functions_make_negate(segment->start.y))}};
  }
  return std::unexpected(math_error_with_code(kCodeGeometryType, "Choose a line for this input."));
}

MathOutcome<ExactComparison> geometry_sign(const FunctionExpr& value, ComputationBudget& budget) {
  MathOutcome<ExactComparison> order = functions_compare_exact(value, functions_zero(), budget);
  if (!order) return order;
  // Turning undecided into an error leaves callers with only less, equal and greater to handle.
  if (*order == ExactComparison::undecided) {
    return std::unexpected(
        math_error_with_code(kCodeGeometryCheckUnavailable, "The exact geometric comparison is unresolved."));
  }
  return order;
}

// The result points from b to a, so the end point goes first: a = (4, 0) and b = (1, 2) give (3,
// -2).
MathOutcome<GeometryPoint> geometry_point_difference(const GeometryPoint& a, const GeometryPoint& b,
                                                     ComputationBudget& budget) {
  MathOutcome<FunctionExpr> x = geometry_evaluate_exact(functions_make_add(a.x, functions_make_negate(b.x)), budget);
  if (!x) return std::unexpected(std::move(x.error()));
  MathOutcome<FunctionExpr> y = geometry_evaluate_exact(functions_make_add(a.y, functions_make_negate(b.y)), budget);
  if (!y) return std::unexpected(std::move(y.error()));
  return GeometryPoint{std::move(*x), std::move(*y)};
}

MathOutcome<geometry_value::Line> geometry_line_through_points(const GeometryPoint& origin,
                                                                const GeometryPoint& direction,
                                                                ComputationBudget& budget) {
  // For real coordinates x² + y² is zero only when both are zero, so a single comparison settles
  // the matter: (4, 0) gives 16 and passes.
  MathOutcome<FunctionExpr> square =
      geometry_evaluate_exact(functions_make_add(functions_make_multiply(direction.x, direction.x),
                                                   functions_make_multiply(direction.y, direction.y)),
                                budget);
  if (!square) return std::unexpected(std::move(square.error()));
  MathOutcome<ExactComparison> sign = geometry_sign(*square, budget);
  if (!sign) return std::unexpected(std::move(sign.error()));
  if (*sign == ExactComparison::equal) {
    return std::unexpected(math_error_with_code(kCodeUndefinedGeometry, "Coincident points do not define a line."));
  }
  // The direction is stored as it was given, neither scaled to unit length nor replaced by an
  // evaluated copy; only its square length was evaluated.
  return geometry_value::Line{origin, direction};
}

}  // namespace kelvra::core

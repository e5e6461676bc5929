/*
 * Finds common points by exact arithmetic: a parameter along a line, or a position along and
 * across the line between two centres. geometry_intersect charges the budget, picks a solver by
 * the kinds of the two values and hands a mixed pair over with the line first. The solvers
 * evaluate intermediate quantities as they go and settle a sign before they divide by a quantity
 * or take its root. An error from a step is returned at once and unchanged, so the order of the
 * steps decides which failure a caller sees.
 */
#include "core/geometry/intersections.h"

#include <utility>
#include <variant>

#include "core/functions/exact_compare.h"
#include "core/functions/function_builders.h"
#include "core/geometry/exact_points.h"

namespace kelvra::core {
namespace {

// Only builds the expression, as twice does; the callers reduce it with geometry_evaluate_exact.
FunctionExpr square_of(const FunctionExpr& value) { return functions_make_integer_power(value, 2); }

FunctionExpr twice(FunctionExpr value) {
  return functions_make_multiply(functions_make_small_rational(2, 1), std::move(value));
}

// The point origin + t·direction.
MathOutcome<GeometryValue> point_along(const GeometryPoint& origin, const GeometryPoint& direction,
                                       const FunctionExpr& t, ComputationBudget& budget) {
  // With origin (0, 2), direction (1, -1) and t = 1 the step is (1, -1) and the point (1, 1).
  MathOutcome<GeometryPoint> step = geometry_scale_point(direction, t, budget);
  if (!step) return std::unexpected(std::move(step.error()));
  MathOutcome<GeometryPoint> point = geometry_point_sum(origin, *step, budget);
  if (!point) return std::unexpected(std::move(point.error()));
  return geometry_value::Point{std::move(*point)};
}

// Crossing both line equations with the second direction removes the second line's parameter and
// leaves t = (offset × d2) / (d1 × d2). For (0, 0) + t·(1, 1) and (0, 2) + s·(1, -1) both products
// are -2, so t = 1 and the point is (1, 1).
MathOutcome<GeometryValue> intersect_lines(const geometry_value::Line& first, const geometry_value::Line& second,
                                           ComputationBudget& budget) {
  MathOutcome<FunctionExpr> cross = geometry_cross_product(first.direction, second.direction, budget);
  if (!cross) return std::unexpected(std::move(cross.error()));
  // The crossing and the parallel case both need the offset, so it is computed before the case is
  // known.
  MathOutcome<GeometryPoint> offset = geometry_point_difference(second.origin, first.origin, budget);
  if (!offset) return std::unexpected(std::move(offset.error()));
  MathOutcome<ExactComparison> turn = geometry_sign(*cross, budget);
  if (!turn) return std::unexpected(std::move(turn.error()));
  // An unsettled sign has already left as an error, so "not equal" here means a cross product that
  // is truly nonzero, which the division below needs.
  if (*turn != ExactComparison::equal) {
    MathOutcome<FunctionExpr> along = geometry_cross_product(*offset, second.direction, budget);
    if (!along) return std::unexpected(std::move(along.error()));
    MathOutcome<FunctionExpr> t = geometry_evaluate_exact(functions_make_divide(std::move(*along), *cross), budget);
    if (!t) return std::unexpected(std::move(t.error()));
    return point_along(first.origin, first.direction, *t, budget);
  }
  // Parallel: the same line exactly when the second origin lies on the first.
  MathOutcome<FunctionExpr> off_line = geometry_cross_product(*offset, first.direction, budget);
  if (!off_line) return std::unexpected(std::move(off_line.error()));
  MathOutcome<ExactComparison> side = geometry_sign(*off_line, budget);
  if (!side) return std::unexpected(std::move(side.error()));
  // Against direction (1, 1), an offset of (2, 2) gives 2·1 - 2·1 = 0, the same line; an offset of
  // (0, 1) gives 0·1 - 1·1 = -1, a separate parallel.
  if (*side == ExactComparison::equal) return geometry_value::CoincidentSet{};
  return geometry_value::EmptySet{};
}

// The roots of A·t² + B·t + K = 0, where |P + t·u − C|² = r²; "lower" takes
// the smaller, since A > 0.
MathOutcome<GeometryValue> intersect_line_circle(const geometry_value::Line& line, const geometry_value::Circle& circle,
                                                 std::string_view branch, ComputationBudget& budget) {
  // The word is matched exactly and before any arithmetic, so a wrong one is refused even when the
  // line misses the circle.
  const bool lower = branch == "lower";
  if (!lower && branch != "upper") {
    return std::unexpected(math_error_with_code("invalid_branch", "Choose lower or upper line parameter."));
  }
  // f is P - C, the vector from the centre to the line's origin. Expanding |f + t·u|² = r² gives A
  // = u·u, B = 2·f·u and K = f·f - r², which the next steps build in turn.
  MathOutcome<GeometryPoint> f = geometry_point_difference(line.origin, circle.centre, budget);
  if (!f) return std::unexpected(std::move(f.error()));
  MathOutcome<FunctionExpr> a = geometry_dot_product(line.direction, line.direction, budget);
  if (!a) return std::unexpected(std::move(a.error()));
  MathOutcome<ExactComparison> a_sign = geometry_sign(*a, budget);
  if (!a_sign) return std::unexpected(std::move(a_sign.error()));
  // A is a sum of squares, so it is zero only for a zero direction. This has to be caught before t
  // is divided by 2·A.
  if (*a_sign == ExactComparison::equal) {
    return std::unexpected(math_error_with_code("undefined_geometry", "A point does not define an oriented line."));
  }
  MathOutcome<FunctionExpr> f_along = geometry_dot_product(*f, line.direction, budget);
  if (!f_along) return std::unexpected(std::move(f_along.error()));
  MathOutcome<FunctionExpr> b = geometry_evaluate_exact(twice(std::move(*f_along)), budget);
  if (!b) return std::unexpected(std::move(b.error()));
  MathOutcome<FunctionExpr> f_square = geometry_dot_product(*f, *f, budget);
  if (!f_square) return std::unexpected(std::move(f_square.error()));
  MathOutcome<FunctionExpr> k = geometry_evaluate_exact(
      functions_make_add(std::move(*f_square), functions_make_negate(square_of(circle.radius))), budget);
  if (!k) return std::unexpected(std::move(k.error()));
  // For the x axis and a circle of radius 5 about the origin, A = 1, B = 0 and K = -25, so the
  // discriminant is 0 - 4·1·(-25) = 100.
  MathOutcome<FunctionExpr> discriminant = geometry_evaluate_exact(
      functions_make_add(square_of(*b), functions_make_multiply(
                                            functions_make_multiply(functions_make_small_rational(-4, 1), *a), *k)),
      budget);
  if (!discriminant) return std::unexpected(std::move(discriminant.error()));
  MathOutcome<ExactComparison> meets = geometry_sign(*discriminant, budget);
  if (!meets) return std::unexpected(std::move(meets.error()));
  // A negative discriminant must leave before the square root. Zero goes on: a tangent has root 0,
  // and both branch words then give the same point.
  if (*meets == ExactComparison::less) return geometry_value::EmptySet{};
  MathOutcome<FunctionExpr> root =
      geometry_evaluate_exact(functions_make_elementary_call("sqrt", std::move(*discriminant)), budget);
  if (!root) return std::unexpected(std::move(root.error()));
  // A discriminant of 100 gives t = (0 ± 10) / 2, so lower is -5 and upper is 5. The words order
  // the parameter and not the coordinates: reversing the line's direction swaps the two points.
  FunctionExpr signed_root = lower ? functions_make_negate(std::move(*root)) : std::move(*root);
  MathOutcome<FunctionExpr> t = geometry_evaluate_exact(
      functions_make_divide(functions_make_add(functions_make_negate(*b), std::move(signed_root)), twice(*a)), budget);
  if (!t) return std::unexpected(std::move(t.error()));
  return point_along(line.origin, line.direction, *t, budget);
}

// The common chord's foot is C1 + λ·d, its half length √k·|d|, d the vector
// between the centres; "left" is the side of d turned counter-clockwise.
MathOutcome<GeometryValue> intersect_circles(const geometry_value::Circle& first, const geometry_value::Circle& second,
                                             std::string_view branch, ComputationBudget& budget) {
  // The word is checked even for circles that turn out to share a centre, where the result does
  // not depend on it.
  const bool left = branch == "left";
  if (!left && branch != "right") {
    return std::unexpected(
        math_error_with_code("invalid_branch", "Choose left or right of the directed line between centres."));
  }
  // d runs from the first centre to the second, so swapping the circles reverses it and exchanges
  // left and right.
  MathOutcome<GeometryPoint> d = geometry_point_difference(second.centre, first.centre, budget);
  if (!d) return std::unexpected(std::move(d.error()));
  MathOutcome<FunctionExpr> distance_square = geometry_dot_product(*d, *d, budget);
  if (!distance_square) return std::unexpected(std::move(distance_square.error()));
  MathOutcome<ExactComparison> apart = geometry_sign(*distance_square, budget);
  if (!apart) return std::unexpected(std::move(apart.error()));
  // The formulas for λ and the half chord divide by the squared distance, so a shared centre must
  // be dealt with before them.
  if (*apart == ExactComparison::equal) {
    // Same centre: the same circle, or none in common. Radii whose order is
    // unsettled may still be equal, so that is no empty set.
    MathOutcome<ExactComparison> radii = functions_compare_exact(first.radius, second.radius, budget);
    if (!radii) return std::unexpected(std::move(radii.error()));
    // functions_compare_exact returns undecided as a value, while geometry_sign reports an
    // unsettled sign as an error; this turns the first into the second.
    if (*radii == ExactComparison::undecided) {
      return std::unexpected(
          math_error_with_code("geometry_check_unavailable", "The exact geometric comparison is unresolved."));
    }
    if (*radii == ExactComparison::equal) return geometry_value::CoincidentSet{};
    return geometry_value::EmptySet{};
  }
  // λ is a fraction of d, not a length: (r1² - r2² + |d|²) / (2·|d|²). Two radii of 5 with centres
  // 6 apart give 36 / 72 = 1/2, the midpoint.
  MathOutcome<FunctionExpr> lambda = geometry_evaluate_exact(
      functions_make_divide(functions_make_add(functions_make_add(square_of(first.radius),
                                                                  functions_make_negate(square_of(second.radius))),
                                               *distance_square),
                            twice(*distance_square)),
      budget);
  if (!lambda) return std::unexpected(std::move(lambda.error()));
  // This is the squared half chord divided by |d|². In the same example 25/36 - 1/4 = 4/9, whose
  // root 2/3 times the distance 6 is a half chord of 4.
  MathOutcome<FunctionExpr> half_chord_square =
      geometry_evaluate_exact(functions_make_add(functions_make_divide(square_of(first.radius), *distance_square),
                                                 functions_make_negate(square_of(*lambda))),
                              budget);
  if (!half_chord_square) return std::unexpected(std::move(half_chord_square.error()));
  MathOutcome<ExactComparison> meets = geometry_sign(*half_chord_square, budget);
  if (!meets) return std::unexpected(std::move(meets.error()));
  // Negative covers both circles too far apart and one circle inside the other. Zero is a touching
  // pair, for which left and right coincide.
  if (*meets == ExactComparison::less) return geometry_value::EmptySet{};
  MathOutcome<FunctionExpr> mu =
      geometry_evaluate_exact(functions_make_elementary_call("sqrt", std::move(*half_chord_square)), budget);
  if (!mu) return std::unexpected(std::move(mu.error()));
  // Flipping the sign here lets both branches share the steps that follow.
  if (!left) {
    mu = geometry_evaluate_exact(functions_make_negate(std::move(*mu)), budget);
    if (!mu) return std::unexpected(std::move(mu.error()));
  }
  // (-d.y, d.x) is d turned a quarter counter-clockwise with its length kept, so µ scales it
  // directly: (6, 0) becomes (0, 6), and 2/3 of that is (0, 4).
  MathOutcome<FunctionExpr> normal_x = geometry_evaluate_exact(functions_make_negate(d->y), budget);
  if (!normal_x) return std::unexpected(std::move(normal_x.error()));
  MathOutcome<GeometryPoint> across = geometry_scale_point(GeometryPoint{std::move(*normal_x), d->x}, *mu, budget);
  if (!across) return std::unexpected(std::move(across.error()));
  MathOutcome<GeometryPoint> along = geometry_scale_point(*d, *lambda, budget);
  if (!along) return std::unexpected(std::move(along.error()));
  // The foot (0, 0) + 1/2·(6, 0) = (3, 0) plus the offset (0, 4) gives the left point (3, 4).
  MathOutcome<GeometryPoint> foot = geometry_point_sum(first.centre, *along, budget);
  if (!foot) return std::unexpected(std::move(foot.error()));
  MathOutcome<GeometryPoint> point = geometry_point_sum(*foot, *across, budget);
  if (!point) return std::unexpected(std::move(point.error()));
  return geometry_value::Point{std::move(*point)};
}

}  // namespace

MathOutcome<GeometryValue> geometry_intersect(const GeometryValue& first, const GeometryValue& second,
                                              std::string_view branch, ComputationBudget& budget) {
  // The budget is charged before the kinds are looked at, so a canceled computation reports that
  // even for a pair that is not supported.
  if (MathOutcome<void> charged = check_computation_budget(budget, 1); !charged) {
    return std::unexpected(std::move(charged.error()));
  }
  // get_if gives null for any other kind. A segment is not converted to its line form here, so it
  // ends at the refusal below.
  const auto* first_line = std::get_if<geometry_value::Line>(&first);
  const auto* second_line = std::get_if<geometry_value::Line>(&second);
  const auto* first_circle = std::get_if<geometry_value::Circle>(&first);
  const auto* second_circle = std::get_if<geometry_value::Circle>(&second);
  if (first_line != nullptr && second_line != nullptr) return intersect_lines(*first_line, *second_line, budget);
  if (first_line != nullptr && second_circle != nullptr) {
    return intersect_line_circle(*first_line, *second_circle, branch, budget);
  }
  if (first_circle != nullptr && second_line != nullptr) {
    // The arguments are swapped so that the line comes first. The branch word refers to the line's
    // own parameter, so it picks the same point in either order.
    return intersect_line_circle(*second_line, *first_circle, branch, budget);
  }
  if (first_circle != nullptr && second_circle != nullptr) {
    return intersect_circles(*first_circle, *second_circle, branch, budget);
  }
  return std::unexpected(
      math_error_with_code("intersection_unavailable",
                           "Exact intersections currently require two lines, a line and a circle, or two circles."));
}

}  // namespace kelvra::core

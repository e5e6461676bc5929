/*
 * Pins the exact point helpers to exact answers: signs, differences, sums, scalings, products,
 * lines through two points, and points or lines read out of computed values. Every test starts its
 * own computation budget, and the table tests start a fresh one for each row. Results are compared
 * with == or, where the form of an expression matters, as the text exact_shape gives. Failures are
 * compared as whole errors or by code alone.
 */
#include "core/geometry/exact_points.h"

#include <gtest/gtest.h>

#include <string_view>

#include "core/functions/testing/exact_values.h"

namespace kelvra::core::exact_points_test {
namespace {

using namespace kelvra::core::testing;

GeometryPoint at(std::int64_t x, std::int64_t y) { return {fx_num(x), fx_num(y)}; }
FunctionExpr sqrt_of(std::int64_t value) { return fx_call("sqrt", fx_num(value)); }

TEST(GeometrySign, OrdersAgainstZero) {
  const struct {
    const char* name;
    FunctionExpr value;
    ExactComparison sign;
  } cases[] = {
      {"zero", fx_num(0), ExactComparison::equal},
      {"minus a half", fx_frac("-1", "2"), ExactComparison::less},
      {"square root", sqrt_of(2), ExactComparison::greater},
      {"pi", fx_pi(), ExactComparison::greater},
  };
  for (const auto& [name, value, sign] : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto outcome = geometry_sign(value, budget);
    // ASSERT_TRUE leaves the test at the first row without a value, so the dereference below it
    // only runs when there is one.
    ASSERT_TRUE(outcome.has_value()) << name << ": " << outcome.error();
    EXPECT_EQ(*outcome, sign) << name;
  }
}

TEST(GeometrySign, UnsettledOrderAndFailures) {
  ComputationBudget budget = start_computation_budget();
  // sin(1) is about 0.84 and plainly positive, yet the helper must refuse: a sign counts only when
  // it is settled exactly, not when decimals suggest it.
  const auto unsettled = geometry_sign(fx_call("sin", fx_num(1)), budget);
  ASSERT_FALSE(unsettled.has_value());
  EXPECT_EQ(unsettled.error(),
            math_error_with_code("geometry_check_unavailable", "The exact geometric comparison is unresolved."));

  // Both calls share this budget, so the flag is raised only after the unsettled case has run. The
  // sign of 1 is easy to settle, so the second failure can only come from the cancellation.
  budget.cancel_flag->store(true);
  const auto canceled = geometry_sign(fx_num(1), budget);
  ASSERT_FALSE(canceled.has_value());
  EXPECT_EQ(canceled.error().code, "canceled");
}

TEST(GeometryPointDifference, ExactDifferences) {
  const struct {
    const char* name;
    GeometryPoint a;
    GeometryPoint b;
    GeometryPoint difference;
  } cases[] = {
      {"whole points", at(3, 1), at(1, -1), at(2, 2)},
      {"a point and itself", at(3, 1), at(3, 1), at(0, 0)},
      {"fractions",
       {fx_frac("1", "2"), fx_num(0)},
       {fx_frac("1", "3"), fx_frac("-1", "4")},
       {fx_frac("1", "6"), fx_frac("1", "4")}},
  };
  for (const auto& [name, a, b, difference] : cases) {
    ComputationBudget budget = start_computation_budget();
    // The order is a minus b. In the fractions row 1/2 - 1/3 = 1/6 and 0 - (-1/4) = 1/4; swapped
    // operands would flip both signs.
    const auto outcome = geometry_point_difference(a, b, budget);
    ASSERT_TRUE(outcome.has_value()) << name << ": " << outcome.error();
    EXPECT_EQ(*outcome, difference) << name;
  }
}

TEST(GeometryPointDifference, FirstFailingCoordinateIsTheResult) {
  ComputationBudget budget = start_computation_budget();
  // The x difference, 1 - 0, succeeds; only y holds a symbol without a value, so the error must
  // come from the second coordinate.
  const auto outcome = geometry_point_difference({fx_num(1), fx_sym("s:t")}, at(0, 0), budget);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().code, "missing_input");
}

TEST(GeometryLineThroughPoints, DirectionMustBeNonzero) {
  ComputationBudget budget = start_computation_budget();
  const auto line = geometry_line_through_points(at(0, 0), at(1, 2), budget);
  ASSERT_TRUE(line.has_value()) << line.error();
  // The line keeps the first point as its origin and the difference as its direction, here (1, 2)
  // - (0, 0). The extra parentheses stop the macro from splitting the braced list at its commas.
  EXPECT_EQ(*line, (geometry_value::Line{at(0, 0), at(1, 2)}));

  // One nonzero coordinate is enough for a direction, even when it is an irrational root and the
  // other coordinate is 0.
  const auto along_root = geometry_line_through_points(at(0, 0), {sqrt_of(2), fx_num(0)}, budget);
  EXPECT_TRUE(along_root.has_value());

  const auto coincident = geometry_line_through_points(at(0, 0), at(0, 0), budget);
  ASSERT_FALSE(coincident.has_value());
  EXPECT_EQ(coincident.error(), math_error_with_code("undefined_geometry", "Coincident points do not define a line."));

  // A coordinate without a value must surface as its own error and not be taken for coincident
  // points.
  const auto unbound = geometry_line_through_points(at(0, 0), {fx_sym("s:t"), fx_num(1)}, budget);
  ASSERT_FALSE(unbound.has_value());
  EXPECT_EQ(unbound.error().code, "missing_input");
}

TEST(GeometryPointArithmetic, SumsScalesAndProducts) {
  const GeometryPoint p = {fx_frac("1", "2"), fx_num(3)};
  const GeometryPoint q = {fx_num(-1), sqrt_of(2)};
  ComputationBudget budget = start_computation_budget();
  // Folds a failure into the same string as a result, so a failing call shows its message in the
  // mismatch and no empty outcome is dereferenced.
  const auto shape = [](const MathOutcome<GeometryPoint>& point) {
    return point ? "(" + exact_shape(point->x) + ", " + exact_shape(point->y) + ")" : point.error().message;
  };
  const auto value = [](const MathOutcome<FunctionExpr>& result) {
    return result ? exact_shape(*result) : result.error().message;
  };
  EXPECT_EQ(shape(geometry_make_point(fx_add(fx_num(1), fx_num(2)), fx_mul(fx_num(2), fx_num(3)), budget)), "(3, 6)");
  EXPECT_EQ(shape(geometry_point_sum(p, at(1, -3), budget)), "(3/2, 0)");
  EXPECT_EQ(shape(geometry_scale_point(p, fx_num(-2), budget)), "(-1, -6)");
  // 1/2·4 + 3·1 = 5.
  EXPECT_EQ(value(geometry_dot_product(p, at(4, 1), budget)), "5");
  // (-1)² + (√2)² = 1 + 2 = 3, so the root has to square away exactly.
  EXPECT_EQ(value(geometry_dot_product(q, q, budget)), "3");
  // The cross product is x1·y2 - y1·x2: 1·1 - 0·0 = 1 here, and -1 once the operands are swapped.
  EXPECT_EQ(value(geometry_cross_product(at(1, 0), at(0, 1), budget)), "1");
  EXPECT_EQ(value(geometry_cross_product(at(0, 1), at(1, 0), budget)), "-1");
}

TEST(GeometryPointArithmetic, MakePointStopsAtTheFirstFailingCoordinate) {
  ComputationBudget budget = start_computation_budget();
  // Neither symbol has a value, so the name in the message shows which coordinate was evaluated
  // first.
  const auto outcome = geometry_make_point(fx_sym("first"), fx_sym("second"), budget);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), math_error_with_code("missing_input", "Supply a value for first."));
}

TEST(GeometryValueForms, PointsAndLinesReadOffValues) {
  const GeometryValue point = geometry_value::Point{at(1, 2)};
  const GeometryValue line = geometry_value::Line{at(1, 2), at(3, 4)};
  const GeometryValue segment = geometry_value::Segment{at(1, 2), at(5, 2)};
  const GeometryValue collapsed = geometry_value::Segment{at(1, 2), at(1, 2)};
  const GeometryValue circle = geometry_value::Circle{at(0, 0), fx_num(1), false};

  EXPECT_EQ(geometry_require_point(point), at(1, 2));
  for (const GeometryValue& other : {line, segment, circle}) {
    EXPECT_EQ(geometry_require_point(other).error(),
              math_error_with_code("geometry_type", "Choose a point for this input."));
  }

  // A line hands back its stored pair as it is: (3, 4) is already a direction, whereas the (5, 2)
  // of the segment is an end point.
  EXPECT_EQ(geometry_line_form(line), (GeometryLineForm{at(1, 2), at(3, 4)}));
  // A segment's direction is the difference of its ends, built and not
  // evaluated, so coinciding ends give a zero direction without failing.
  const auto along_segment = geometry_line_form(segment);
  ASSERT_TRUE(along_segment.has_value());
  EXPECT_EQ(along_segment->origin, at(1, 2));
  EXPECT_EQ(exact_shape(along_segment->direction.x), "(5 + -(1))");
  EXPECT_EQ(exact_shape(along_segment->direction.y), "(2 + -(2))");
  const auto along_collapsed = geometry_line_form(collapsed);
  ASSERT_TRUE(along_collapsed.has_value());
  ComputationBudget budget = start_computation_budget();
  // The direction is still the unreduced 1 + -(1); it becomes zero only when geometry_sign
  // evaluates it. Code that needs a usable direction therefore has to test for zero itself.
  EXPECT_EQ(geometry_sign(along_collapsed->direction.x, budget), ExactComparison::equal);
  for (const GeometryValue& other : {point, circle}) {
    EXPECT_EQ(geometry_line_form(other).error(),
              math_error_with_code("geometry_type", "Choose a line for this input."));
  }
}

}  // namespace
}  // namespace kelvra::core::exact_points_test

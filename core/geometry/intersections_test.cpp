/*
 * Checks intersections from the public entry point by comparing text. The helper turns a point, a
 * set or a refusal into one string, so the tables can list all three outcomes side by side. The
 * tables go through two lines, a line with a circle, two circles and then the refusals.
 * Cancellation is tested apart from them, because it needs a budget the test can alter.
 */
#include "core/geometry/intersections.h"

#include <gtest/gtest.h>

#include <string>

#include "core/geometry/testing/geometry_values.h"

namespace kelvra::core::intersections_test {
namespace {

using namespace kelvra::core::testing;

// Starts a new budget on each call, so what one row spends cannot affect the next. A failure comes
// out as its code, a colon and its message.
std::string intersect(const GeometryValue& first, const GeometryValue& second, std::string_view branch) {
  ComputationBudget budget = start_computation_budget();
  return outcome_shape(geometry_intersect(first, second, branch, budget));
}

const GeometryValue kDiagonal = line_along(gp(0, 0), gp(1, 1));
// This is y = 2 - x, which meets y = x at (1, 1).
const GeometryValue kAntidiagonal = line_along(gp(0, 2), gp(1, -1));
const GeometryValue kAxis = line_along(gp(0, 0), gp(1, 0));
const GeometryValue kCircle5 = circle_about(gp(0, 0), fx_num(5));

TEST(GeometryIntersect, TwoLines) {
  const struct {
    const char* name;
    GeometryValue first;
    GeometryValue second;
    const char* branch;
    const char* expected;
  } cases[] = {
      {"crossing", kDiagonal, kAntidiagonal, "", "point (1, 1)"},
      {"crossing, swapped, branch not read", kAntidiagonal, kDiagonal, "whatever", "point (1, 1)"},
      {"parallel", kDiagonal, line_along(gp(0, 1), gp(2, 2)), "", "emptySet"},
      {"the same line", kDiagonal, kDiagonal, "", "coincidentSet"},
      {"proportional directions through a common point", kDiagonal, line_along(gp(2, 2), gp(-3, -3)), "",
       "coincidentSet"},
  };
  // The parallel row has cross product 1·2 - 1·2 = 0 and the offset (0, 1) lies off the first
  // line. In the last row the offset (2, 2) lies on it, so the opposite and longer direction (-3,
  // -3) makes no difference.
  for (const auto& c : cases) EXPECT_EQ(intersect(c.first, c.second, c.branch), c.expected) << c.name;
}

TEST(GeometryIntersect, LineAndCircleBranches) {
  const struct {
    const char* name;
    GeometryValue first;
    GeometryValue second;
    const char* branch;
    const char* expected;
  } cases[] = {
      {"lower", kAxis, kCircle5, "lower", "point (-5, 0)"},
      {"upper", kAxis, kCircle5, "upper", "point (5, 0)"},
      {"circle first, same point", kCircle5, kAxis, "upper", "point (5, 0)"},
      {"reversed direction turns lower around", line_along(gp(0, 0), gp(-1, 0)), kCircle5, "lower", "point (5, 0)"},
      {"tangent, lower", line_along(gp(0, 5), gp(1, 0)), kCircle5, "lower", "point (0, 5)"},
      {"tangent, upper", line_along(gp(0, 5), gp(1, 0)), kCircle5, "upper", "point (0, 5)"},
      {"missing the circle", line_along(gp(0, 6), gp(1, 0)), kCircle5, "upper", "emptySet"},
      {"through a degenerate circle", kAxis, circle_about(gp(3, 0), fx_num(0)), "lower", "point (3, 0)"},
  };
  // With direction (-1, 0) the lower parameter is still -5, but it now lands on (5, 0). The line
  // at height 6 has K = 36 - 25 = 11 and discriminant -44, hence no point. The circle of radius 0
  // gives A = 1, B = -6, K = 9, discriminant 0 and t = 3.
  for (const auto& c : cases) EXPECT_EQ(intersect(c.first, c.second, c.branch), c.expected) << c.name;
}

// y = x meets the circle of radius 2 about the origin at ±(√2, √2): the
// coordinates stay exact roots, never decimals.
TEST(GeometryIntersect, DiagonalMeetsCircleOfRadiusTwoAtRootTwo) {
  const GeometryValue circle = circle_about(gp(0, 0), fx_num(2));
  // Here A = 2, B = 0 and K = -4, so the discriminant is 32 and t = √32 / 4, which has to reduce
  // to √2 for the text to match.
  EXPECT_EQ(intersect(kDiagonal, circle, "upper"), "point (sqrt(2), sqrt(2))");
  EXPECT_EQ(intersect(kDiagonal, circle, "lower"), "point ((-1 * sqrt(2)), (-1 * sqrt(2)))");
}

TEST(GeometryIntersect, TwoCircles) {
  const GeometryValue left_circle = circle_about(gp(0, 0), fx_num(5));
  const GeometryValue right_circle = circle_about(gp(6, 0), fx_num(5));
  const struct {
    const char* name;
    GeometryValue first;
    GeometryValue second;
    const char* branch;
    const char* expected;
  } cases[] = {
      {"left", left_circle, right_circle, "left", "point (3, 4)"},
      {"right", left_circle, right_circle, "right", "point (3, -4)"},
      {"swapped order swaps the sides", right_circle, left_circle, "left", "point (3, -4)"},
      {"touching", left_circle, circle_about(gp(10, 0), fx_num(5)), "right", "point (5, 0)"},
      {"too far apart", left_circle, circle_about(gp(11, 0), fx_num(5)), "left", "emptySet"},
      {"one inside the other", left_circle, circle_about(gp(1, 0), fx_num(1)), "left", "emptySet"},
      {"same centre, equal radii", left_circle, circle_about(gp(0, 0), fx_num(5)), "left", "coincidentSet"},
      {"same centre, unequal radii", left_circle, circle_about(gp(0, 0), fx_num(4)), "right", "emptySet"},
      // The order of these radii is not settled exactly, so they may be the
      // same circle: no empty set is claimed.
      {"same centre, radii undecided", circle_about(gp(0, 0), fx_call("sin", fx_num(1))),
       circle_about(gp(0, 0), fx_call("cos", fx_num(1))), "left",
       "geometry_check_unavailable: The exact geometric comparison is unresolved."},
  };
  // Swapping the circles makes d = (-6, 0), whose left side points down, so left gives (3, -4). At
  // distance 10 the half chord is 25/100 - 1/4 = 0 and the circles touch; at 11 it is 25/121 -
  // 1/4, below zero.
  for (const auto& c : cases) EXPECT_EQ(intersect(c.first, c.second, c.branch), c.expected) << c.name;
}

// Each row breaks one rule, and the rows together pin the order of the checks. The unsupported
// pairs mostly carry an empty word yet report their kinds, so kinds are tested before words.
TEST(GeometryIntersect, RefusalsComeBeforeArithmetic) {
  const std::string kinds =
      "intersection_unavailable: Exact intersections currently require two lines, a line and a circle, or two "
      "circles.";
  const std::string line_branch = "invalid_branch: Choose lower or upper line parameter.";
  const std::string circle_branch = "invalid_branch: Choose left or right of the directed line between centres.";
  const GeometryValue segment = geometry_value::Segment{gp(0, 0), gp(1, 1)};
  const struct {
    const char* name;
    GeometryValue first;
    GeometryValue second;
    const char* branch;
    std::string expected;
  } cases[] = {
      {"segment and line", segment, kAxis, "", kinds},
      {"line and vector", kAxis, geometry_value::Vector{gp(0, 0), gp(1, 0)}, "", kinds},
      {"point and circle", point_at(0, 0), kCircle5, "upper", kinds},
      {"empty set and line", geometry_value::EmptySet{}, kAxis, "", kinds},
      {"letter case", kAxis, kCircle5, "Upper", line_branch},
      {"circle word for a line", kAxis, kCircle5, "left", line_branch},
      {"line word for circles", kCircle5, circle_about(gp(6, 0), fx_num(5)), "lower", circle_branch},
      {"zero direction", line_along(gp(0, 0), gp(0, 0)), kCircle5, "lower",
       "undefined_geometry: A point does not define an oriented line."},
      {"unsettled sign", line_along(gp(0, 0), gp(1, 0)), circle_about(gp(0, 0), fx_call("sin", fx_num(1))), "upper",
       "geometry_check_unavailable: The exact geometric comparison is unresolved."},
  };
  // In the unsettled row the direction is plainly nonzero, so the sign left open is that of the
  // discriminant, 4·sin(1)².
  for (const auto& c : cases) EXPECT_EQ(intersect(c.first, c.second, c.branch), c.expected) << c.name;

  ComputationBudget canceled = start_computation_budget();
  canceled.cancel_flag->store(true);
  // A segment with a line would otherwise be refused for its kinds, so "canceled" shows that the
  // budget is consulted first. The helper cannot be used, since it starts a budget of its own.
  const auto outcome = geometry_intersect(segment, kAxis, "", canceled);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().code, "canceled");
}

}  // namespace
}  // namespace kelvra::core::intersections_test

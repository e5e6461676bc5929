/*
 * Checks the symbolic coordinate builders in two ways: by the printed shape or equality of the
 * trees they return, and by evaluating those trees exactly and comparing with points worked out by
 * hand. The small helpers make points, lines and circles from integers or named symbols, and the
 * table-driven tests run their rows through the same comparison helpers. Refusals are checked when
 * the expression is built, while degenerate geometry is expected to build and to fail only when
 * evaluated.
 */
#include "core/geometry/coordinate_steps.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/functions/exact_eval.h"
#include "core/functions/function_builders.h"
#include "core/functions/testing/exact_values.h"

namespace kelvra::core::coordinate_steps_test {
namespace {

using namespace kelvra::core::testing;
namespace gv = geometry_value;

// Points of exact integers, which can be evaluated without bindings. The symbolic counterpart
// below serves the tests that compare trees.
GeometryPoint at(std::int64_t x, std::int64_t y) { return {fx_num(x), fx_num(y)}; }
GeometryPoint sym(const char* x, const char* y) { return {fx_sym(x), fx_sym(y)}; }
FunctionExpr root(std::int64_t value) { return fx_call("sqrt", fx_num(value)); }

// Evaluating an expression built here under the symbols' values: the
// check that the formulas are right, whatever tree they build.
MathOutcome<FunctionExpr> value_of(const FunctionExpr& expression, const FunctionBindings& bindings = {}) {
  // Each evaluation starts its own budget, so the work of one case cannot use up what another
  // needs.
  ComputationBudget budget = start_computation_budget();
  return functions_evaluate_exact(expression, bindings, budget);
}

// The exact value of `built` is the exact value of `expected`, node for
// node (the exact arithmetic does not collect like terms, so the expected
// value is written in the form it gives, −√2 as −1·√2).
void expect_equal_value(const FunctionExpr& built, const FunctionExpr& expected, const std::string& name,
                        const FunctionBindings& bindings = {}) {
  // The bindings apply to the built expression only; `expected` is evaluated without them and so
  // has to be written free of symbols.
  const auto value = value_of(built, bindings);
  ASSERT_TRUE(value.has_value()) << name << ": " << value.error();
  const auto wanted = value_of(expected);
  ASSERT_TRUE(wanted.has_value()) << name << ": " << wanted.error();
  EXPECT_EQ(exact_shape(*value), exact_shape(*wanted)) << name;
}

// The fatal assertions here and in the helper above leave only the helper they stand in, so the
// calling test goes on with its next check or row.
void expect_point_at(const GeometryValue& value, const FunctionExpr& x, const FunctionExpr& y, const std::string& name,
                     const FunctionBindings& bindings = {}) {
  const auto* point = std::get_if<gv::Point>(&value);
  // Has to be fatal, because the next lines dereference the pointer.
  ASSERT_NE(point, nullptr) << name;
  expect_equal_value(point->point.x, x, name + " x", bindings);
  expect_equal_value(point->point.y, y, name + " y", bindings);
}

gv::Line line(GeometryPoint origin, GeometryPoint direction) { return {std::move(origin), std::move(direction)}; }
// The last field is the circle's `degenerate` flag. The intersection code under test does not read
// it, so a fixed false is enough.
gv::Circle circle(GeometryPoint centre, FunctionExpr radius) { return {std::move(centre), std::move(radius), false}; }

// A difference prints as a product with −1 and the second term of a cross product as a negation.
// The strings tell the two apart, so replacing one form by the other fails here even though the
// values agree.
TEST(GeometrySymbolicArithmetic, BuildsTheWrittenTrees) {
  const GeometryPoint difference = geometry_symbolic_difference(sym("a", "b"), sym("c", "d"));
  EXPECT_EQ(exact_shape(difference.x), "(a + (c * -1))");
  EXPECT_EQ(exact_shape(difference.y), "(b + (d * -1))");
  EXPECT_EQ(exact_shape(geometry_symbolic_cross(sym("a", "b"), sym("c", "d"))), "((a * d) + -((b * c)))");
  EXPECT_EQ(exact_shape(geometry_symbolic_dot(sym("a", "b"), sym("c", "d"))), "((a * c) + (b * d))");
  // The folding constructors drop the zero and the one, nothing else.
  const GeometryPoint scaled = geometry_symbolic_scale({fx_num(0), fx_sym("a")}, fx_num(1));
  // Both coordinates are multiplied by 1, so what remains is the other operand: 0 for x and a for
  // y.
  EXPECT_EQ(exact_shape(scaled.x), "0");
  EXPECT_EQ(exact_shape(scaled.y), "a");
}

// Covers both sides of each limit and the limit itself: 0 is refused by the nonzero guard and
// accepted by the nonnegative one.
TEST(GeometryGuards, DefineTheirValueOnlyWhereTheyHold) {
  const FunctionExpr nonzero = geometry_nonzero_guard(fx_sym("t"));
  const FunctionExpr nonnegative = geometry_nonnegative_guard(fx_sym("t"));
  const struct {
    const char* name;
    // A reference to one of the two guards above, which outlive the table.
    const FunctionExpr& guard;
    std::int64_t t;
    bool defined;
  } cases[] = {
      {"nonzero at 2", nonzero, 2, true},         {"nonzero at -3", nonzero, -3, true},
      {"nonzero at 0", nonzero, 0, false},        {"nonnegative at 0", nonnegative, 0, true},
      {"nonnegative at 5", nonnegative, 5, true}, {"nonnegative at -1", nonnegative, -1, false},
  };
  for (const auto& [name, guard, t, defined] : cases) {
    const auto value = value_of(guard, {{"t", fx_num(t)}});
    if (defined) {
      ASSERT_TRUE(value.has_value()) << name << ": " << value.error();
      // Where a guard holds it passes its value through unchanged.
      EXPECT_EQ(*value, fx_num(t)) << name;
    } else {
      ASSERT_FALSE(value.has_value()) << name;
      // Only the code is compared here, so the wording of the evaluator's message may change.
      EXPECT_EQ(value.error().code, "undefined_expression") << name;
    }
  }
}

TEST(GeometrySymbolicIntersect, PointsOfEachPair) {
  const gv::Line diagonal = line(at(0, 0), at(1, 1));
  // The line y = x meets this circle at ±(√2, √2), so the cases check that roots stay exact. The
  // tangent rows use y = 2, where the radicand is 0 and both words have to give (0, 2).
  const gv::Circle radius_two = circle(at(0, 0), fx_num(2));
  // With radius 5 and centres 6 apart, half the distance is 3 and a 3-4-5 triangle puts the common
  // points at (3, 4) and (3, −4), both with integer coordinates.
  const gv::Circle five_at_origin = circle(at(0, 0), fx_num(5));
  const gv::Circle five_at_six = circle(at(6, 0), fx_num(5));
  const struct {
    const char* name;
    GeometryValue first;
    GeometryValue second;
    // The two-line row passes an empty word, which is accepted because two lines have a single
    // common point to choose.
    const char* branch;
    FunctionExpr x;
    FunctionExpr y;
  } cases[] = {
      {"two lines", diagonal, line(at(0, 2), at(1, -1)), "", fx_num(1), fx_num(1)},
      {"line then circle, upper", diagonal, radius_two, "upper", root(2), root(2)},
      {"line then circle, lower", diagonal, radius_two, "lower", fx_mul(fx_num(-1), root(2)),
       fx_mul(fx_num(-1), root(2))},
      {"circle then line, upper", radius_two, diagonal, "upper", root(2), root(2)},
      {"tangent line, lower", line(at(0, 2), at(1, 0)), radius_two, "lower", fx_num(0), fx_num(2)},
      {"tangent line, upper", line(at(0, 2), at(1, 0)), radius_two, "upper", fx_num(0), fx_num(2)},
      {"circles, left", five_at_origin, five_at_six, "left", fx_num(3), fx_num(4)},
      {"circles, right", five_at_origin, five_at_six, "right", fx_num(3), fx_num(-4)},
      // Left of the directed line between the centres: swapping the circles
      // swaps the sides.
      {"circles swapped, left", five_at_six, five_at_origin, "left", fx_num(3), fx_num(-4)},
  };
  for (const auto& [name, first, second, branch, x, y] : cases) {
    const auto point = geometry_symbolic_intersect(first, second, branch);
    ASSERT_TRUE(point.has_value()) << name << ": " << point.error();
    expect_point_at(*point, x, y, name);
  }
}

TEST(GeometrySymbolicIntersect, TheOrderOfALineAndACircleDoesNotMatter) {
  const GeometryValue slanted = line(sym("p", "q"), sym("u", "v"));
  const GeometryValue round = circle(sym("m", "n"), fx_sym("r"));
  // Compares the two outcomes directly, without evaluating. They agree because the line is handed
  // to the solver first in both orders, so all the symbols end up in the same places.
  EXPECT_EQ(geometry_symbolic_intersect(slanted, round, "lower"), geometry_symbolic_intersect(round, slanted, "lower"));
}

TEST(GeometrySymbolicIntersect, DegenerateInputsBuildUndefinedExpressions) {
  // The directions (1, 1) and (2, 2) have cross product 0, the value that the guard on the divisor
  // excludes.
  const auto parallel = geometry_symbolic_intersect(line(at(0, 0), at(1, 1)), line(at(0, 1), at(2, 2)), "");
  ASSERT_TRUE(parallel.has_value()) << parallel.error();
  EXPECT_FALSE(value_of(std::get<gv::Point>(*parallel).point.x).has_value());

  // The line y = 3 passes above a circle of radius 2: g = 1, b = 0 and k = 9 − 4 = 5, so the
  // radicand is −20 and the square root has no real value.
  const auto missing = geometry_symbolic_intersect(line(at(0, 3), at(1, 0)), circle(at(0, 0), fx_num(2)), "upper");
  ASSERT_TRUE(missing.has_value()) << missing.error();
  EXPECT_FALSE(value_of(std::get<gv::Point>(*missing).point.x).has_value());
}

// Separates two refusals. An unsupported pair is refused whatever the word is, even a valid
// "upper", while a supported pair with a wrong word gets the message of its own solver.
TEST(GeometrySymbolicIntersect, RefusedPairsAndBranchWords) {
  const GeometryValue a_line = line(at(0, 0), at(1, 1));
  const GeometryValue a_circle = circle(at(0, 0), fx_num(2));
  const GeometryValue a_segment = gv::Segment{at(0, 0), at(1, 1)};
  const GeometryValue a_point = gv::Point{at(0, 0)};
  const MathError no_procedure = math_error_with_code(
      "measurement_unavailable", "This intersection has no admitted symbolic coordinate procedure.");
  const struct {
    const char* name;
    GeometryValue first;
    GeometryValue second;
    const char* branch;
    MathError error;
  } cases[] = {
      {"a segment", a_segment, a_circle, "upper", no_procedure},
      {"a point", a_line, a_point, "", no_procedure},
      {"a circle with a circle word", a_line, a_circle, "left",
       math_error_with_code("invalid_branch", "Choose lower or upper line parameter.")},
      {"a word in another case", a_circle, a_line, "Upper",
       math_error_with_code("invalid_branch", "Choose lower or upper line parameter.")},
      {"two circles with a line word", a_circle, a_circle, "upper",
       math_error_with_code("invalid_branch", "Choose left or right of the directed line between centres.")},
  };
  for (const auto& [name, first, second, branch, error] : cases) {
    const auto point = geometry_symbolic_intersect(first, second, branch);
    ASSERT_FALSE(point.has_value()) << name;
    // Compares the whole error, so code and message both have to match.
    EXPECT_EQ(point.error(), error) << name;
  }
}

TEST(GeometrySymbolicTransform, ImagesOfPoints) {
  // At π/2 the cosine and sine are exactly 0 and 1, so the rotated point has integer coordinates.
  const FunctionExpr quarter_turn = fx_div(fx_pi(), fx_num(2));
  const struct {
    const char* name;
    // The images are built while the table is set up and evaluated in the loop. The mirror x = 1
    // is given by the point (1, 5) and direction (0, 3), which shows that the direction need not
    // have unit length: for (4, 2), t = −9/9 = −1, the foot is (1, 2) and the image is (−2, 2).
    GeometryPoint image;
    std::int64_t x;
    std::int64_t y;
  } cases[] = {
      {"rotation by a quarter turn about (1, 1)",
       geometry_symbolic_rotate_point(at(1, 1), fx_call("cos", quarter_turn), fx_call("sin", quarter_turn), at(3, 1)),
       1, 3},
      {"reflection in y = x", geometry_symbolic_reflect_point(at(0, 0), at(1, 1), at(1, 2)), 2, 1},
      {"reflection in x = 1", geometry_symbolic_reflect_point(at(1, 5), at(0, 3), at(4, 2)), -2, 2},
      {"dilation by -2 about (1, 0)", geometry_symbolic_dilate_point(at(1, 0), fx_num(-2), at(2, 3)), -1, -6},
  };
  for (const auto& [name, image, x, y] : cases) {
    expect_equal_value(image.x, fx_num(x), std::string(name) + " x");
    expect_equal_value(image.y, fx_num(y), std::string(name) + " y");
  }
}

TEST(GeometrySymbolicTransform, ValuesKeepTheirKind) {
  // A line's image goes through the images of its origin and origin +
  // direction.
  const auto reflected = geometry_symbolic_reflect(line(at(1, 0), at(1, 2)), at(0, 0), at(1, 1), std::nullopt);
  ASSERT_TRUE(reflected.has_value()) << reflected.error();
  const auto& image = std::get<gv::Line>(*reflected);
  expect_equal_value(image.origin.x, fx_num(0), "line origin x");
  expect_equal_value(image.origin.y, fx_num(1), "line origin y");
  expect_equal_value(image.direction.x, fx_num(2), "line direction x");
  expect_equal_value(image.direction.y, fx_num(1), "line direction y");

  // The end (1, 1) moved by (2, 3) has to land on (3, 4).
  const auto shifted = geometry_symbolic_translate(gv::Segment{at(0, 0), at(1, 1)}, at(2, 3), std::nullopt);
  ASSERT_TRUE(shifted.has_value()) << shifted.error();
  const auto& segment = std::get<gv::Segment>(*shifted);
  expect_equal_value(segment.end.x, fx_num(3), "segment end x");
  expect_equal_value(segment.end.y, fx_num(4), "segment end y");
}

TEST(GeometrySymbolicTransform, CircleRadii) {
  // The flag starts as true so that the check below can show it is reset and not copied.
  const GeometryValue round = gv::Circle{at(0, 0), fx_sym("r"), true};
  const auto translated = geometry_symbolic_translate(round, at(1, 0), std::nullopt);
  ASSERT_TRUE(translated.has_value()) << translated.error();
  EXPECT_EQ(std::get<gv::Circle>(*translated).radius, fx_sym("r"));
  EXPECT_FALSE(std::get<gv::Circle>(*translated).degenerate);

  const FunctionExpr factor = fx_sym("k");
  // The absolute value is supplied by the caller as the radius factor; the dilation does not
  // derive it from `factor`.
  const auto dilated = geometry_symbolic_dilate(round, at(0, 0), factor, fx_call("abs", factor));
  ASSERT_TRUE(dilated.has_value()) << dilated.error();
  EXPECT_EQ(exact_shape(std::get<gv::Circle>(*dilated).radius), "(r * abs(k))");
  // With r = 2 and k = −3 the radius is 2·3 = 6, where multiplying by k itself would give −6.
  expect_equal_value(std::get<gv::Circle>(*dilated).radius, fx_num(6), "radius at k = -3",
                     {{"r", fx_num(2)}, {"k", fx_num(-3)}});
}

// The four transformations share one visitor, which refuses these kinds, so rotation alone is
// enough to check it.
TEST(GeometrySymbolicTransform, SetsAndCurvesHaveNoImage) {
  const MathError refused =
      math_error_with_code("measurement_unavailable", "This object has no coordinate transformation.");
  const GeometryValue values[] = {gv::FunctionCurve{"f"}, gv::CoincidentSet{}, gv::EmptySet{}};
  for (const GeometryValue& value : values) {
    const auto moved = geometry_symbolic_rotate(value, at(0, 0), fx_num(0), fx_num(1), std::nullopt);
    ASSERT_FALSE(moved.has_value());
    EXPECT_EQ(moved.error(), refused);
  }
}

}  // namespace
}  // namespace kelvra::core::coordinate_steps_test

/*
 * Exercises geometry_symbolic_value on small constructions held in plain vectors of objects. Most
 * tests go through walk(), which starts at depth 0 with an empty memo and a new budget; the
 * refusal and memo tests keep both in a Walk so that they can look inside afterwards. Results are
 * checked as trees where the shape matters, and through value_at() where symbols must first be
 * given numbers. The last three tests cover the limits on depth and size and the charging of memo
 * hits.
 */
#include "core/geometry/coordinate_expressions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/functions/exact_eval.h"
#include "core/functions/function_builders.h"
#include "core/functions/numeric_eval.h"
#include "core/functions/testing/exact_values.h"
#include "core/geometry/coordinate_steps.h"

namespace kelvra::core::coordinate_expressions_test {
namespace {

using namespace kelvra::core::testing;
namespace gv = geometry_value;
namespace ct = construct;

GeometryObject object(std::string id, Constructor constructor) { return {id, id, std::move(constructor)}; }
GeometryObject free_point(std::string id, FunctionExpr x, FunctionExpr y) {
  return object(std::move(id), ct::FreePoint{std::move(x), std::move(y)});
}

// f(x) = x² with the whole line for both domains, so f(3) = 9 and no input is excluded.
FunctionSpec square_function() {
  return FunctionSpec{"functionSpec", "f", "x", fx_ipow(fx_sym("x"), 2), domain_whole_line(), domain_whole_line()};
}

// The state one walk leaves behind. Reusing it carries over both the stored values and the steps
// already charged.
struct Walk {
  GeometrySymbolicValues memo;
  ComputationBudget budget = start_computation_budget();
};

MathOutcome<GeometryValue> walk(const std::vector<GeometryObject>& objects, std::string_view id,
                                const GeometryDeclaredFunctions& functions = {}) {
  Walk run;
  return geometry_symbolic_value(id, objects, functions, run.memo, run.budget, 0);
}

// An expression whose guard fails comes back as an error here, which is how a test tells undefined
// from a value.
MathOutcome<FunctionExpr> value_at(const FunctionExpr& expression, const FunctionBindings& bindings = {}) {
  ComputationBudget budget = start_computation_budget();
  return functions_evaluate_exact(expression, bindings, budget);
}

TEST(GeometrySymbolicValue, KeepsSymbolsAndBuildsUnevaluatedTrees) {
  const std::vector<GeometryObject> objects = {
      free_point("A", fx_sym("a"), fx_num(0)),
      free_point("B", fx_num(0), fx_num(2)),
      object("M", ct::Midpoint{"A", "B"}),
      object("same", ct::Line{"B", "B"}),
      object("negative", ct::Circle{"A", fx_num(-1)}),
      object("curve", ct::FunctionCurve{"f"}),
      object("P", ct::PointOnFunction{"f", fx_sym("t")}),
  };
  const GeometryDeclaredFunctions functions{{"f", square_function()}};

  const auto free = walk(objects, "A", functions);
  ASSERT_TRUE(free.has_value()) << free.error();
  EXPECT_EQ(std::get<gv::Point>(*free).point.x, fx_sym("a"));

  // (a + 0)·1/2 folds to a·1/2, and nothing further.
  const auto midpoint = walk(objects, "M", functions);
  ASSERT_TRUE(midpoint.has_value()) << midpoint.error();
  EXPECT_EQ(exact_shape(std::get<gv::Point>(*midpoint).point.x), "(a * 1/2)");

  // Equal points give a zero direction, not an error.
  const auto same = walk(objects, "same", functions);
  ASSERT_TRUE(same.has_value()) << same.error();
  EXPECT_EQ(value_at(std::get<gv::Line>(*same).direction.x), fx_num(0));

  // A negative radius is guarded, not refused.
  const auto negative = walk(objects, "negative", functions);
  ASSERT_TRUE(negative.has_value()) << negative.error();
  EXPECT_EQ(std::get<gv::Circle>(*negative).radius, geometry_nonnegative_guard(fx_num(-1)));
  // The walk accepted the radius -1, and the guard fails only now, on evaluation.
  EXPECT_FALSE(value_at(std::get<gv::Circle>(*negative).radius).has_value());

  // x is t + 0·f(t), so it is defined only where f is; y is f(t). The curve
  // in the construction does not stop the walk to another object.
  const auto on_graph = walk(objects, "P", functions);
  ASSERT_TRUE(on_graph.has_value()) << on_graph.error();
  // The expected tree comes from the same function the step calls, so these checks fix where f(t)
  // is placed; the evaluation f(3) = 9 below checks its content.
  const FunctionExpr applied = functions_apply_declared(square_function(), fx_sym("t"));
  EXPECT_EQ(std::get<gv::Point>(*on_graph).point.x, fx_add(fx_sym("t"), fx_mul(fx_num(0), applied)));
  EXPECT_EQ(std::get<gv::Point>(*on_graph).point.y, applied);
  EXPECT_EQ(value_at(std::get<gv::Point>(*on_graph).point.y, {{"t", fx_num(3)}}), fx_num(9));
}

TEST(GeometrySymbolicValue, TheIssuesCoordinatesEvaluateExactly) {
  // The upper intersection of y = x with the circle of radius r about the
  // origin, and its reflection in the y axis and dilation by -2.
  const std::vector<GeometryObject> objects = {
      free_point("A", fx_num(0), fx_num(0)),
      free_point("B", fx_num(1), fx_num(1)),
      free_point("C", fx_num(0), fx_num(1)),
      object("c", ct::Circle{"A", fx_sym("r")}),
      object("l", ct::Line{"A", "B"}),
      object("axis", ct::Line{"A", "C"}),
      object("X", ct::Intersection{"l", "c", "upper"}),
      object("mirrored", ct::Reflection{"X", "axis"}),
      object("stretched", ct::Dilation{"X", "A", fx_num(-2)}),
      object("foot", ct::Projection{"X", "axis"}),
  };
  // With r = 2, y = x meets x² + y² = 4 where 2x² = 4, so the upper point is (√2, √2).
  const FunctionBindings radius_two{{"r", fx_num(2)}};
  const auto upper = walk(objects, "X");
  ASSERT_TRUE(upper.has_value()) << upper.error();
  // A failed evaluation turns into the symbol ?, which makes the comparison fail with a readable
  // text instead of reading a missing value.
  EXPECT_EQ(exact_shape(value_at(std::get<gv::Point>(*upper).point.x, radius_two).value_or(fx_sym("?"))), "sqrt(2)");
  EXPECT_EQ(exact_shape(value_at(std::get<gv::Point>(*upper).point.y, radius_two).value_or(fx_sym("?"))), "sqrt(2)");

  // The exact arithmetic does not collect like terms (2√2 − √2 stays a sum),
  // so the images are checked by the numbers their exact values stand for.
  const double root_two = std::sqrt(2.0);
  // From (√2, √2): the reflection in the y axis flips the sign of x, the dilation about the origin
  // multiplies by -2, and the projection onto the y axis sets x to 0.
  const struct {
    const char* id;
    double x;
    double y;
  } cases[] = {
      {"mirrored", -root_two, root_two},
      {"stretched", -2 * root_two, -2 * root_two},
      {"foot", 0, root_two},
  };
  for (const auto& [id, x, y] : cases) {
    const auto value = walk(objects, id);
    ASSERT_TRUE(value.has_value()) << id << ": " << value.error();
    const auto& point = std::get<gv::Point>(*value).point;
    const auto exact_x = value_at(point.x, radius_two);
    const auto exact_y = value_at(point.y, radius_two);
    ASSERT_TRUE(exact_x.has_value() && exact_y.has_value()) << id;
    std::uint64_t visits = 0;
    // NAN is never near anything, so a failed evaluation fails the check; 1e-12 leaves room for
    // rounding in double arithmetic.
    EXPECT_NEAR(functions_evaluate_numeric(*exact_x, {}, visits).value_or(NAN), x, 1e-12) << id;
    EXPECT_NEAR(functions_evaluate_numeric(*exact_y, {}, visits).value_or(NAN), y, 1e-12) << id;
  }
}

TEST(GeometrySymbolicValue, RefusalsInLookupOrder) {
  // In "parallel" and "perpendicular" the line field holds a point and the point field a circle,
  // so both inputs are wrong and the message shows which was looked up first: the point for
  // parallel, the line for perpendicular.
  const std::vector<GeometryObject> objects = {
      free_point("P", fx_num(0), fx_num(0)),
      free_point("Q", fx_num(1), fx_num(0)),
      object("c", ct::Circle{"P", fx_num(1)}),
      object("l", ct::Line{"P", "Q"}),
      object("curve", ct::FunctionCurve{"f"}),
      object("parallel", ct::Parallel{"P", "c"}),
      object("perpendicular", ct::Perpendicular{"P", "c"}),
      object("on a point", ct::PointOnCircle{"P", fx_num(0)}),
      object("by a point", ct::Translation{"Q", "P"}),
      object("on the curve", ct::Intersection{"curve", "l", ""}),
      object("dangling", ct::Midpoint{"P", "nowhere"}),
      object("undeclared", ct::PointOnFunction{"g", fx_num(0)}),
      object("between", ct::Intersection{"c", "c", "middle"}),
      object("deep", ct::FreePoint{fx_num(0),
                                   [] {
                                     // Seventy negations around one symbol make 71 nodes, far
                                     // below 1,024, so it is the depth limit on expressions that
                                     // refuses this coordinate.
                                     FunctionExpr deep = fx_sym("a");
                                     for (int level = 0; level < 70; ++level) deep = fx_neg(deep);
                                     return deep;
                                   }()}),
  };
  // "on the curve" fails while its dependency "curve" is computed, before any intersection is
  // tried. "dangling" and "absent" give the same error, one for a missing dependency and one for
  // the id asked for itself.
  const struct {
    const char* id;
    MathError error;
  } cases[] = {
      {"parallel", math_error_with_code("geometry_type", "Choose a point for this input.")},
      {"perpendicular", math_error_with_code("geometry_type", "Choose a line for this input.")},
      {"on a point", math_error_with_code("geometry_type", "Choose a circle.")},
      {"by a point", math_error_with_code("geometry_type", "Choose a vector.")},
      {"curve", math_error_with_code("geometry_type", "Choose a point for this coordinate.")},
      {"on the curve", math_error_with_code("geometry_type", "Choose a point for this coordinate.")},
      {"dangling", math_error_with_code("missing_dependency", "The defining object is unavailable.")},
      {"absent", math_error_with_code("missing_dependency", "The defining object is unavailable.")},
      {"undeclared", math_error_with_code("missing_dependency", "The captured function is unavailable.")},
      {"between", math_error_with_code("invalid_branch", "Choose left or right of the directed line between centres.")},
      {"deep", math_error_with_code("expression_limit", "The expression exceeds its node or depth limit.")},
  };
  for (const auto& [id, error] : cases) {
    // Each row gets a new memo, so no row depends on what an earlier one stored. Dependencies that
    // succeeded, such as P, may remain in it; only the failed id must be absent.
    Walk run;
    const auto value = geometry_symbolic_value(id, objects, {{"f", square_function()}}, run.memo, run.budget, 0);
    ASSERT_FALSE(value.has_value()) << id;
    EXPECT_EQ(value.error(), error) << id;
    EXPECT_FALSE(run.memo.contains(id)) << id << ": a failure is never remembered";
  }
}

// Objects 0 … count − 1, each built from the next: circles about points and
// points on circles in turn, down to a free point.
std::vector<GeometryObject> chain(int count) {
  std::vector<GeometryObject> objects;
  for (int index = 0; index < count; ++index) {
    const std::string id = std::to_string(index);
    const std::string next = std::to_string(index + 1);
    if (index == count - 1) {
      objects.push_back(free_point(id, fx_num(0), fx_num(0)));
    } else if ((count - 1 - index) % 2 == 1) {
      // count - 1 - index is the distance from the free point at the end. An odd distance gives a
      // circle, whose centre must be a point, and an even one a point on the circle after it:
      // chain(3) is point on circle, circle, free point.
      objects.push_back(object(id, ct::Circle{next, fx_num(1)}));
    } else {
      objects.push_back(object(id, ct::PointOnCircle{next, fx_num(0)}));
    }
  }
  return objects;
}

TEST(GeometrySymbolicValue, DependencyDepthLimit) {
  // The free point of 65 objects is reached at depth 64, the last one allowed; with 66 it lies at
  // depth 65 and the walk ends there.
  const auto deepest = walk(chain(65), "0");
  EXPECT_TRUE(deepest.has_value()) << deepest.error();
  const auto too_deep = walk(chain(66), "0");
  ASSERT_FALSE(too_deep.has_value());
  EXPECT_EQ(too_deep.error(), math_error_with_code("computation_limit", "The coordinate dependency is too deep."));
}

TEST(GeometrySymbolicValue, CoordinateNodeLimit) {
  // Each midpoint of a point with itself doubles its coordinates' nodes and
  // adds three: 1, 5, 13, …, 1,021 after eight, 2,045 after nine.
  const auto halvings = [](int count) {
    // Naming the previous point twice also asks for it twice, but the second time is a memo hit:
    // eight levels take 17 calls instead of 511.
    std::vector<GeometryObject> objects = {free_point("0", fx_sym("a"), fx_sym("b"))};
    for (int index = 1; index <= count; ++index) {
      const std::string previous = std::to_string(index - 1);
      objects.push_back(object(std::to_string(index), ct::Midpoint{previous, previous}));
    }
    return objects;
  };
  EXPECT_TRUE(walk(halvings(8), "8").has_value());
  const auto over = walk(halvings(9), "9");
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().code, "expression_limit");
}

TEST(GeometrySymbolicValue, MemoAnswersAgainAndStillCharges) {
  const std::vector<GeometryObject> objects = {
      free_point("A", fx_sym("a"), fx_num(0)),
      free_point("B", fx_num(0), fx_num(2)),
      object("M", ct::Midpoint{"A", "B"}),
  };
  Walk run;
  const auto first = geometry_symbolic_value("M", objects, {}, run.memo, run.budget, 0);
  ASSERT_TRUE(first.has_value()) << first.error();
  // One step each for M, A and B, and all three values are stored.
  EXPECT_EQ(run.budget.steps, 3u);
  EXPECT_EQ(run.memo.size(), 3u);
  const auto again = geometry_symbolic_value("M", objects, {}, run.memo, run.budget, 0);
  EXPECT_EQ(again, first);
  // The repeat is a single call answered by the memo, so it adds one step and not three.
  EXPECT_EQ(run.budget.steps, 4u);

  // The budget is checked before the memo, so canceling wins even over a value already stored.
  run.budget.cancel_flag->store(true);
  const auto canceled = geometry_symbolic_value("M", objects, {}, run.memo, run.budget, 0);
  ASSERT_FALSE(canceled.has_value());
  EXPECT_EQ(canceled.error().code, "canceled");
}

}  // namespace
}  // namespace kelvra::core::coordinate_expressions_test

/*
 * Evaluates small constructions and compares the outcome, mostly rendered as text, with an
 * expected string, so that values and failures are checked alike. A table runs one constructor per
 * row against a fixed set of base objects, with nothing carried over between rows. The other tests
 * call the evaluator directly with a memo and budget of their own, since they check what a run
 * leaves behind: which ids are remembered, how many steps were charged, how deep a chain may go
 * and what a canceled budget yields.
 */
#include "core/geometry/evaluation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/functions/testing/numeric_domains.h"
#include "core/geometry/testing/geometry_values.h"

namespace kelvra::core::evaluation_test {
namespace {

using namespace kelvra::core::testing;
namespace cs = construct;

GeometryObject object(std::string id, Constructor constructor) {
  // The label is built before the id is moved into the object; built afterwards, it would read a
  // moved-from string.
  std::string label = "Object " + id;
  return GeometryObject{std::move(id), std::move(label), std::move(constructor)};
}
// Coordinates are expressions, not numbers, so a test can put a symbol such as t in one and have
// the point's own step fail on it.
GeometryObject free_point(std::string id, FunctionExpr x, FunctionExpr y) {
  return object(std::move(id), cs::FreePoint{std::move(x), std::move(y)});
}

// x ↦ x² on [0, 3].
GeometryDeclaredFunctions square_function() {
  // The map key is the id a constructor names, so f is found and g is not. The closed domain
  // decides two table rows: 2 lies in [0, 3] and gives (2, 4), while 5 is refused although 5²
  // could be computed.
  return {{"f", FunctionSpec{.kind = "functionSpec",
                             .name = "f",
                             .argument = "x",
                             .body = fx_ipow(fx_sym("x"), 2),
                             .domain = fx_closed_domain(0, 3),
                             .codomain = fx_all_reals()}}};
}

// A(0, 0), B(4, 0), C(0, 2), D(3, 5) and Same(0, 0), the circle k about A of
// radius 2, the circle Zero about B of radius 0, the line AB, the segment AC,
// the segment ASame whose ends coincide and the vector v from A to C.
std::vector<GeometryObject> base_objects() {
  // Zero and ASame are degenerate yet evaluate to values; a failure arises only in an object that
  // needs what they lack, such as a direction from ASame.
  return {free_point("A", fx_num(0), fx_num(0)),      free_point("B", fx_num(4), fx_num(0)),
          free_point("C", fx_num(0), fx_num(2)),      free_point("D", fx_num(3), fx_num(5)),
          free_point("Same", fx_num(0), fx_num(0)),   object("k", cs::Circle{"A", fx_num(2)}),
          object("Zero", cs::Circle{"B", fx_num(0)}), object("AB", cs::Line{"A", "B"}),
          object("AC", cs::Segment{"A", "C"}),        object("ASame", cs::Segment{"A", "Same"}),
          object("v", cs::Vector{"A", "C"})};
}

// Adds the constructor under test as X, an id no base object uses, and evaluates it from depth 0
// with s bound to 5 and t unbound. Objects, memo and budget are new in each call, so no row can be
// answered from an earlier one.
std::string evaluate_in_base(const Constructor& constructor) {
  std::vector<GeometryObject> objects = base_objects();
  objects.push_back(object("X", constructor));
  GeometryMemo memo;
  ComputationBudget budget = start_computation_budget();
  return outcome_shape(
      geometry_evaluate_with_memo("X", objects, {{"s", fx_num(5)}}, square_function(), memo, budget, 0));
}

TEST(GeometryEvaluate, EveryConstructorKind) {
  // Kept as an exact quotient, so a quarter turn takes (2, 0) on k to exactly (0, 2) and the
  // string comparison needs no tolerance.
  const FunctionExpr half_pi = fx_div(fx_pi(), fx_num(2));
  // Some rows pin down less obvious results. A projection treats a segment as its whole line: D(3,
  // 5) onto AC gives (0, 5) though AC ends at (0, 2). AB meets k at (-2, 0) and (2, 0), and
  // "upper" selects the latter. Dilating k by -2 about B puts the centre at 4 + (-2)(0 - 4) = 12
  // and multiplies the radius by |-2|, giving 4. On a circle of radius 0 the angle has no effect,
  // so an unbound one is accepted.
  const struct {
    const char* name;
    Constructor constructor;
    const char* expected;
  } cases[] = {
      {"free point", cs::FreePoint{fx_frac("1", "2"), fx_num(-3)}, "point (1/2, -3)"},
      {"free point on a bound symbol", cs::FreePoint{fx_add(fx_sym("s"), fx_num(1)), fx_num(0)}, "point (6, 0)"},
      {"free point on an unbound symbol", cs::FreePoint{fx_sym("t"), fx_num(0)},
       "missing_input: Supply a value for t."},
      {"vector", cs::Vector{"A", "B"}, "vector (0, 0) to (4, 0)"},
      {"midpoint", cs::Midpoint{"B", "C"}, "point (2, 1)"},
      {"midpoint of a circle", cs::Midpoint{"k", "C"}, "geometry_type: Choose a point for this input."},
      {"line", cs::Line{"A", "B"}, "line (0, 0) along (4, 0)"},
      {"line through equal points", cs::Line{"A", "Same"},
       "undefined_geometry: Coincident points do not define a line."},
      {"segment between equal points", cs::Segment{"A", "Same"}, "segment (0, 0) to (0, 0)"},
      {"circle", cs::Circle{"A", fx_frac("1", "2")}, "circle (0, 0) radius 1/2"},
      {"circle of radius 0", cs::Circle{"B", fx_num(0)}, "degenerate circle (4, 0) radius 0"},
      {"circle of radius -1", cs::Circle{"A", fx_num(-1)}, "invalid_radius: A circle's radius must be nonnegative."},
      {"point on a circle", cs::PointOnCircle{"k", half_pi}, "point (0, 2)"},
      {"radius 0 with an unbound angle", cs::PointOnCircle{"Zero", fx_sym("t")}, "point (4, 0)"},
      {"point on a point", cs::PointOnCircle{"A", half_pi}, "geometry_type: Choose a circle."},
      {"point on a function", cs::PointOnFunction{"f", fx_num(2)}, "point (2, 4)"},
      {"point outside the declared domain", cs::PointOnFunction{"f", fx_num(5)},
       "outside_domain: This input is outside the declared domain."},
      {"point on an undeclared function", cs::PointOnFunction{"g", fx_num(2)},
       "missing_dependency: The defining function is unavailable."},
      {"function curve", cs::FunctionCurve{"f"}, "curve of f"},
      {"parallel", cs::Parallel{"AB", "C"}, "line (0, 2) along (4, 0)"},
      {"parallel to a segment whose ends coincide", cs::Parallel{"ASame", "C"},
       "undefined_geometry: Coincident points do not define a line."},
      {"parallel to a point", cs::Parallel{"A", "C"}, "geometry_type: Choose a line for this input."},
      {"perpendicular", cs::Perpendicular{"AB", "C"}, "line (0, 2) along (0, 4)"},
      {"projection onto a line", cs::Projection{"D", "AB"}, "point (3, 0)"},
      {"projection onto a segment", cs::Projection{"D", "AC"}, "point (0, 5)"},
      {"intersection", cs::Intersection{"AB", "k", "upper"}, "point (2, 0)"},
      {"intersection with a segment", cs::Intersection{"AC", "k", "upper"},
       "intersection_unavailable: Exact intersections currently require two lines, a line and a circle, or two "
       "circles."},
      {"translation", cs::Translation{"C", "v"}, "point (0, 4)"},
      {"translation by a point", cs::Translation{"C", "A"}, "geometry_type: Choose a vector."},
      {"rotation", cs::Rotation{"B", "A", half_pi}, "point (0, 4)"},
      {"reflection", cs::Reflection{"C", "AB"}, "point (0, -2)"},
      {"dilation of a circle by -2", cs::Dilation{"k", "B", fx_num(-2)}, "circle (12, 0) radius 4"},
      {"an id not in the construction", cs::Midpoint{"A", "Nowhere"},
       "missing_dependency: The defining object Nowhere is unavailable."},
  };
  // A mismatch does not end the loop, so the remaining rows still run; the name tells which one
  // failed.
  for (const auto& c : cases) EXPECT_EQ(evaluate_in_base(c.constructor), c.expected) << c.name;
}

// B is the midpoint of A and C, D of A and B, E of B and D: B is needed twice
// by E, yet its own step runs once.
TEST(GeometryEvaluate, SharedObjectIsEvaluatedOnce) {
  // With A(0, 0) and C(4, 8), B is (2, 4), D is (1, 2) and E is (3/2, 3).
  const std::vector<GeometryObject> objects = {
      free_point("A", fx_num(0), fx_num(0)), free_point("C", fx_num(4), fx_num(8)), object("B", cs::Midpoint{"A", "C"}),
      object("D", cs::Midpoint{"A", "B"}),   object("E", cs::Midpoint{"B", "D"}),
  };
  // The budget starts anew on each call, so the count returned belongs to that run alone, whereas
  // the memo is the caller's and carries results from one run to the next.
  const auto steps_of = [&](std::string_view id, GeometryMemo& memo) {
    ComputationBudget budget = start_computation_budget();
    const auto value = geometry_evaluate_with_memo(id, objects, {}, {}, memo, budget, 0);
    EXPECT_TRUE(value.has_value()) << id;
    return budget.steps;
  };
  GeometryMemo fresh;
  const std::uint64_t whole = steps_of("E", fresh);
  EXPECT_EQ(outcome_shape(fresh.at("E")), "point (3/2, 3)");
  EXPECT_EQ(fresh.size(), 5u);
  EXPECT_EQ(steps_of("E", fresh), 1u) << "a remembered answer still charges its call";

  // With B's run done first, E's run differs only by B's call, which the
  // second run answers from the memo.
  GeometryMemo shared;
  const std::uint64_t b_alone = steps_of("B", shared);
  const std::uint64_t e_after_b = steps_of("E", shared);
  // B's own work is charged in the first run only, but a call for B is charged in both, hence the
  // one extra step.
  EXPECT_EQ(whole + 1, b_alone + e_after_b);

  // What the memo holds is what dependants see.
  GeometryMemo planted = {{"B", GeometryValue{point_at(100, 100)}}};
  // The planted B is not the midpoint of A and C. Were it recomputed as (2, 4), D would come out
  // as (1, 2).
  steps_of("D", planted);
  EXPECT_EQ(outcome_shape(planted.at("D")), "point (50, 50)");
}

TEST(GeometryEvaluate, FailuresAreRememberedOnlyWhereTheyArise) {
  // The runs below pass no bindings, so t has no value and A's own step fails. Nowhere has no
  // object at all, hence no step under which a failure could be remembered.
  const std::vector<GeometryObject> objects = {
      free_point("A", fx_sym("t"), fx_num(0)),
      free_point("C", fx_num(1), fx_num(1)),
      object("B", cs::Midpoint{"A", "C"}),
      object("Lost", cs::Midpoint{"C", "Nowhere"}),
  };
  GeometryMemo memo;
  ComputationBudget budget = start_computation_budget();
  EXPECT_EQ(outcome_shape(geometry_evaluate_with_memo("B", objects, {}, {}, memo, budget, 0)),
            "missing_input: Supply a value for t.");
  EXPECT_EQ(outcome_shape(geometry_evaluate_with_memo("Lost", objects, {}, {}, memo, budget, 0)),
            "missing_dependency: The defining object Nowhere is unavailable.");
  EXPECT_EQ(outcome_shape(memo.at("A")), "missing_input: Supply a value for t.");
  EXPECT_FALSE(memo.contains("B"));
  EXPECT_FALSE(memo.contains("Lost"));
  EXPECT_FALSE(memo.contains("Nowhere"));
}

TEST(GeometryEvaluate, DependencyDepthStopsPastSixtyFour) {
  // P0 free, each next point the midpoint of the one before and itself:
  // P64 reaches P0 at depth 64, P65 at depth 65.
  std::vector<GeometryObject> chain = {free_point("P0", fx_num(2), fx_num(2))};
  // Both ends are the previous point, so each level adds one to the depth while the coordinates
  // stay at (2, 2).
  for (int level = 1; level <= 65; ++level) {
    const std::string previous = "P" + std::to_string(level - 1);
    chain.push_back(object("P" + std::to_string(level), cs::Midpoint{previous, previous}));
  }
  GeometryMemo deep;
  ComputationBudget budget = start_computation_budget();
  EXPECT_EQ(outcome_shape(geometry_evaluate_with_memo("P64", chain, {}, {}, deep, budget, 0)), "point (2, 2)");
  // A separate memo is essential: with the one already filled, P64 would be answered at depth 1
  // and the walk would never reach depth 65.
  GeometryMemo deeper;
  EXPECT_EQ(outcome_shape(geometry_evaluate_with_memo("P65", chain, {}, {}, deeper, budget, 0)),
            "computation_limit: The construction exceeds its dependency depth.");
}

TEST(GeometryEvaluate, SpentBudgetIsTheResult) {
  const std::vector<GeometryObject> objects = {free_point("A", fx_num(0), fx_num(0))};
  GeometryMemo memo;
  ComputationBudget budget = start_computation_budget();
  // The flag is raised before the evaluation starts, so the run ends before A gets a value.
  budget.cancel_flag->store(true);
  const auto value = geometry_evaluate_with_memo("A", objects, {}, {}, memo, budget, 0);
  // This check has to be fatal, because reading error() from an outcome that holds a value is
  // undefined.
  ASSERT_FALSE(value.has_value());
  EXPECT_EQ(value.error().code, "canceled");
  // Cancellation belongs to the run and not to A, so it must not be remembered as A's result.
  EXPECT_TRUE(memo.empty());
}

}  // namespace
}  // namespace kelvra::core::evaluation_test

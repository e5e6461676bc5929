/*
 * Tests validation and the full check on small constructions built by the helpers below. Outcomes
 * are compared as text, a failure as its code and message and a value as its shape, so one table
 * can mix successes and failures. Most tests walk a table of cases, and the budgets are made fresh
 * so that steps spent in one case cannot affect the next.
 */
#include "core/geometry/construction_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/geometry/testing/geometry_values.h"

namespace kelvra::core::construction_check_test {
namespace {

using namespace kelvra::core::testing;
namespace cs = construct;

GeometryObject object(std::string id, std::string label, Constructor constructor) {
  return GeometryObject{std::move(id), std::move(label), std::move(constructor)};
}
GeometryObject free_point(std::string id, std::int64_t x, std::int64_t y) {
  // The label is built while id still holds its text, because the next line moves id away. The id
  // "A" gives the label "Point A".
  std::string label = "Point " + id;
  return object(std::move(id), std::move(label), cs::FreePoint{fx_num(x), fx_num(y)});
}
// Gives the ids P0, P1 and so on, all at the origin. Points that coincide are fine here, because
// validation looks at ids, labels and expressions but never at positions.
std::vector<GeometryObject> free_points(std::size_t count) {
  std::vector<GeometryObject> objects;
  for (std::size_t index = 0; index < count; ++index) objects.push_back(free_point("P" + std::to_string(index), 0, 0));
  return objects;
}

// Gives "valid" or the failure as "code: message", so a case pins both the code and the exact
// wording.
std::string validation(const std::vector<GeometryObject>& objects) {
  ComputationBudget budget = start_computation_budget();
  const auto outcome = validate_geometry_construction(objects, budget);
  return outcome ? "valid" : outcome.error().code + ": " + outcome.error().message;
}

// "é" is two bytes, so 80 of them are 160 bytes but 80 characters.
std::string repeated(std::string_view piece, std::size_t count) {
  std::string text;
  for (std::size_t index = 0; index < count; ++index) text += piece;
  return text;
}

// A sum of `leaves` ones: 2·leaves − 1 nodes, depth about log2(leaves).
FunctionExpr balanced_sum(std::size_t leaves) {
  // Needs at least one leaf, since zero would split into zero and zero without end. Three leaves
  // split into one and two, which makes three ones and two additions, five nodes in all.
  if (leaves == 1) return fx_num(1);
  return fx_add(balanced_sum(leaves / 2), balanced_sum(leaves - leaves / 2));
}

// Sets the largest accepted size beside the first refused one for objects, id bytes, label
// characters and nodes. A balanced sum has an odd number of nodes, so 128 is reached by negating
// the sum of 64 ones, 127 + 1, while 65 ones give 129 directly.
TEST(ValidateGeometryConstruction, Limits) {
  const std::string identities =
      "invalid_geometry: Use unique object identities and nonempty labels up to 80 characters.";
  // Changes only the first of two points; the second keeps its valid id P1 and its label, so a
  // refusal can come only from the values passed in.
  const auto with_first = [](std::string id, std::string label) {
    std::vector<GeometryObject> objects = free_points(2);
    objects[0].id = std::move(id);
    objects[0].label = std::move(label);
    return objects;
  };
  std::vector<GeometryObject> too_many = free_points(65);
  too_many[0].id.clear();  // the count is tested before anything else
  std::vector<GeometryObject> repeated_id = free_points(2);
  // The label and the constructor differ from those of the first object, so the shared id alone
  // causes the refusal. The circle also names P0 as its centre, but the repeated id is refused
  // before any cycle search.
  repeated_id[1] = object("P0", "Another", cs::Circle{"P0", fx_num(1)});
  // Balanced sums, shallow enough that only the node count can refuse them.
  const auto with_y = [](FunctionExpr y) {
    // The x coordinate stays a single number, so the outcome depends on the y expression alone.
    std::vector<GeometryObject> objects = free_points(1);
    objects[0].constructor = cs::FreePoint{fx_num(0), std::move(y)};
    return objects;
  };

  const struct {
    const char* name;
    std::vector<GeometryObject> objects;
    std::string expected;
  } cases[] = {
      {"64 objects", free_points(64), "valid"},
      {"65 objects", too_many, "geometry_limit: A construction admits at most 64 objects."},
      {"id of 128 bytes", with_first(repeated("i", 128), "Label"), "valid"},
      {"id of 129 bytes", with_first(repeated("i", 129), "Label"), identities},
      {"empty id", with_first("", "Label"), identities},
      {"label of 80 two-byte characters", with_first("A", repeated("é", 80)), "valid"},
      {"label of 81 two-byte characters", with_first("A", repeated("é", 81)), identities},
      {"empty label", with_first("A", ""), identities},
      {"repeated id", repeated_id, identities},
      {"expression of 128 nodes", with_y(fx_neg(balanced_sum(64))), "valid"},
      {"expression of 129 nodes", with_y(balanced_sum(65)),
       "expression_limit: The expression exceeds its node or depth limit."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(validation(c.objects), c.expected) << c.name;
  }
}

// In the two-object cycle, A leads to B and B leads straight back to A, so C, the second reference
// of both, is never visited and does not appear in the message. In the last case C is searched
// first as a starting object, so B and later A find it already finished, and reaching it several
// times is not taken for a cycle.
TEST(ValidateGeometryConstruction, DefinitionCycles) {
  const struct {
    const char* name;
    std::vector<GeometryObject> objects;
    std::string expected;
  } cases[] = {
      {"an object built on itself",
       {object("A", "Point A", cs::Midpoint{"A", "A"})},
       "definition_cycle: Construction cycle: A → Point A."},
      {"two objects built on each other",
       {object("A", "Point A", cs::Midpoint{"B", "C"}), object("B", "Point B", cs::Midpoint{"A", "C"}),
        free_point("C", 0, 0)},
       "definition_cycle: Construction cycle: A → B → Point A."},
      // Ids are joined as they are, whatever they spell.
      {"short ids inside the message's words",
       {object("D", "Dependency", cs::Vector{"e", "e"}), object("e", "End", cs::Vector{"D", "D"})},
       "definition_cycle: Construction cycle: D → e → Dependency."},
      {"an id naming no object is left to evaluation", {object("A", "Point A", cs::Midpoint{"Z", "Z"})}, "valid"},
      {"a shared dependency is no cycle",
       {free_point("C", 0, 0), object("B", "Point B", cs::Midpoint{"C", "C"}),
        object("A", "Point A", cs::Midpoint{"B", "C"})},
       "valid"},
  };
  for (const auto& c : cases) EXPECT_EQ(validation(c.objects), c.expected) << c.name;
}

TEST(GeometryCheckConstruction, ReportsEveryObjectWithItsStatus) {
  // The midpoint "on T" fails only because T does, so it carries T's own missing input. The
  // circles m and k have centres (6, 0) and (0, 0) and radius 5, and meet at (3, 4) and (3, -4)
  // because 9 + 16 = 25. Facing from the centre of m towards that of k, (3, 4) lies on the right.
  // Z is the id of no object, which passes validation and shows up only in the report of "lost".
  const std::vector<GeometryObject> objects = {
      free_point("A", 0, 0),
      free_point("B", 6, 0),
      object("T", "Point T", cs::FreePoint{fx_sym("t"), fx_num(0)}),
      object("dot", "Dot", cs::Circle{"A", fx_num(0)}),
      object("k", "Circle k", cs::Circle{"A", fx_num(5)}),
      object("m", "Circle m", cs::Circle{"B", fx_num(5)}),
      object("bad", "Bad circle", cs::Circle{"A", fx_num(-2)}),
      object("flat", "Flat line", cs::Line{"A", "A"}),
      object("on T", "Midpoint", cs::Midpoint{"T", "B"}),
      object("same", "Same circle", cs::Intersection{"k", "k", "left"}),
      object("apart", "Apart", cs::Intersection{"k", "dot", "left"}),
      object("meet", "Meeting", cs::Intersection{"m", "k", "right"}),
      object("lost", "Lost", cs::Midpoint{"A", "Z"}),
  };
  ComputationBudget budget = start_computation_budget();
  // No bindings are given, which leaves t without a value and makes T and "on T" report a missing
  // input.
  const auto reports = geometry_check_construction(objects, {}, {}, budget);
  ASSERT_TRUE(reports.has_value()) << reports.error();
  ASSERT_EQ(reports->size(), objects.size());
  // Rows are paired with objects by index, so an object added or moved above needs its row at the
  // same place here.
  const struct {
    const char* status;
    const char* shape;
  } expected[] = {
      {"defined", "point (0, 0)"},
      {"defined", "point (6, 0)"},
      {"missingInput", "missing_input: Supply a value for t."},
      {"degenerate", "degenerate circle (0, 0) radius 0"},
      {"defined", "circle (0, 0) radius 5"},
      {"defined", "circle (6, 0) radius 5"},
      {"invalid", "invalid_radius: A circle's radius must be nonnegative."},
      {"undefined", "undefined_geometry: Coincident points do not define a line."},
      {"missingInput", "missing_input: Supply a value for t."},
      {"coincident", "coincidentSet"},
      {"absent", "emptySet"},
      {"defined", "point (3, 4)"},
      {"unavailable", "missing_dependency: The defining object Z is unavailable."},
  };
  for (std::size_t index = 0; index < objects.size(); ++index) {
    const GeometryObjectReport& report = (*reports)[index];
    EXPECT_EQ(report.id, objects[index].id);
    EXPECT_EQ(report.label, objects[index].label);
    EXPECT_EQ(report.status, expected[index].status) << report.id;
    // Brings a value or a diagnostic to one text form. A report with neither gives "neither",
    // which matches no row and so fails.
    const std::string shape = report.value        ? geometry_shape(*report.value)
                              : report.diagnostic ? report.diagnostic->code + ": " + report.diagnostic->message
                                                  : "neither";
    EXPECT_EQ(shape, expected[index].shape) << report.id;
    // The two flags must differ, so exactly one is set. The shape alone would not show a
    // diagnostic left beside a value, since the value is read first.
    EXPECT_NE(report.value.has_value(), report.diagnostic.has_value()) << report.id;
  }
  // Index 11 is "meet". Its dependencies follow the order in its constructor, m before k, although
  // k comes earlier in the construction.
  EXPECT_EQ((*reports)[11].dependencies, (std::vector<std::string>{"m", "k"}));
  EXPECT_TRUE((*reports)[0].dependencies.empty());
}

// A(0, 0), B on a parameter, the circle of radius 2 about A, the line AB and
// their upper intersection, as a student builds it.
TEST(GeometryCheckConstruction, UpperIntersectionOfLineAndCircleStaysExact) {
  const std::vector<GeometryObject> objects = {
      free_point("A", 0, 0),
      object("B", "Point B", cs::FreePoint{fx_num(1), fx_sym("b")}),
      object("c", "Circle c", cs::Circle{"A", fx_num(2)}),
      object("l", "Line l", cs::Line{"A", "B"}),
      object("P", "Point P", cs::Intersection{"c", "l", "upper"}),
  };
  // With b = 1 the line is y = x, and x² + y² = 4 gives x = ±sqrt(2), of which the upper point has
  // both coordinates positive. With b = 0 the line is the x axis and meets the circle at (2, 0)
  // and (-2, 0), equally high, so the case pins which one is chosen.
  const struct {
    std::int64_t b;
    const char* expected;
  } cases[] = {
      {1, "point (sqrt(2), sqrt(2))"},
      {0, "point (2, 0)"},
  };
  for (const auto& c : cases) {
    ComputationBudget budget = start_computation_budget();
    // The binding gives a value to the symbol b in the y coordinate of B; the object B and the
    // symbol b are separate names.
    const auto reports = geometry_check_construction(objects, {{"b", fx_num(c.b)}}, {}, budget);
    ASSERT_TRUE(reports.has_value()) << reports.error();
    // P must stay the last object, as back() is taken to be its report. The value is asserted
    // before the next line reads it.
    ASSERT_TRUE(reports->back().value.has_value()) << c.b;
    EXPECT_EQ(geometry_shape(*reports->back().value), c.expected) << c.b;
  }
}

TEST(GeometryCheckConstruction, StopsOnValidationAndOnTheComputationsOwnLimits) {
  std::vector<GeometryObject> cyclic = {object("A", "Point A", cs::Midpoint{"A", "A"})};
  ComputationBudget budget = start_computation_budget();
  const auto refused = geometry_check_construction(cyclic, {}, {}, budget);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().code, "definition_cycle");

  // A budget that runs out while evaluating fails the whole check rather
  // than reporting the object "unavailable".
  std::vector<GeometryObject> chain = free_points(1);
  // Adds M1 to M63 to the point P0, which makes 64 objects, the most that validation accepts. Each
  // midpoint names its predecessor twice, so the last one depends on the whole chain.
  for (int index = 1; index < 64; ++index) {
    const std::string previous = chain.back().id;
    chain.push_back(object("M" + std::to_string(index), "Midpoint", cs::Midpoint{previous, previous}));
  }
  ComputationBudget validating = start_computation_budget();
  // This first run measures how many steps validating the chain takes, and also shows that the
  // chain itself is valid.
  ASSERT_TRUE(validate_geometry_construction(chain, validating).has_value());
  ComputationBudget spent = start_computation_budget();
  // The second budget starts almost used up: validation takes the same steps again and leaves 10,
  // too few to evaluate 64 objects. The failure therefore comes from evaluation and not from
  // validation.
  spent.steps = kBudgetStepLimit - validating.steps - 10;
  const auto stopped = geometry_check_construction(chain, {}, {}, spent);
  ASSERT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error().code, "computation_limit");
}

}  // namespace
}  // namespace kelvra::core::construction_check_test

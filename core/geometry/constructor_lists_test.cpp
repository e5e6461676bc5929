/*
 * Pins down the two readers and the rewriter of constructor_lists.h with tables of constructors.
 * The first test turns the borrowed ids and expression pointers of each kind into owned strings
 * and compares them, order included. The second rewrites a copy of each row and compares the whole
 * constructor, so a field changed by mistake fails as surely as one left unchanged.
 */
#include "core/geometry/constructor_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/functions/testing/exact_values.h"

namespace kelvra::core::constructor_lists_test {
namespace {

using namespace kelvra::core::testing;
namespace cs = construct;

// The returned views borrow from the constructor, so the ids are copied into strings that can
// outlive it and compare directly with the expected lists.
std::vector<std::string> dependency_ids(const Constructor& constructor) {
  std::vector<std::string> ids;
  for (std::string_view id : geometry_object_dependency_ids(constructor)) ids.emplace_back(id);
  return ids;
}

// Expressions are compared by their exact_shape text, so fx_num(3) is expected as "3"; the
// pointers are read while the constructor is still alive.
std::vector<std::string> expression_shapes(const Constructor& constructor) {
  std::vector<std::string> shapes;
  for (const FunctionExpr* expression : geometry_constructor_expressions(constructor)) {
    shapes.push_back(exact_shape(*expression));
  }
  return shapes;
}

using Ids = std::vector<std::string>;

// Every kind with distinct field values, so that a field read in the wrong
// place or order shows.
TEST(GeometryConstructorLists, DependenciesAndExpressionsOfEveryKind) {
  // An empty list is a claim too: pointOnFunction holds "f" yet expects no dependency, because a
  // function id is not an object reference.
  const struct {
    const char* name;
    Constructor constructor;
    Ids dependencies;
    Ids expressions;
  } cases[] = {
      {"freePoint", cs::FreePoint{fx_num(1), fx_num(2)}, {}, {"1", "2"}},
      {"vector", cs::Vector{"p", "q"}, {"p", "q"}, {}},
      {"midpoint", cs::Midpoint{"p", "q"}, {"p", "q"}, {}},
      {"line", cs::Line{"p", "q"}, {"p", "q"}, {}},
      {"segment", cs::Segment{"p", "q"}, {"p", "q"}, {}},
      {"circle", cs::Circle{"c", fx_num(3)}, {"c"}, {"3"}},
      {"pointOnCircle", cs::PointOnCircle{"k", fx_num(4)}, {"k"}, {"4"}},
      {"pointOnFunction", cs::PointOnFunction{"f", fx_num(5)}, {}, {"5"}},
      {"functionCurve", cs::FunctionCurve{"f"}, {}, {}},
      {"parallel", cs::Parallel{"l", "p"}, {"l", "p"}, {}},
      {"perpendicular", cs::Perpendicular{"l", "p"}, {"l", "p"}, {}},
      {"projection: the line first", cs::Projection{"p", "l"}, {"l", "p"}, {}},
      {"intersection", cs::Intersection{"a", "b", "upper"}, {"a", "b"}, {}},
      {"translation", cs::Translation{"o", "w"}, {"o", "w"}, {}},
      {"rotation", cs::Rotation{"o", "c", fx_num(6)}, {"o", "c"}, {"6"}},
      {"reflection", cs::Reflection{"o", "l"}, {"o", "l"}, {}},
      {"dilation", cs::Dilation{"o", "c", fx_num(7)}, {"o", "c"}, {"7"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(dependency_ids(c.constructor), c.dependencies) << c.name;
    EXPECT_EQ(expression_shapes(c.constructor), c.expressions) << c.name;
  }
}

TEST(GeometryRewriteConstructor, RenamesReferencesAndSubstitutesExpressions) {
  // The "upper" entry matches the branch text of an intersection row below, which proves that the
  // branch is skipped rather than merely absent from the map.
  const GeometryRenames renames = {{"p", "p2"}, {"f", "f2"}, {"upper", "renamed"}};
  const FunctionBindings substitutions = {{"a", fx_num(9)}};
  const struct {
    const char* name;
    Constructor constructor;
    Constructor rewritten;
  } cases[] = {
      {"free point: only substituted", cs::FreePoint{fx_sym("a"), fx_sym("b")}, cs::FreePoint{fx_num(9), fx_sym("b")}},
      {"unlisted ids stay", cs::Midpoint{"p", "q"}, cs::Midpoint{"p2", "q"}},
      {"projection", cs::Projection{"p", "l"}, cs::Projection{"p2", "l"}},
      {"function id of a point on a function", cs::PointOnFunction{"f", fx_sym("a")},
       cs::PointOnFunction{"f2", fx_num(9)}},
      {"function id of a curve", cs::FunctionCurve{"f"}, cs::FunctionCurve{"f2"}},
      {"branch text is never renamed", cs::Intersection{"p", "p", "upper"}, cs::Intersection{"p2", "p2", "upper"}},
      {"both at once", cs::Dilation{"p", "c", fx_add(fx_sym("a"), fx_num(1))},
       cs::Dilation{"p2", "c", fx_add(fx_num(9), fx_num(1))}},
  };
  for (const auto& c : cases) {
    // The rewrite works in place and the table is const, so each row is rewritten as a copy.
    Constructor constructor = c.constructor;
    geometry_rewrite_constructor(constructor, renames, substitutions);
    EXPECT_EQ(constructor, c.rewritten) << c.name;
  }

  // With an empty rename map "p" and "c" stay, while the angle still turns from a into 9.
  Constructor kept = cs::Rotation{"p", "c", fx_sym("a")};
  geometry_rewrite_constructor(kept, {}, substitutions);
  EXPECT_EQ(kept, (Constructor{cs::Rotation{"p", "c", fx_num(9)}})) << "no renames, still substituted";
}

}  // namespace
}  // namespace kelvra::core::constructor_lists_test

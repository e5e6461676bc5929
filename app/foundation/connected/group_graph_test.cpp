/*
 * Tests the cycle check alone on plain name maps, then the whole report on groups put together
 * with ConnectedGroupBuilder. One coherent group is compared through its JSON form: edges, missing
 * bindings and symbol roles. The refusals run from a table whose expected answer is a single
 * "code: message" string made by error_of. The last test builds groups of a chosen edge count to
 * stand on both sides of kGroupGraphEdgeLimit. Builders are local to a test or a table case, so no
 * state is carried between them.
 */
#include "app/foundation/connected/group_graph.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/connected_groups.h"
#include "core/expr.h"
#include "core/json/codec_value.h"

namespace kelvra::app::group_graph_test {
namespace {

using testing::ConnectedGroupBuilder;

// A success becomes the word "report", so a table case that unexpectedly passes fails as a plain
// text mismatch instead of reading an error that is not there.
std::string error_of(const Result<ConnectedGroupGraph>& report) {
  return report ? "report" : report.error().code + ": " + report.error().message;
}

// In the second case the visit goes a, b, c and back to b: the message names the whole path, so a
// appears although it lies outside the loop. In the last case z is used but has no key, which ends
// the visit without an error.
TEST(DefinitionCycleCheck, VisitsFromEveryKeyInOrderAndNamesThePath) {
  struct Case {
    DefinitionMap definitions;
    const char* answer;
  };
  const Case cases[] = {
      {{{"a", {"b"}}, {"b", {"c"}}, {"c", {"a"}}}, "Circular definitions: a → b → c."},
      {{{"a", {"b"}}, {"b", {"c"}}, {"c", {"b"}}}, "Circular definitions: a → b → c."},
      {{{"x", {"x"}}}, "Circular definitions: x."},
      {{{"a", {"b"}}, {"b", {}}, {"c", {"b"}}}, ""},
      {{{"a", {"z"}}}, ""},
  };
  for (const Case& test : cases) {
    // Both live outside the loop over keys because the visits of one check share them. In the
    // fourth case b is already in done when the visit from c reaches it.
    std::vector<std::string> path;
    std::set<std::string, std::less<>> done;
    std::string answer;
    for (const auto& [name, uses] : test.definitions) {
      auto visited = check_definition_cycle(name, test.definitions, path, done);
      if (!visited) {
        EXPECT_EQ(visited.error().code, "definition_cycle");
        answer = visited.error().message;
        // The failed visit leaves its names in path, so a further visit could not start from an
        // empty one.
        break;
      }
      EXPECT_TRUE(path.empty());
    }
    EXPECT_EQ(answer, test.answer);
  }
}

// Bindings of q and f hold. The one for p points at a member that defines q, the one for r at an
// item that is no member, and g is called with no binding at all. These gaps are reported, so the
// build must still succeed.
TEST(ConnectedGroupGraph, ReportsEdgesMissingBindingsAndRoles) {
  ConnectedGroupBuilder builder;
  builder.member("a", "x + p + g(x)")
      .member("b", "q := 2")
      .member("c", "f(t) = t + 1")
      .member("d", "t + f(x) + r + q")
      .bind("p", "b")     // b defines q, not p
      .bind("r", "gone")  // no member
      .bind("f", "c")
      .bind("q", "b")
      .given("x", 3);
  auto read = build_connected_group_graph(builder.workspace, builder.group());
  ASSERT_TRUE(read) << error_of(read);
  nlohmann::json report = core::write_json_value(*read);
  const nlohmann::json item_a = {{"itemId", "a"}, {"versionId", "a@1"}};
  const nlohmann::json item_d = {{"itemId", "d"}, {"versionId", "d@1"}};
  // An edge follows the binding whether or not it holds: a lists b because of p, and d lists gone
  // because of r. Members that take nothing from others keep an empty list.
  EXPECT_EQ(
      report["edges"],
      (nlohmann::json{
          {"a", {"b"}}, {"b", nlohmann::json::array()}, {"c", nlohmann::json::array()}, {"d", {"b", "c", "gone"}}}));
  // g has no providerItemId because no binding names it. The t in d is also unbound, yet it is
  // absent here: an uncovered scalar is not missing, an uncovered call is.
  EXPECT_EQ(report["missing"],
            (nlohmann::json{{{"item", item_a}, {"symbolId", "S:g"}},
                            {{"item", item_a}, {"providerItemId", "b"}, {"symbolId", "S:p"}},
                            {{"item", item_d}, {"providerItemId", "gone"}, {"symbolId", "S:r"}}}));
  // The argument t of f is its own symbol: t stays a scalar elsewhere.
  EXPECT_EQ(report["symbols"], (nlohmann::json{{"S:f", "function"},
                                               {"S:g", "function"},
                                               {"S:p", "scalar"},
                                               {"S:q", "scalar"},
                                               {"S:r", "scalar"},
                                               {"S:t", "scalar"},
                                               {"S:x", "scalar"}}));
}

TEST(ConnectedGroupGraph, RefusesIncoherentGroupsInTheStudentsWords) {
  struct Case {
    const char* name;
    std::function<void(ConnectedGroupBuilder&)> build;
    const char* answer;
  };
  // In the last case the cycle of item ids is a → ab. Swapping ids for symbols as raw text would
  // turn ab into pb, so the ids must be replaced whole.
  const Case cases[] = {
      {"function used as a value", [](ConnectedGroupBuilder& g) { g.member("a", "f(t) = 2t").member("b", "f + 1"); },
       "symbol_role_conflict: f is used as both a scalar and a function."},
      {"one item, two roles", [](ConnectedGroupBuilder& g) { g.member("a", "h(x) + h"); },
       "symbol_role_conflict: h is used as both a scalar and a function."},
      {"defined twice", [](ConnectedGroupBuilder& g) { g.member("a", "a := 1").member("b", "a := 2"); },
       "duplicate_definition: Choose one definition for a."},
      {"given on a defined symbol",
       [](ConnectedGroupBuilder& g) { g.member("a", "a := 1").member("b", "a + 1").given("a", 2); },
       "conflicting_binding: A symbol cannot have both a given value and a definition or function role."},
      {"given on a called symbol", [](ConnectedGroupBuilder& g) { g.member("a", "g(2)").given("g", 2); },
       "conflicting_binding: A symbol cannot have both a given value and a definition or function role."},
      {"given without a symbol",
       [](ConnectedGroupBuilder& g) {
         // Pushed straight into the context because the entry has to lack its symbolId.
         g.member("a", "x").context().given_values.push_back({{"value", 1}});
       },
       "invalid_request: Missing symbolId."},
      {"no context", [](ConnectedGroupBuilder& g) { g.member("a", "x").context().id = "other"; },
       "invalid_request: The group context is unavailable."},
      {"member without meaning", [](ConnectedGroupBuilder& g) { g.add(g.member_item("a", "x")); },
       "invalid_request: Interpret this item before connecting it."},
      {"p and q define each other",
       [](ConnectedGroupBuilder& g) {
         // The bindings make a1 and b1 depend on each other; the message shows the symbols they
         // define, not the item ids.
         g.member("a1", "p := q + 1").member("b1", "q := p").bind("q", "b1").bind("p", "a1");
       },
       "definition_cycle: Circular definitions: p → q."},
      {"a start outside the cycle heads the path",
       [](ConnectedGroupBuilder& g) {
         // a0 sorts before a1, so the visit starts there. It defines no symbol and therefore
         // appears under its item id.
         g.member("a1", "p := q + 1").member("b1", "q := p").member("a0", "p + 2").bind("q", "b1").bind("p", "a1");
       },
       "definition_cycle: Circular definitions: a0 → p → q."},
      {"one id inside another",
       [](ConnectedGroupBuilder& g) { g.member("a", "p := q").member("ab", "q := p").bind("q", "ab").bind("p", "a"); },
       "definition_cycle: Circular definitions: p → q."},
  };
  for (const Case& test : cases) {
    ConnectedGroupBuilder builder;
    test.build(builder);
    EXPECT_EQ(error_of(build_connected_group_graph(builder.workspace, builder.group())), test.answer) << test.name;
  }
}

// One member adding `count` letters, each bound to a provider of its own
// outside the group: one edge each.
ConnectedGroupBuilder group_with_edges(std::size_t count) {
  ConnectedGroupBuilder builder;
  core::expr::Add sum;
  for (std::size_t index = 0; index < count; ++index) {
    const std::string letter = "s" + std::to_string(index);
    sum.terms.push_back(core::make_symbol(builder.symbol(letter)));
    builder.bind(letter, "provider-" + std::to_string(index));
  }
  // The sum is stored as a ready meaning and the text is just a label. member_item alone gives an
  // item without a meaning, so it must be set before the item is added.
  Item item = builder.member_item("a", "a long sum");
  item.meaning = write_connected_item_meaning(core::item::Expression{core::Expr(std::move(sum))});
  builder.add(std::move(item));
  return builder;
}

// 1,600 edges pass and 1,601 are refused. The providers are not members, which shows that bindings
// that do not hold count toward the limit too.
TEST(ConnectedGroupGraph, AllowsAtMostSixteenHundredEdges) {
  ConnectedGroupBuilder at_limit = group_with_edges(kGroupGraphEdgeLimit);
  auto report = build_connected_group_graph(at_limit.workspace, at_limit.group());
  ASSERT_TRUE(report) << error_of(report);
  EXPECT_EQ(report->edges["a"].size(), kGroupGraphEdgeLimit);
  ConnectedGroupBuilder over = group_with_edges(kGroupGraphEdgeLimit + 1);
  EXPECT_EQ(error_of(build_connected_group_graph(over.workspace, over.group())),
            "graph_limit: The dependency graph exceeds 1,600 edges.");
}

}  // namespace
}  // namespace kelvra::app::group_graph_test

/*
 * Resolves members of small built groups and compares the rewritten meaning, as LaTeX, along with
 * what the resolution recorded on the way. A test fills a ConnectedGroupBuilder with members,
 * bindings and given values, starts a Resolving over it and then looks at the closure, conditions,
 * call arguments or budget left in its state. Expected formulas are read by the same reader and
 * printed by the same writer as the results, so the comparison does not hang on how LaTeX is
 * spelled. Refusals are compared as one text of code and message.
 */
#include "app/foundation/connected/resolution.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/connected_groups.h"
#include "core/json/codec_value.h"
#include "core/meaning.h"
#include "core/parser/item_reader.h"
#include "core/value_json/expr_json.h"

namespace kelvra::app::resolution_test {
namespace {

using testing::ConnectedGroupBuilder;

// One resolution of a member of the builder's group.
struct Resolving {
  // The resolution borrows the builder's records, so the builder must outlive this object and is
  // declared first in the tests.
  explicit Resolving(ConnectedGroupBuilder& builder)
      : budget(core::start_computation_budget()),
        resolution(builder.workspace, builder.group(), builder.context(), budget) {}

  Result<core::Meaning> member(const std::string& item_id) {
    return resolve_connected_member(resolution, ConnectedGroupBuilder::ref(item_id));
  }

  // Declared before the resolution, which keeps a reference to it; the budget is therefore started
  // before it is handed over. The tests read the charged nodes from here.
  core::ComputationBudget budget;
  ConnectedResolution resolution;
};

// A result and a refusal both become text, so one comparison covers either, and an unexpected
// refusal shows its code and message in the failure.
std::string latex_of(const Result<core::Meaning>& meaning) {
  return meaning ? core::scalar_item_latex(*meaning) : meaning.error().code + ": " + meaning.error().message;
}

// The LaTeX of `text` as the group would read it.
std::string expected_latex(std::string_view text) {
  auto meaning = core::read_scalar_definition(text, "S", "m:bound", false);
  EXPECT_TRUE(meaning) << text;
  return meaning ? core::scalar_item_latex(*meaning) : "";
}

// The expected JSON is spelled out by hand with a single origin, the shape a resolution records.
// Member versions follow the builder's pattern: item m has the version m@1.
nlohmann::json condition(const core::Expr& expression, const std::string& item_id, std::vector<std::size_t> path) {
  return {{"expression", core::wire_write_expr_value(expression)},
          {"origins", {{{"item", {{"itemId", item_id}, {"versionId", item_id + "@1"}}}, {"nodePath", path}}}},
          {"relation", "nonzero"}};
}
nlohmann::json condition(std::string_view symbol, const std::string& item_id, std::vector<std::size_t> path) {
  return condition(core::make_symbol(std::string(symbol)), item_id, std::move(path));
}

// The conditions a resolution recorded, each as it is written.
std::vector<core::JsonBox> written(const std::vector<DefinednessCondition>& conditions) {
  // Conditions are compared in their written form, which covers expression, origins and relation
  // together.
  std::vector<core::JsonBox> boxes;
  for (const DefinednessCondition& one : conditions) boxes.push_back(core::write_json_value(one));
  return boxes;
}

// The tree of an expression as the group reads it.
core::Expr expression_of(std::string_view text) {
  // The text has to read as a plain expression. A relation or a definition fails the check, and
  // taking an Expression out of it would then throw.
  auto meaning = core::read_scalar_definition(text, "S", "m:bound", false);
  EXPECT_TRUE(meaning && std::holds_alternative<core::item::Expression>(*meaning)) << text;
  return meaning ? std::get<core::item::Expression>(*meaning).value : core::Expr();
}

// One member uses every kind of replacement at once: a is given as 1/2, b as 3 in the form with a
// kind, p leads through 2q to 2(1/z), f(y) becomes 1/y, and x has neither a given value nor a
// binding and stays.
TEST(ConnectedResolution, PutsInGivenValuesDefinitionsAndFunctionBodies) {
  ConnectedGroupBuilder builder;
  builder.member("m", "a + b + p + f(y) + x = 1/x")
      .member("p", "p := 2q")
      .member("q", "q := 1/z")
      .member("f", "f(t) = 1/t")
      .bind("p", "p")
      .bind("q", "q")
      .bind("f", "f")
      .given("a", 1, 2)
      .given("b", nlohmann::json{{"kind", "rational"}, {"value", ConnectedGroupBuilder::rational_value(3)}});
  Resolving run(builder);
  auto resolved = run.member("m");
  EXPECT_EQ(latex_of(resolved), expected_latex("1/2 + 3 + 2(1/z) + 1/y + x = 1/x"));
  EXPECT_EQ(run.resolution.used_givens, (std::set<std::string, std::less<>>{"S:a", "S:b"}));
  // Members stand in the order they were first read: q comes before f because it is reached while
  // p is being resolved.
  EXPECT_EQ(run.resolution.closure,
            (std::vector<ItemRef>{ConnectedGroupBuilder::ref("m"), ConnectedGroupBuilder::ref("p"),
                                  ConnectedGroupBuilder::ref("q"), ConnectedGroupBuilder::ref("f")}));
  // Each condition comes from the member holding its node; the function's
  // speaks of the argument put in.
  EXPECT_EQ(written(run.resolution.conditions),
            (std::vector<core::JsonBox>{condition("S:z", "q", {0, 1}), condition("S:y", "f", {0, 1}),
                                         condition("S:x", "m", {1, 1})}));
  // The one call is f(y), so its argument y is the one entry.
  EXPECT_EQ(run.resolution.call_arguments, (std::vector<core::Expr>{core::make_symbol("S:y")}));
  EXPECT_TRUE(run.resolution.definition_stack.empty());
}

// Conditions are checked alone here, in members without bindings or given values, so the paths
// come straight from the text.
TEST(ConnectedResolution, RecordsConditionsAtTheirNodePaths) {
  struct Case {
    const char* text;
    std::vector<core::JsonBox> conditions;
  };
  // In the last case the inner path {0, 1, 1, 1} reads: the expression, its denominator, the
  // second term of that sum, the denominator of that term. A power with a positive exponent, as in
  // x^2, needs no condition.
  const Case cases[] = {
      {"1/x = 2", {condition("S:x", "m", {0, 1})}},
      {"x^-2", {condition("S:x", "m", {0})}},
      {"x^2 + y", {}},
      // A child's condition comes before its parent's.
      {"1/(x + 1/y)", {condition("S:y", "m", {0, 1, 1, 1}), condition(expression_of("x + 1/y"), "m", {0, 1})}},
  };
  for (const Case& test : cases) {
    ConnectedGroupBuilder builder;
    builder.member("m", test.text);
    Resolving run(builder);
    ASSERT_TRUE(run.member("m")) << test.text;
    EXPECT_EQ(written(run.resolution.conditions), test.conditions) << test.text;
  }
}

// The symbol a has both a given value, 7, and a bound definition, 5. The closure without the
// member a shows that the definition was not even read.
TEST(ConnectedResolution, AGivenValueWinsAndAFreeSymbolStays) {
  ConnectedGroupBuilder builder;
  builder.member("m", "a + x").member("a", "a := 5").bind("a", "a").given("a", 7);
  Resolving run(builder);
  EXPECT_EQ(latex_of(run.member("m")), expected_latex("7 + x"));
  EXPECT_EQ(run.resolution.closure, (std::vector<ItemRef>{ConnectedGroupBuilder::ref("m")}));
  EXPECT_TRUE(run.resolution.conditions.empty());
}

TEST(ConnectedResolution, ADefinitionUsedTwiceIsResolvedOnceAndChargedTwice) {
  ConnectedGroupBuilder builder;
  builder.member("m", "p + p").member("p", "p := 1/x").bind("p", "p");
  Resolving run(builder);
  ASSERT_TRUE(run.member("m"));
  // One condition for two uses: it is recorded while 1/x is resolved, and the second use copies
  // the stored value without walking the definition again.
  EXPECT_EQ(run.resolution.conditions.size(), 1u);
  // The sum, then each use: its symbol and the three nodes of 1/x.
  EXPECT_EQ(run.budget.definition_nodes, 1u + 4u + 4u);
}

// A chain d1 := d2, ..., d(n-1) := dn, dn := 1 used by "d1 + 0"; names of
// several letters, which only a built meaning holds.
ConnectedGroupBuilder nested_definitions(int depth) {
  ConnectedGroupBuilder builder;
  const auto name = [&](int level) { return builder.symbol("d" + std::to_string(level)); };
  // The sum makes the member an expression around d1, so the chain starts one level below the top
  // and the member itself takes no place on the stack.
  builder.member("m", core::Meaning(core::item::Expression{
                          core::Expr(core::expr::Add{{core::make_symbol(name(1)), core::make_integer(0)}})}));
  for (int level = 1; level <= depth; ++level) {
    const std::string item_id = "d" + std::to_string(level);
    // The last level holds the number 1, which ends the chain; every earlier level refers to the
    // next one.
    core::Expr value = level == depth ? core::make_integer(1) : core::make_symbol(name(level + 1));
    builder.member(item_id, core::Meaning(core::item::ScalarDefinition{name(level), std::move(value)}))
        .bind(item_id, item_id);
  }
  return builder;
}

TEST(ConnectedResolution, DefinitionsNestAtMostAHundredDeep) {
  ConnectedGroupBuilder hundred = nested_definitions(100);
  Resolving deep(hundred);
  EXPECT_EQ(latex_of(deep.member("m")), expected_latex("1 + 0"));
  // The hundred definitions and the member m itself.
  EXPECT_EQ(deep.resolution.closure.size(), 101u);
  // There is no cycle in this chain: the 101st name finds the stack full and gets the same
  // refusal. The chain charges little more than one node per level, so the depth stops it and not
  // the budget.
  ConnectedGroupBuilder too_deep = nested_definitions(101);
  Resolving deeper(too_deep);
  EXPECT_EQ(latex_of(deeper.member("m")), "definition_cycle: The selected definitions contain a cycle.");
}

// Each case builds its own group and gives the exact refusal expected of its member m.
TEST(ConnectedResolution, RefusesWhatCannotBeResolved) {
  struct Case {
    const char* name;
    std::function<void(ConnectedGroupBuilder&)> build;
    const char* answer;
  };
  // Fifty uses of q. Each is charged for its symbol and for all nodes of the sum q stands for,
  // whether resolved or copied, so a wide and shallow group runs over the budget.
  const std::string long_sum = [] {
    std::string text = "q";
    for (int count = 1; count < 50; ++count) text += " + q";
    return text;
  }();
  const Case cases[] = {
      {"given of another kind",
       [](ConnectedGroupBuilder& g) {
         // The kind is looked at before the number is read, so a real value is refused as
         // unavailable for this procedure and not as invalid data.
         g.member("m", "a + 1").given("a", nlohmann::json{{"kind", "real"}, {"value", "1.41"}});
       },
       "profile_unavailable: This algebra procedure requires rational given values. The exact real value remains "
       "saved."},
      {"given that is no rational", [](ConnectedGroupBuilder& g) { g.member("m", "a + 1").given("a", "3"); },
       "invalid_data: The notebook command or stored record is invalid."},
      {"unbound call", [](ConnectedGroupBuilder& g) { g.member("m", "g(2)"); },
       "missing_definition: Choose a definition for g."},
      {"provider removed", [](ConnectedGroupBuilder& g) { g.member("m", "g(2)").bind("g", "gone"); },
       "missing_dependency: The selected definition of g was removed."},
      {"provider defines a scalar",
       [](ConnectedGroupBuilder& g) { g.member("m", "g(2)").member("d", "g := 2").bind("g", "d"); },
       "missing_dependency: The selected provider no longer defines g."},
      {"definitions of each other",
       [](ConnectedGroupBuilder& g) {
         // Resolving a opens b, whose value is a again while a is still on the stack.
         g.member("m", "a").member("a", "a := b + 1").member("b", "b := a").bind("a", "a").bind("b", "b");
       },
       "definition_cycle: The selected definitions contain a cycle."},
      {"root", [](ConnectedGroupBuilder& g) { g.member("m", "\\sqrt{x} + 1"); },
       "invalid_request: Connected operations work on rational expressions."},
      {"interpretation failed",
       [](ConnectedGroupBuilder& g) {
         // The failure is set on the item by hand, so the expected text shows that the recorded
         // error itself comes back.
         Item item = g.member_item("m", "x +");
         item.interpretation_diagnostic = new_app_error("syntax_error", "The expression ends too early.");
         g.add(std::move(item));
       },
       "syntax_error: The expression ends too early."},
      {"expansion over the budget",
       [&](ConnectedGroupBuilder& g) {
         g.member("m", long_sum).member("q", "q := x + x + x + x + x + x + x + x + x + x").bind("q", "q");
       },
       "computation_limit: Definition expansion exceeds 1,024 nodes."},
  };
  // A new builder and resolution for each case, because a refused resolution keeps its open
  // definitions and its charges.
  for (const Case& test : cases) {
    ConnectedGroupBuilder builder;
    test.build(builder);
    Resolving run(builder);
    EXPECT_EQ(latex_of(run.member("m")), test.answer) << test.name;
  }
}

}  // namespace
}  // namespace kelvra::app::resolution_test

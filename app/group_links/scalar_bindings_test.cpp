/*
 * Checks the group and construction resolvers against small workspaces put together by
 * ConnectedGroupBuilder. Most tests go through bindings_of, which resolves the builder's group S
 * at version S@1 with a new budget, and compare either the bindings written as text or the
 * refusal's code and message. The construction tests add parameters with current values on top of
 * such a group. Tables carry a label per case, which is printed when that case fails.
 */
#include "app/group_links/scalar_bindings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/connected_groups.h"
#include "app/testing/function_bindings.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/read_values.h"

namespace kelvra::app {
namespace {

using core::testing::exact_shape;
using testing::ConnectedGroupBuilder;

// Each call starts its own budget, so no case is charged for the work of an earlier one.
Result<core::FunctionBindings> bindings_of(const ConnectedGroupBuilder& group) {
  core::ComputationBudget budget = core::start_computation_budget();
  return resolve_scalar_binding(group.workspace, ScopeRef{"S", "S@1"}, budget);
}

// A member defining `symbol` (an id or a bare name) as built in the test.
core::Meaning defines(std::string symbol, core::Expr value) {
  return core::item::ScalarDefinition{std::move(symbol), std::move(value)};
}

// Turns expression text into the JSON form a given value carries. It serves exact expressions as
// well, such as 1/(1-1) below, which holds no measured part.
nlohmann::json measured(std::string_view text) {
  return core::wire_write_function_expr_value(core::testing::fx_read(text));
}

// Each case lists its members in the order the passes visit them. For a := 1/z before z := 0, the
// first pass binds only z; in the second a would be 1/0, which has no value, so a stays unbound
// and the resolution still succeeds. In the cycle case neither definition can go first, so the
// first pass binds nothing and the loop ends.
TEST(ScalarBinding, GivenValuesAndDefinitionsSolveInDependencyOrder) {
  const struct {
    const char* label;
    ConnectedGroupBuilder group;
    const char* expected;
  } cases[] = {
      {"b = a + 1 before a = 2 binds a in the first pass and b in the second",
       std::move(ConnectedGroupBuilder().member("b", "b := a + 1").member("a", "a := 2")), "S:a=2 S:b=3"},
      {"a given value wins over a definition", std::move(ConnectedGroupBuilder().given("a", 2).member("a", "a := 5")),
       "S:a=2"},
      {"the earlier of two definitions of one symbol wins",
       std::move(ConnectedGroupBuilder().member("first", "a := 1").member("second", "a := 7")), "S:a=1"},
      {"a definition that never evaluates stays unbound",
       std::move(ConnectedGroupBuilder().member("a", "a := 1/z").member("z", "z := 0")), "S:z=0"},
      {"definitions in a cycle stay unbound",
       std::move(ConnectedGroupBuilder().member("a", "a := x + 1").member("x", "x := a - 1")), ""},
      {"a later given value of a symbol replaces an earlier one",
       std::move(ConnectedGroupBuilder().given("a", 1, 3).given("a", 2, 3)), "S:a=2/3"},
      {"a member that is no scalar definition is passed over",
       std::move(ConnectedGroupBuilder().member("e", "x + 1 = 3").member("a", "a := 2")), "S:a=2"},
  };
  for (const auto& c : cases) {
    auto bindings = bindings_of(c.group);
    // An ASSERT leaves the whole test, since a failed result has no bindings to read; the EXPECT
    // below lets the remaining cases run.
    ASSERT_TRUE(bindings) << c.label << ": " << bindings.error().message;
    EXPECT_EQ(testing::bindings_text(*bindings), c.expected) << c.label;
  }
}

TEST(ScalarBinding, MeasuredValuesStayUnevaluated) {
  ConnectedGroupBuilder group;
  group.given("m", measured("approx(1.5, 0.1)"));
  group.member("x", "x := m + 1");
  auto bindings = bindings_of(group);
  ASSERT_TRUE(bindings) << bindings.error().message;
  // The given value comes back as the very expression that was read, not as a number such as 1.5.
  EXPECT_EQ(bindings->at("S:m"), core::testing::fx_read("approx(1.5, 0.1)"));
  // The definition is the substituted expression, not a value.
  EXPECT_TRUE(core::functions_expr_is_approximate(bindings->at("S:x")));
  // No free symbol may remain, which shows that m was replaced inside x by its measured
  // expression.
  EXPECT_TRUE(core::functions_free_symbols(bindings->at("S:x")).empty());
}

// A bad given value fails the call, unlike a definition without a value, which is skipped. So
// 1/(1-1) as a given value is reported as undefined_expression. A null message in the table means
// that only the code is compared.
TEST(ScalarBinding, GivenValuesThatDoNotReadEndTheResolution) {
  const struct {
    const char* label;
    nlohmann::json entry;
    const char* code;
    const char* message;
  } cases[] = {
      {"a rational record with a kind is read as an expression",
       {{"symbolId", "S:a"}, {"value", {{"numerator", "1"}, {"denominator", "3"}, {"kind", "ratio"}}}},
       "invalid_data", "The notebook command or stored record is invalid."},
      {"no value", {{"symbolId", "S:a"}}, "invalid_data", "The notebook command or stored record is invalid."},
      {"null value", {{"symbolId", "S:a"}, {"value", nullptr}}, "invalid_data",
       "The notebook command or stored record is invalid."},
      {"no symbolId", {{"value", ConnectedGroupBuilder::rational_value(2)}}, "invalid_request", "Missing symbolId."},
      {"a symbolId that is no text", {{"symbolId", 3}, {"value", ConnectedGroupBuilder::rational_value(2)}},
       "invalid_request", "Missing symbolId."},
      {"an exact value that does not evaluate", {{"symbolId", "S:a"}, {"value", measured("1/(1-1)")}},
       "undefined_expression", nullptr},
  };
  for (const auto& c : cases) {
    ConnectedGroupBuilder group;
    // The raw entry goes straight into the context, which lets a case leave out a member or give
    // it the wrong type.
    group.context().given_values.push_back(c.entry);
    auto bindings = bindings_of(group);
    ASSERT_FALSE(bindings) << c.label;
    EXPECT_EQ(bindings.error().code, c.code) << c.label << ": " << bindings.error().message;
    if (c.message != nullptr) {
      EXPECT_EQ(bindings.error().message, c.message) << c.label;
    }
  }
}

// Covers three lookups in turn: the group's context, a recorded member and the group version
// itself. Each must refuse with its own message rather than return partial bindings.
TEST(ScalarBinding, TheGroupMustHaveItsContextAndMembers) {
  ConnectedGroupBuilder without_context;
  // The group still names its old context id, so the lookup finds no match.
  without_context.context().id = "another";
  EXPECT_EQ(bindings_of(without_context).error(), invalid_request_error("The group context is unavailable."));

  ConnectedGroupBuilder without_member;
  // The group lists a member for which the workspace holds no item. The refusal comes from the
  // first pass over the members, after the given values were bound.
  without_member.group().members.push_back(ItemRef{"gone", "gone@1"});
  EXPECT_EQ(bindings_of(without_member).error(), invalid_request_error("The recorded member is unavailable."));

  core::ComputationBudget budget = core::start_computation_budget();
  EXPECT_EQ(resolve_scalar_binding(ConnectedGroupBuilder().workspace, ScopeRef{"S", "S@2"}, budget).error(),
            invalid_request_error("This algebra group version is unavailable."));
}

// Declares one parameter for each key of the map, including keys whose value is nullopt, so a
// parameter without a current value can be tested. The scope is the builder's group S at S@1.
Construction construction_over_group(std::map<std::string, std::optional<core::FunctionExpr>> current_values) {
  Construction construction;
  construction.id = "c@1";
  construction.construction_id = "c";
  construction.notebook_id = "nb";
  construction.scope_ref = ScopeRef{"S", "S@1"};
  for (const auto& [id, value] : current_values) {
    construction.parameters.push_back(ConstructionParameter{id, std::string(core::symbol_display_name(id)), {}});
  }
  // Moved only after the loop, which still reads the keys.
  construction.current_values = std::move(current_values);
  return construction;
}

TEST(ConstructionInputs, CurrentValuesOverlayTheGroupAndNamesReachTheirSymbolIds) {
  ConnectedGroupBuilder group;
  group.symbols({"a", "b", "x"});
  group.given("x", 5);
  // Valued under its name only: its id gets the value too.
  group.member("named", defines("a", core::make_integer(2)));
  // Valued under both: the id keeps its own value.
  group.given("b", 7);
  // The bare name b and the id S:b are separate keys, so the given 7 does not block this
  // definition, and both values stay in the result.
  group.member("b-by-name", defines("b", core::make_integer(9)));
  const Construction construction = construction_over_group({
      {"S:x", core::testing::fx_num(6)},
      {"c:parameter:t", std::nullopt},
      {"c:parameter:u", core::testing::fx_num(1)},
  });

  core::ComputationBudget budget = core::start_computation_budget();
  auto inputs = resolve_construction_inputs(group.workspace, construction, budget);
  ASSERT_TRUE(inputs) << inputs.error().message;
  // S:x shows the current value 6 over the given 5. S:a takes its 2 from the name a, S:b keeps 7
  // although b is 9, and the parameter t is missing because its value is null.
  EXPECT_EQ(testing::bindings_text(*inputs), "S:a=2 S:b=7 S:x=6 a=2 b=9 c:parameter:u=1");
}

TEST(ConstructionInputs, GroupRefusalsPassThrough) {
  Construction construction = construction_over_group({});
  // Only the version is wrong, so the group lookup refuses before any parameter is read.
  construction.scope_ref.version_id = "S@9";
  core::ComputationBudget budget = core::start_computation_budget();
  EXPECT_EQ(resolve_construction_inputs(ConnectedGroupBuilder().workspace, construction, budget).error(),
            invalid_request_error("This algebra group version is unavailable."));
}

}  // namespace
}  // namespace kelvra::app

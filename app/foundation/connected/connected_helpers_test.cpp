/*
 * Checks the helpers on small inputs written as mathematical text, JSON references and plain
 * integers. Texts go through the real reader, and expected forms come from the same engine as the
 * actual ones, so the tests compare what the helpers add and not the engine's arithmetic. The
 * template walks are driven with integers and lambdas, which makes visible how far a walk went
 * before it stopped. Refusals are compared by message, code or whole error.
 */
#include "app/foundation/connected/connected_helpers.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/connected_groups.h"
#include "core/parser/item_reader.h"
#include "core/rational_forms/expr_rational_form.h"

namespace kelvra::app::connected_helpers_test {
namespace {

using testing::ConnectedGroupBuilder;

// Uses EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
// After a failed read the test goes on with a default Meaning.
core::Meaning meaning_of(std::string_view text) {
  auto meaning = core::read_scalar_definition(text, "S", "m:bound", false);
  EXPECT_TRUE(meaning) << text;
  return meaning ? *meaning : core::Meaning();
}

// Takes only text that reads as a bare expression; std::get throws for a relation or a definition.
// The budget is its own, so computing an expected form does not draw on the budget under test.
core::RationalForm form_of(std::string_view expression) {
  core::ComputationBudget budget = core::start_computation_budget();
  auto form = core::expr_to_rational_form(std::get<core::item::Expression>(meaning_of(expression)).value, budget);
  EXPECT_TRUE(form) << expression;
  return form ? *form : core::RationalForm();
}

// The version id is the item id followed by "@1", which the items in the workspace must match to
// be found.
nlohmann::json reference(const std::string& item_id) { return {{"itemId", item_id}, {"versionId", item_id + "@1"}}; }

TEST(GroupReviewLines, ComeFromItemsOutsideTheDocumentsGroups) {
  ConnectedGroupBuilder builder;
  builder.member("a", "x + 1");
  Item loose = builder.member_item("loose", "x = 2");
  // Scope L is not one of the document's groups, which is what lets this item have a review line.
  loose.scope_id = "L";
  loose.context_version_id = "S-context";
  loose.sources = {nlohmann::json{{"kind", "typed"}}};
  Item orphan = loose;
  orphan.item_id = "orphan";
  // Both ids change with the copy, so that a reference to the orphan names this item and not the
  // loose one.
  orphan.id = "orphan@1";
  // No context has this id, so the orphan's line must carry a null previousContext and still
  // succeed.
  orphan.context_version_id = "gone";
  // The items are copied in, so `loose` can still be read for the expected line.
  builder.workspace.items.push_back(loose);
  builder.workspace.items.push_back(orphan);

  auto lines = proposals_from_item_refs({reference("loose"), reference("orphan")}, builder.workspace);
  ASSERT_TRUE(lines) << lines.error().message;
  ASSERT_EQ(lines->size(), 2u);
  EXPECT_EQ((*lines)[0], (nlohmann::json{{"item", reference("loose")},
                                         {"previousContext", wire_write_context_value(builder.context())},
                                         {"replaceItem", reference("loose")},
                                         {"scopeId", "L"},
                                         {"sources", loose.sources},
                                         {"text", "x = 2"}}));
  EXPECT_TRUE((*lines)[1]["previousContext"].is_null());

  struct Case {
    std::vector<nlohmann::json> references;
    const char* answer;
  };
  // In the first case the loose item alone would pass, but the grouped item after it refuses the
  // whole list. The second shows the lookup's own message coming through unchanged.
  const Case refused[] = {
      {{reference("loose"), reference("a")}, "This item already belongs to a group. Edit it inside that group."},
      {{reference("absent")}, "This item version is absent from the selected document."},
  };
  for (const Case& test : refused) {
    auto refusal = proposals_from_item_refs(test.references, builder.workspace);
    ASSERT_FALSE(refusal);
    EXPECT_EQ(refusal.error().message, test.answer);
  }
}

// The three members cover a relation, a bare expression and a definition: x = 2 becomes x - 2, x^2
// - 1 stays as it is, and p := 3x gives 3x.
TEST(ConnectedForms, MembersAndAssumptionsBecomeExactForms) {
  core::ComputationBudget budget = core::start_computation_budget();
  auto members =
      connected_member_rational_forms({meaning_of("x = 2"), meaning_of("x^2 - 1"), meaning_of("p := 3x")}, budget, {});
  ASSERT_TRUE(members) << members.error().message;
  EXPECT_EQ(*members, (std::vector<core::RationalForm>{form_of("x - 2"), form_of("x^2 - 1"), form_of("3x")}));

  auto assumptions = connected_assumption_forms({meaning_of("x > 0"), meaning_of("x \\ne 1")}, budget);
  ASSERT_TRUE(assumptions) << assumptions.error().message;
  ASSERT_EQ(assumptions->size(), 2u);
  EXPECT_EQ((*assumptions)[0].op, "gt");
  EXPECT_EQ((*assumptions)[1].op, "ne");
  EXPECT_EQ((*assumptions)[1].form, form_of("x - 1"));
  // The first assumption is valid, yet the bare x after it makes the whole list fail.
  auto bare = connected_assumption_forms({meaning_of("x > 0"), meaning_of("x")}, budget);
  ASSERT_FALSE(bare);
  EXPECT_EQ(bare.error(), invalid_request_error("Assumptions must be relations."));
}

TEST(ConnectedForms, GivenConditionsAreAddedUpToThirtyTwo) {
  std::vector<core::Polynomial> conditions;
  // The numerators of x - 1 to x - 33 are all different, so none can be taken for a repeat of
  // another and the count is exact.
  for (int shift = 1; shift <= 33; ++shift) conditions.push_back(form_of("x - " + std::to_string(shift)).numerator);
  core::ComputationBudget budget = core::start_computation_budget();
  const std::vector<core::Polynomial> allowed(conditions.begin(), conditions.begin() + 32);
  auto form = build_connected_item_form(meaning_of("y + 1"), budget, allowed);
  ASSERT_TRUE(form) << form.error().message;
  // y + 1 brings no condition of its own, so the form holds just the 32 given ones, in the order
  // given.
  EXPECT_EQ(form->conditions, allowed);
  // All 33 go through the list version, which shows that the engine's code also survives the extra
  // layer.
  auto over = connected_member_rational_forms({meaning_of("y + 1")}, budget, conditions);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().code, "computation_limit");
}

TEST(ConnectedHelpers, OrderRelationsAreTheFourOrderCodes) {
  struct Case {
    std::vector<const char*> first;
    std::vector<const char*> second;
    bool answer;
  };
  // In turn: equalities, ≠ and a bare expression do not count; an order relation in the second
  // list is found; one in the first is enough with the second empty; two empty lists answer false.
  const Case cases[] = {
      {{"x = 1", "x \\ne 2", "x + 1"}, {"y = 3"}, false},
      {{"x = 1"}, {"y < 3"}, true},
      {{"x \\ge 1"}, {}, true},
      {{}, {}, false},
  };
  for (const Case& test : cases) {
    std::vector<core::Meaning> first, second;
    for (const char* text : test.first) first.push_back(meaning_of(text));
    for (const char* text : test.second) second.push_back(meaning_of(text));
    // The failure label checks for an empty first list, as in the last case, before reading its
    // first text.
    EXPECT_EQ(has_order_relation(first, second), test.answer) << (test.first.empty() ? "" : test.first[0]);
  }
}

TEST(ConnectedHelpers, BranchReferencesFollowTheMapOrRefuse) {
  const std::vector<ItemRef> old_references = {{"a", "a@1"}, {"b", "b@3"}};
  // The new references stand in another order than the old ones and name a2 twice, so the result
  // shows that the old order is kept and that a2@1 wins over a2@2.
  const std::vector<ItemRef> new_references = {{"b2", "b2@1"}, {"a2", "a2@1"}, {"a2", "a2@2"}};
  const BranchItemMap branch = {{"a", "a2"}, {"b", "b2"}};
  auto resolved = branch_resolve_system_refs(old_references, branch, new_references);
  ASSERT_TRUE(resolved);
  EXPECT_EQ(*resolved, (std::vector<ItemRef>{{"a2", "a2@1"}, {"b2", "b2@1"}}));

  struct Case {
    BranchItemMap branch;
    std::vector<ItemRef> new_references;
  };
  const Case gaps[] = {
      {{{"a", "a2"}}, new_references},  // b is not in the map
      {branch, {{"a2", "a2@1"}}},       // nothing was made for b
  };
  // Each gap goes through both functions, which must refuse alike and differ only in the message.
  for (const Case& gap : gaps) {
    auto system = branch_resolve_system_refs(old_references, gap.branch, gap.new_references);
    ASSERT_FALSE(system);
    EXPECT_EQ(system.error(), invalid_request_error("Review the incomplete system before branching."));
    auto assumption = branch_resolve_assumption_refs(old_references, gap.branch, gap.new_references);
    ASSERT_FALSE(assumption);
    EXPECT_EQ(assumption.error(), invalid_request_error("The branch assumption is unavailable."));
  }
  // A repeated text is mapped each time it occurs.
  EXPECT_EQ(map_texts_through({"b", "a", "b"}, branch), (std::vector<std::string>{"b2", "a2", "b2"}));
}

TEST(ConnectedHelpers, SymbolsAndSelectionsGoByTheSymbolId) {
  EXPECT_EQ(symbols_from_role_map({{"S:x", "scalar"}, {"f:bound:t", "boundArgument"}, {"plain", "function"}}),
            (std::vector<ContextSymbol>{
                {"S:x", "x", "scalar"}, {"f:bound:t", "t", "boundArgument"}, {"plain", "plain", "function"}}));

  const std::vector<nlohmann::json> values = {
      {{"symbolId", "S:a"}}, {{"symbolId", 3}}, {{"value", 1}}, {{"symbolId", "S:b"}}, {{"symbolId", "S:a"}, {"n", 2}}};
  // Only the keys matter to the selection, not the integers. S:c matches no value and simply adds
  // nothing.
  const std::map<std::string, int, std::less<>> named = {{"S:a", 0}, {"S:c", 0}};
  // The pointers lead into `values`, so this compares identity and not content: both S:a entries
  // are kept, each as its own element.
  EXPECT_EQ(select_by_symbol_ids(values, named), (std::vector<const nlohmann::json*>{&values[0], &values[4]}));
  // The number 3 and the missing member are both looked up as the empty text, so this map selects
  // exactly those two values.
  const std::map<std::string, int, std::less<>> empty_key = {{"", 0}};
  EXPECT_EQ(select_by_symbol_ids(values, empty_key), (std::vector<const nlohmann::json*>{&values[1], &values[2]}));
}

TEST(ConnectedHelpers, ListWalksStopAtTheFirstResultOrFailure) {
  // A child yields its path's last index when positive, nothing at 0, and
  // fails at a negative value.
  const auto resolve = [](const int& child, const NodePath& path) -> Result<std::optional<std::size_t>> {
    if (child < 0) return std::unexpected(invalid_request_error("bad child"));
    if (child == 0) return std::optional<std::size_t>();
    return std::optional<std::size_t>(path.back());
  };
  struct Case {
    std::vector<int> children;
    std::optional<std::size_t> yielded;  // none: nothing yielded
    bool fails;
    std::size_t counter_after;
  };
  // In the first case the children 0, 0 and 7 stand at 3, 4 and 5; 7 yields its index 5, the
  // counter is left at 6, and 9 is not visited. In the third, -1 fails at index 4, after the
  // counter has moved on to 5.
  const Case cases[] = {
      {{0, 0, 7, 9}, 5, false, 6},  // the counter started at 3
      {{0, 0}, std::nullopt, false, 5},
      {{0, -1, 7}, std::nullopt, true, 5},
  };
  for (const Case& test : cases) {
    std::vector<const int*> children;
    // The loop variable must be a reference: the pointers have to lead to the elements of the
    // case, not to a copy that ends with each pass.
    for (const int& child : test.children) children.push_back(&child);
    std::size_t counter = 3;
    // The parent path ends in 1 and the counter starts at 3, so the first child is at 0, 1, 3 and
    // the resolver reads back 3.
    auto found = connected_resolve_children<std::size_t, int>(std::span<const int* const>(children), NodePath{0, 1},
                                                              counter, resolve);
    EXPECT_EQ(!found, test.fails);
    if (found) {
      EXPECT_EQ(*found, test.yielded);
    }
    EXPECT_EQ(counter, test.counter_after);
  }

  const std::vector<int> equations = {1, 2, -3, 4};
  int converted = 0;
  auto list = connected_convert_system_equations<int, int>(
      std::span<const int>(equations), [&](const int& equation) -> Result<int> {
        ++converted;
        if (equation < 0) return std::unexpected(invalid_request_error("bad equation"));
        return equation * 10;
      });
  ASSERT_FALSE(list);
  // The failing -3 is the third call, and 4 is not converted.
  EXPECT_EQ(converted, 3);
  // The span covers only 1 and 2, which leaves out the failing element.
  auto whole = connected_convert_system_equations<int, int>(
      std::span<const int>(equations.data(), 2), [](const int& equation) -> Result<int> { return equation * 10; });
  // Comparing the result itself with the list also fails cleanly if it holds an error, so no check
  // is needed first.
  EXPECT_EQ(whole, (std::vector<int>{10, 20}));
}

}  // namespace
}  // namespace kelvra::app::connected_helpers_test

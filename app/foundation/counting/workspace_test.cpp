/*
 * Checks what is shown of a counting item and what a question about it is told, on small documents
 * built in memory. Each document files its item as "c", the one id the helpers request. The first
 * tests go from a ready item to ever less readable ones, to separate problems that are shown
 * inside the workspace from those that fail the call. The later ones cover selections and the
 * argument hints, where exact messages and limits are part of what is checked.
 */
#include "app/foundation/counting/workspace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/finite_items/counting_item.h"
#include "app/json/errors_json.h"
#include "app/testing/counting_items.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::choose_group_specification;
using testing::CountingItemsBuilder;

// The whole form of an evaluated value: a status and the number as text. Comparing against it
// entire also catches an extra or missing key.
const json kExactThree = {{"status", "exact"}, {"value", "3"}};

// Writes the state to JSON before it is compared, so the tests see the keys and nulls a reader of
// the workspace gets.
Result<json> workspace_of(CountingItemsBuilder& notebook) {
  auto state = counting_item_workspace(notebook.workspace(), read_item_request(CountingItemsBuilder::request("c")));
  if (!state) return std::unexpected(std::move(state.error()));
  return wire_write_counting_item_state_value(*state);
}

Result<json> question_of(CountingItemsBuilder& notebook, const std::optional<json>& selection) {
  return counting_selection_question_context(notebook.workspace(),
                                             read_item_request(CountingItemsBuilder::request("c")), selection);
}

// Folds an answer to one text, so a table row can expect either "answered" or an exact code and
// message.
std::string outcome_of(const Result<json>& answer) {
  return answer ? "answered" : answer.error().code + ": " + answer.error().message;
}

TEST(CountingWorkspace, AnswersAReadyItemInFull) {
  CountingItemsBuilder notebook;
  core::CountingSpecification specification = choose_group_specification();
  // The braces and the backslash would act as LaTeX inside \text{...}; the notation expected below
  // drops these three characters, which leaves "Cards AB".
  specification.name = "Cards {A}\\B";
  notebook.counting("c", specification, {{"k", "3"}});
  auto state = workspace_of(notebook);
  ASSERT_TRUE(state) << state.error().message;
  EXPECT_EQ(state->at("capability"),
            json({{"status", "ready"},
                  {"diagnostic", nullptr},
                  {"availableViews", {"model", "outcomes", "reasoning", "working", "connections"}}}));
  EXPECT_EQ(state->at("notation"), "\\text{Cards AB}");
  EXPECT_EQ(state->at("values"), json({{"k", kExactThree}}));
  EXPECT_EQ(state->at("dependenciesCurrent"), true);
  EXPECT_EQ(state->at("specification"), core::wire_write_counting_specification_value(specification));
  EXPECT_EQ(state->at("context"), wire_write_counting_context_value(notebook.context("c")));
  EXPECT_EQ(state->at("item"), wire_write_item_value(notebook.item("c")));
  EXPECT_EQ(state->at("inputs"),
            *load_counting_item_context(notebook.workspace(), read_item_request(CountingItemsBuilder::request("c"))));

  // Only the document's list is emptied. The item is still found by its version, so the call
  // succeeds and just the dependency flag turns false.
  notebook.workspace().document->items.clear();
  auto unlisted = workspace_of(notebook);
  ASSERT_TRUE(unlisted) << unlisted.error().message;
  EXPECT_EQ(unlisted->at("dependenciesCurrent"), false);
}

TEST(CountingWorkspace, ProblemsOfTheMathematicsBecomeTheDiagnostic) {
  // A removed group: shown, unavailable, each value with its own status.
  const AppError removed = new_app_error("missing_dependency", "The shared group was removed.");
  CountingItemsBuilder notebook;
  // The two values are judged one by one: k, given "@c", has no input to read, while t stays an
  // exact 3 although the item as a whole is unavailable.
  notebook.counting("c", choose_group_specification(), {{"k", "@c"}, {"t", "3"}});
  notebook.edit_item("c", [&](Item& item) { item.interpretation_diagnostic = removed; });
  auto state = workspace_of(notebook);
  ASSERT_TRUE(state) << state.error().message;
  EXPECT_EQ(state->at("capability").at("status"), "unavailable");
  EXPECT_EQ(state->at("capability").at("diagnostic"), wire_write_app_error_value(removed));
  EXPECT_EQ(state->at("values").at("k").at("status"), "missingInput");
  EXPECT_EQ(state->at("values").at("t"), kExactThree);

  // Another profile: no values, and its refusal as the diagnostic.
  CountingItemsBuilder other;
  other.counting("c", choose_group_specification(), {{"k", "3"}});
  // The specification still reads here, so the full form is kept, with an empty object for the
  // values and their refusal as the diagnostic.
  other.context("c").profile = nullptr;
  auto refused = workspace_of(other);
  ASSERT_TRUE(refused) << refused.error().message;
  EXPECT_EQ(refused->at("values"), json::object());
  EXPECT_EQ(refused->at("capability").at("diagnostic"),
            wire_write_app_error_value(invalid_request_error("This counting profile needs a compatible reader.")));

  // A specification that fails its check: the reduced form.
  CountingItemsBuilder unreadable;
  core::CountingSpecification wrong = choose_group_specification();
  // One changed field is enough to fail the check. The message expected below speaks of the name
  // and the pools, though here it is the kind that is wrong.
  wrong.kind = "counting";
  unreadable.counting("c", wrong, {{"k", "3"}});
  auto reduced = workspace_of(unreadable);
  ASSERT_TRUE(reduced) << reduced.error().message;
  // Equality of the whole object also proves what is left out: the reduced form has no values,
  // specification, inputs or dependency flag.
  EXPECT_EQ(*reduced,
            json({{"capability",
                   {{"status", "unavailable"},
                    {"diagnostic",
                     wire_write_app_error_value(new_app_error(
                         "invalid_counting", "Name the counting space and use at most sixteen pools and parameters."))}}},
                  {"context", wire_write_counting_context_value(unreadable.context("c"))},
                  {"item", wire_write_item_value(unreadable.item("c"))},
                  {"notation", "Choose a group"}}));

  // Only the lookups fail the call.
  unreadable.workspace().counting_contexts.clear();
  // The item is still in place, so it is the missing context that refuses. Even the reduced form
  // shows the context and cannot do without it.
  EXPECT_EQ(outcome_of(workspace_of(unreadable)), "invalid_request: The recorded Counting context is unavailable.");
}

TEST(CountingQuestionContext, SelectsAParameterOrAValueInAResult) {
  CountingItemsBuilder notebook;
  notebook.counting("c", choose_group_specification(), {{"k", "3"}});
  auto plain = question_of(notebook, std::nullopt);
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_EQ(plain->at("interpretationState"), "accepted-counting");
  EXPECT_EQ(plain->at("values"), json({{"k", kExactThree}}));
  // The key is absent, not null, when nothing was selected.
  EXPECT_FALSE(plain->contains("selection"));

  const json parameter = {{"kind", "parameter"}, {"parameterId", "k"}};
  auto selected = question_of(notebook, parameter);
  ASSERT_TRUE(selected) << selected.error().message;
  EXPECT_EQ(selected->at("selectedResult"), kExactThree);
  EXPECT_EQ(selected->at("selection"), parameter);

  // The path is read within the operation's result: "/value" picks the text "10" out of it, while
  // operationResult carries the whole result along.
  const json count = {{"kind", "operation"}, {"arguments", {{"operation", "counting_count"}}}, {"resultPath", "/value"}};
  auto counted = question_of(notebook, count);
  ASSERT_TRUE(counted) << counted.error().message;
  EXPECT_EQ(counted->at("selectedResult"), "10");
  EXPECT_EQ(counted->at("operationResult").at("value"), "10");

  // Takes the selection by value, so each case changes one key of its own copy and `count` stays
  // valid for the next.
  const auto with = [](json selection, const char* key, json value) {
    selection[key] = std::move(value);
    return selection;
  };
  // The two long paths sit on either side of the limit. A slash and 511 characters make 512 bytes,
  // which pass the length check and then name nothing; one more character is refused for its
  // length before any lookup. The empty path is no error, since it names the whole result.
  const struct {
    const char* label;
    json selection;
    std::string outcome;
  } cases[] = {
      {"no parameter id", {{"kind", "parameter"}}, "invalid_request: Choose an input."},
      {"another parameter", {{"kind", "parameter"}, {"parameterId", "n"}},
       "invalid_request: Choose an input of this item."},
      {"arguments not an object", with(count, "arguments", json::array()),
       "invalid_request: Supply the selected operation arguments."},
      {"a contextId of null", with(count, "arguments", {{"operation", "counting_count"}, {"contextId", nullptr}}),
       "invalid_request: A selection cannot replace its captured target."},
      {"the empty path", with(count, "resultPath", ""), "answered"},
      {"a path to nothing", with(count, "resultPath", "/nothing"),
       "invalid_request: Choose a value within the selected result."},
      {"a path of 512 bytes", with(count, "resultPath", "/" + std::string(511, 'x')),
       "invalid_request: Choose a value within the selected result."},
      {"a path of 513 bytes", with(count, "resultPath", "/" + std::string(512, 'x')),
       "invalid_request: The selected result path is too long."},
      {"the operation's own refusal", with(count, "arguments", {{"operation", "counting_total"}}),
       "invalid_counting: Choose a registered counting operation."},
  };
  // The outcome is compared as code and message together, so a case refused by the wrong check
  // fails even when both checks give invalid_request.
  for (const auto& c : cases) EXPECT_EQ(outcome_of(question_of(notebook, c.selection)), c.outcome) << c.label;
}

TEST(CountingArgumentHints, NameTheNodeByItsIdAndTheClaimOtherwise) {
  const json claim = {{"claim", "count, membership or outcomeList claim with captured IDs"}};
  EXPECT_EQ(counting_operation_argument_hints("counting_tree"),
            json({{"nodeId", "primitive ID"},
                  {"prefix", "canonical member array"},
                  {"offset", "child index"},
                  {"count", "0..64"}}));
  EXPECT_EQ(counting_operation_argument_hints("counting_count"), json({{"nodeId", "optional captured constructor ID"}}));
  EXPECT_EQ(counting_operation_argument_hints("counting_outcomes").at("count"), "0..256");
  EXPECT_EQ(counting_operation_argument_hints("counting_order_groups").at("memberOffset"), "assignment rank");
  // A trailing space and a capital letter each make a different name, because names are compared
  // whole and without folding case.
  for (const char* other : {"check_counting_claim", "counting_tree ", "Counting_count", ""}) {
    EXPECT_EQ(counting_operation_argument_hints(other), claim) << other;
  }
}

}  // namespace
}  // namespace kelvra::app

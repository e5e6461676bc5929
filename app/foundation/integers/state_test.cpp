/*
 * Exercises the integer item state, the selection context and the rebuilding of a workspace from a
 * captured snapshot, mostly on one item with a linked integer, a linked fraction and a typed
 * integer. States are compared in their written JSON form, so an absent member and a null one
 * count as different. Several tests damage one part of the notebook and check whether the failure
 * stays inside the state or ends the call. The last test runs an operation, rebuilds a workspace
 * from the inputs it captured, and runs it again there.
 */
#include "app/foundation/integers/state.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/integers/captured_inputs.h"
#include "app/foundation/integers/investigations.h"
#include "app/json/errors_json.h"
#include "app/json/math_document_json.h"
#include "app/testing/number_items.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::NumberItemsBuilder;

// Asks for version "n@1" of the item, so the tests must name their item "n". The stale case below
// changes just the version.
json integer_state_request() { return {{"item", {{"itemId", "n"}, {"versionId", "n@1"}}}}; }

// The state as the workspace's read answers it.
Result<json> written_state(const MathDocumentState& workspace, const json& request) {
  // A refusal is passed on unchanged, so tests can compare its code and message directly.
  auto state = read_integer_item_state(workspace, read_item_request(request));
  if (!state) return std::unexpected(std::move(state.error()));
  return wire_write_integer_item_state_value(*state);
}

Result<json> integer_state_of(NumberItemsBuilder& notebook) {
  return written_state(notebook.workspace(), integer_state_request());
}

// No selection is different from an empty one: `std::nullopt` asks for the plain question context.
Result<json> integer_selection_of(NumberItemsBuilder& notebook, const std::optional<json>& selection) {
  return read_integer_selection_context(notebook.workspace(), read_item_request(integer_state_request()), selection);
}

// x is the group's -7, y the group's 5/2, z a typed 12.
NumberItemsBuilder& three_inputs(NumberItemsBuilder& notebook) {
  // Returns the builder it was given, so the reference lasts only as long as the caller's
  // notebook.
  return notebook.integer("n", {{"x", "@a"}, {"y", "@b"}, {"z", "12"}});
}

TEST(IntegerItemState, AnswersALinkedItemInFull) {
  NumberItemsBuilder notebook;
  three_inputs(notebook);
  auto state = integer_state_of(notebook);
  ASSERT_TRUE(state) << state.error().message;
  EXPECT_EQ((*state)["capability"],
            json({{"status", "ready"},
                  {"diagnostic", nullptr},
                  {"availableViews", {"numbers", "factors", "euclid", "remainders", "working", "connections"}}}));
  // Value entries are keyed by the item's id, a colon and the input's name, here "n:x". Selections
  // further down must use the same form.
  EXPECT_EQ((*state)["values"]["n:x"], json({{"status", "exact"}, {"latex", "-7"}, {"value", "-7"}}));
  // 5/2 is not an integer, so this one entry is marked incompatible. The item as a whole stays
  // "ready", as the capability above shows.
  EXPECT_EQ((*state)["values"]["n:y"]["status"], "incompatibleInput");
  EXPECT_EQ((*state)["values"]["n:z"]["value"], "12");
  EXPECT_EQ((*state)["dependenciesCurrent"], true);
  EXPECT_EQ((*state)["item"], wire_write_item_value(notebook.item("n")));
  EXPECT_EQ((*state)["context"], wire_write_integer_context_value(notebook.integer_context("n")));
  auto specification = read_integer_item_specification(notebook.item("n"));
  ASSERT_TRUE(specification);
  EXPECT_EQ((*state)["specification"], wire_write_integer_specification_value(*specification));
  // Compared with a fresh rendering of the same specification and context, so the test does not
  // fix the LaTeX itself.
  EXPECT_EQ((*state)["notation"], integer_inputs_latex(*specification, notebook.integer_context("n")));
  EXPECT_EQ((*state)["inputs"],
            *load_integer_item_context(notebook.workspace(), read_item_request(integer_state_request())));

  // Emptying the document's list does not remove the item from the workspace. It is still found
  // and readable, and the flag for current dependencies is what turns false.
  notebook.workspace().document->items.clear();
  auto unlisted = integer_state_of(notebook);
  ASSERT_TRUE(unlisted) << unlisted.error().message;
  EXPECT_EQ((*unlisted)["dependenciesCurrent"], false);
  EXPECT_EQ((*unlisted)["capability"]["status"], "ready");
}

TEST(IntegerItemState, AnUnreadableInvestigationShowsTheAuthoredText) {
  const AppError unavailable = new_app_error("family_unavailable", "This integer needs a compatible family reader.");
  // The last row guards the type of the version: the JSON library treats 1 and 1.0 as equal, so a
  // plain comparison would let 1.0 through.
  const struct {
    const char* label;
    json family;
  } cases[] = {
      {"version 2", {{"id", "integer-investigation-v1"}, {"version", 2}}},
      {"an extra member", {{"id", "integer-investigation-v1"}, {"version", 1}, {"extra", true}}},
      {"version 1.0", {{"id", "integer-investigation-v1"}, {"version", 1.0}}},
  };
  for (const auto& c : cases) {
    NumberItemsBuilder notebook;
    three_inputs(notebook);
    (**notebook.item("n").meaning)["family"] = c.family;
    // Given a text of its own so that the notation below can be recognised as the authored text,
    // not one built from the inputs.
    notebook.item("n").authored_text = "x = -7";
    auto state = integer_state_of(notebook);
    ASSERT_TRUE(state) << c.label << ": " << state.error().message;
    // The whole object is compared, which proves that values, inputs, specification and the
    // dependency flag are left out, not written as null.
    EXPECT_EQ(*state, json({{"capability", {{"status", "unavailable"}, {"diagnostic", wire_write_app_error_value(unavailable)}}},
                            {"context", wire_write_integer_context_value(notebook.integer_context("n"))},
                            {"item", wire_write_item_value(notebook.item("n"))},
                            {"notation", "x = -7"}}))
        << c.label;
  }
}

TEST(IntegerItemState, ABlockingDiagnosticLeavesTheItemShown) {
  // A removed group: the item still shows its values, the linked one missing.
  const AppError removed = new_app_error("missing_dependency", "The integer's shared group was removed. Review its bindings.");
  NumberItemsBuilder notebook;
  three_inputs(notebook);
  // The diagnostic is set by hand as well as removing the group, because the state takes it from
  // the item when the values resolve. The missing group alone shows up as the status of x.
  notebook.item("n").interpretation_diagnostic = removed;
  notebook.workspace().scopes.clear();
  auto state = integer_state_of(notebook);
  ASSERT_TRUE(state) << state.error().message;
  EXPECT_EQ((*state)["capability"]["status"], "unavailable");
  EXPECT_EQ((*state)["capability"]["diagnostic"], wire_write_app_error_value(removed));
  // The views are still offered although the status is "unavailable"; an unreadable investigation,
  // by contrast, lists none.
  EXPECT_EQ((*state)["capability"]["availableViews"].size(), 6U);
  EXPECT_EQ((*state)["values"]["n:x"]["status"], "missingInput");
  // The typed 12 does not depend on the group, so it keeps its value while the linked x is
  // missing.
  EXPECT_EQ((*state)["values"]["n:z"]["value"], "12");
  EXPECT_TRUE((*state)["inputs"]["scope"].is_null());
  EXPECT_TRUE((*state)["specification"].is_object());
  EXPECT_TRUE((*state)["notation"].is_string());

  // Another profile: no values, and the profile's refusal as the diagnostic.
  NumberItemsBuilder other;
  three_inputs(other);
  // Here the version 1.0 makes the whole resolution fail, unlike the removed group above, so even
  // the typed z has no entry in the values.
  other.integer_context("n").profile = {{"id", "integer-number-theory-v1"}, {"version", 1.0}};
  auto refused = integer_state_of(other);
  ASSERT_TRUE(refused) << refused.error().message;
  EXPECT_EQ((*refused)["values"], json::object());
  EXPECT_EQ((*refused)["capability"]["diagnostic"],
            wire_write_app_error_value(invalid_request_error("This integer profile needs a compatible reader.")));

  // Back to the first notebook. A version the item does not have ends the call, with no state to
  // show.
  json stale = integer_state_request();
  stale["item"]["versionId"] = "n@2";
  EXPECT_EQ(read_integer_item_state(notebook.workspace(), read_item_request(stale)).error().code, "stale_item");
  // The item is still found, but nothing can be shown without its context, so this too is an error
  // of the call and not a diagnostic inside a state.
  notebook.workspace().integer_contexts.clear();
  EXPECT_EQ(integer_state_of(notebook).error(),
            invalid_request_error("This integer's recorded context is unavailable."));
}

TEST(IntegerSelectionContext, SelectsAnInputValue) {
  NumberItemsBuilder notebook;
  three_inputs(notebook);
  auto state = integer_state_of(notebook);
  ASSERT_TRUE(state);
  auto plain = integer_selection_of(notebook, std::nullopt);
  ASSERT_TRUE(plain) << plain.error().message;
  // Comparing the whole object also shows that neither `selection` nor `selectedResult` is
  // present, not even as null, when nothing was selected.
  EXPECT_EQ(*plain, json({{"inputs", (*state)["inputs"]},
                          {"interpretationState", "accepted-integers"},
                          {"notation", (*state)["notation"]},
                          {"specification", (*state)["specification"]},
                          {"values", (*state)["values"]}}));

  const json input = {{"kind", "input"}, {"inputId", "n:x"}};
  auto selected = integer_selection_of(notebook, input);
  ASSERT_TRUE(selected) << selected.error().message;
  EXPECT_EQ((*selected)["selectedResult"], (*state)["values"]["n:x"]);
  EXPECT_EQ((*selected)["selection"], input);
  // Selecting an input reads a value the state already holds. No operation runs, so there is no
  // result to attach.
  EXPECT_FALSE(selected->contains("operationResult"));

  // An id that is not text is treated like a missing one. The bare name "x" is refused because the
  // entry's key is "n:x", although the item does have an input of that name.
  const struct {
    json selection;
    const char* message;
  } refusals[] = {
      {{{"kind", "input"}}, "Choose an input."},
      {{{"kind", "input"}, {"inputId", 1}}, "Choose an input."},
      {{{"kind", "input"}, {"inputId", "n:w"}}, "Choose an input of this item."},
      {{{"kind", "input"}, {"inputId", "x"}}, "Choose an input of this item."},
  };
  for (const auto& c : refusals) {
    EXPECT_EQ(integer_selection_of(notebook, c.selection).error(), invalid_request_error(c.message))
        << c.selection.dump();
  }
}

TEST(IntegerSelectionContext, SelectsAValueInARerunOperation) {
  NumberItemsBuilder notebook;
  three_inputs(notebook);
  // With x = -7 and z = 12 the quotient is -1, since -7 = -1 * 12 + 5. Cutting towards zero would
  // give 0, so the "/q" row also pins the rounding.
  const json division = {{"operation", "integer_division"}, {"a", "n:x"}, {"b", "n:z"}};
  // The divisors of 12 start 1, 2, 3, and array positions count from 0, so "/rows/2" names "3".
  const json divisors = {{"operation", "integer_divisors"}, {"n", "n:z"}};
  // A null `expected` means the whole result, which is what the first three rows ask for: no path,
  // an empty path and a path that is a number.
  const struct {
    const char* label;
    json arguments;
    json path;  // discarded: no resultPath
    json expected;
  } cases[] = {
      {"no path", division, json::value_t::discarded, nullptr},
      {"the empty path", division, "", nullptr},
      {"a path that is no text", division, 7, nullptr},
      {"a member", division, "/q", "-1"},
      {"an array element", divisors, "/rows/2", "3"},
  };
  for (const auto& c : cases) {
    json selection = {{"kind", "operation"}, {"arguments", c.arguments}};
    // The discarded value is a marker for leaving the member out. Null could not serve as clearly,
    // as it would look like a path that was sent.
    if (!c.path.is_discarded()) selection["resultPath"] = c.path;
    auto context = integer_selection_of(notebook, selection);
    ASSERT_TRUE(context) << c.label << ": " << context.error().message;
    // The expected result comes from running the operation directly. The item is added here
    // because a selection's arguments may not name one; the selection context supplies it from its
    // own request.
    json request = c.arguments;
    request["item"] = integer_state_request()["item"];
    core::ComputationBudget budget = core::start_computation_budget();
    const json result = *run_integer_operation(notebook.workspace(), read_item_request(request), budget)->result;
    EXPECT_EQ((*context)["operationResult"], result) << c.label;
    EXPECT_EQ((*context)["selectedResult"], c.expected.is_null() ? result : c.expected) << c.label;
    // The selection comes back as it was sent, so a `resultPath` of 7 is echoed although it was
    // ignored as a path.
    EXPECT_EQ((*context)["selection"], selection) << c.label;
  }
}

TEST(IntegerSelectionContext, RefusesAnOperationSelectionThatDoesNotHold) {
  NumberItemsBuilder notebook;
  three_inputs(notebook);
  const json division = {{"operation", "integer_division"}, {"a", "n:x"}, {"b", "n:z"}};
  // Sets one argument on a copy of the valid division, so a row differs from a working selection
  // in that key alone. It adds a key such as "item" or replaces one such as "b".
  const auto with = [&](const char* key, json value) {
    json arguments = division;
    arguments[key] = std::move(value);
    return json{{"kind", "operation"}, {"arguments", arguments}};
  };
  // Keeps the arguments valid, so any refusal must come from the path.
  const auto at = [&](std::string path) {
    return json{{"kind", "operation"}, {"arguments", division}, {"resultPath", std::move(path)}};
  };
  // Exactly 512 bytes are looked up (and name nothing); 513 are refused.
  const std::string long_path = "/" + std::string(511, 'q');
  const std::string target = "A selection cannot replace its captured target.";
  // A JSON Pointer begins with a slash and knows just the escapes ~0 and ~1. So "q" and "/q~2" are
  // malformed, yet they get the same message as a well-formed path that names nothing. The last
  // row divides by y, which is 5/2, and shows that the operation's own refusal is passed on
  // unchanged.
  const struct {
    const char* label;
    json selection;
    AppError expected;
  } cases[] = {
      {"no arguments", {{"kind", "operation"}}, invalid_request_error("Supply the selected operation arguments.")},
      {"arguments that are no object", {{"kind", "operation"}, {"arguments", json::array()}},
       invalid_request_error("Supply the selected operation arguments.")},
      {"an item", with("item", integer_state_request()["item"]), invalid_request_error(target)},
      {"a notebook id", with("notebookId", "nb"), invalid_request_error(target)},
      {"a profile", with("profile", nullptr), invalid_request_error(target)},
      {"a null context id", with("contextId", nullptr), invalid_request_error(target)},
      {"the item's own context id", with("contextId", "n-context"), invalid_request_error(target)},
      {"a path of 512 bytes", at(long_path), invalid_request_error("Choose a value within the selected result.")},
      {"a path of 513 bytes", at(long_path + "q"), invalid_request_error("The selected result path is too long.")},
      {"an escape that is no escape", at("/q~2"), invalid_request_error("Choose a value within the selected result.")},
      {"a path without its slash", at("q"), invalid_request_error("Choose a value within the selected result.")},
      {"a failing operation", with("b", "n:y"), new_app_error("integer_required", "The linked value is not an exact integer.")},
  };
  for (const auto& c : cases) {
    auto context = integer_selection_of(notebook, c.selection);
    // Must stop the test here on success, because reading the error of a result that holds a value
    // is undefined.
    ASSERT_FALSE(context) << c.label;
    EXPECT_EQ(context.error(), c.expected) << c.label;
  }
}

TEST(CapturedIntegerContext, RebuildsTheWorkspaceTheSnapshotNames) {
  NumberItemsBuilder notebook;
  three_inputs(notebook);
  json division = NumberItemsBuilder::request("n", "integer_division");
  division["a"] = "n:x";
  division["b"] = "n:z";
  core::ComputationBudget budget = core::start_computation_budget();
  auto original = run_integer_operation(notebook.workspace(), read_item_request(division), budget);
  ASSERT_TRUE(original) << original.error().message;

  // The snapshot is taken from the operation's answer, so this checks that what an operation
  // records is enough to rebuild from.
  auto captured = read_captured_integer_context(original->inputs.value);
  ASSERT_TRUE(captured) << captured.error().message;
  // The snapshot restores no document and no batch, which is why the dependency flag further down
  // is false.
  EXPECT_FALSE(captured->document);
  EXPECT_FALSE(captured->batch);
  EXPECT_EQ(captured->items.size(), 17U);
  // The item itself comes last, after the sixteen others that make up the count.
  EXPECT_EQ(captured->items.back(), notebook.item("n"));
  EXPECT_EQ(captured->integer_contexts, std::vector<IntegerContext>{notebook.integer_context("n")});
  EXPECT_EQ(captured->current_draft.id, "captured");
  EXPECT_EQ(captured->source_revision_id, "revision-1");
  // The notebook is emptied before the rerun, so an equal result can come just from the captured
  // workspace. The builder's item and context must not be used after this point.
  notebook.workspace() = MathDocumentState();
  core::ComputationBudget again = core::start_computation_budget();
  auto rerun = run_integer_operation(*captured, read_item_request(division), again);
  ASSERT_TRUE(rerun) << rerun.error().message;
  EXPECT_EQ(rerun->result, original->result);
  // The rebuilt workspace also serves the state reader, and the linked x still resolves to -7 from
  // the captured group.
  auto state = written_state(*captured, integer_state_request());
  ASSERT_TRUE(state) << state.error().message;
  EXPECT_EQ((*state)["dependenciesCurrent"], false);
  EXPECT_EQ((*state)["values"]["n:x"]["value"], "-7");

  // An item may have no group. A null scope with no scalar context or source revision is therefore
  // accepted and gives an empty scope list and an empty revision id.
  json no_group = original->inputs.value;
  no_group["scope"] = nullptr;
  no_group.erase("scalarContext");
  no_group.erase("sourceRevisionId");
  auto alone = read_captured_integer_context(no_group);
  ASSERT_TRUE(alone) << alone.error().message;
  EXPECT_TRUE(alone->scopes.empty());
  EXPECT_EQ(alone->source_revision_id, "");
  // Unlike the scope, these three may not be null. Each round starts from a fresh copy of the
  // snapshot, so exactly one member is broken at a time.
  for (const char* key : {"members", "item", "context"}) {
    json broken = original->inputs.value;
    broken[key] = nullptr;
    EXPECT_EQ(read_captured_integer_context(broken).error(), invalid_data_error()) << key;
  }
}

}  // namespace
}  // namespace kelvra::app

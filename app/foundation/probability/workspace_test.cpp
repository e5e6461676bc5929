/*
 * Checks the JSON that a probability item's workspace read and its question context produce, using
 * notebooks put together by a builder. The first two tests fill a notebook, turn an item id into a
 * request, pass it through the request reader and compare members of the answer. The first one
 * later drops the document from the same notebook, so its order of steps matters. The last test
 * needs no notebook and looks up argument hints by operation name.
 */
#include "app/foundation/probability/workspace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/finite_items/probability_item.h"
#include "app/testing/probability_items.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::ProbabilityItemsBuilder;

json item_request(const std::string& item_id) { return {{"item", ProbabilityItemsBuilder::ref(item_id)}}; }

// The workspace as the item read answers it.
Result<json> written_workspace(ProbabilityItemsBuilder& notebook, const std::string& item_id) {
  // Goes through the request reader and the wire writer, so the tests compare the written form: an
  // exact value, for instance, is the text "2" and not a number.
  auto state = probability_item_workspace(notebook.workspace(), read_item_request(item_request(item_id)));
  if (!state) return std::unexpected(std::move(state.error()));
  return wire_write_probability_item_state_value(*state);
}

TEST(ProbabilityWorkspace, ShowsTheItemWithItsValuesAndWhatBlocksIt) {
  ProbabilityItemsBuilder notebook;
  notebook.weighted("w");
  notebook.weighted("lost");
  notebook.weighted("other");
  // The payload holds a kind and nothing else, so the item exists but cannot be read as a
  // probability item. The read below must still succeed, with the trouble told in its capability.
  notebook.probability("unread", json{{"kind", "probabilityInvestigation"}}, {});
  // The diagnostic is set on the stored item while its payload stays whole, which is why its
  // values can still be expected below.
  notebook.edit_item("lost", [](Item& item) {
    item.interpretation_diagnostic = new_app_error("missing_dependency", "The shared group was removed.");
  });
  // Changes the profile version in the context of "other" and leaves the item itself alone, so
  // what is refused there comes from the context.
  notebook.context("other").profile = json{{"id", "finite-probability-v1"}, {"version", 2}};

  auto ready = written_workspace(notebook, "w");
  ASSERT_TRUE(ready) << ready.error().message;
  // The extra parentheses around the json value are needed: the preprocessor does not treat braces
  // as grouping and would split the macro's arguments at the commas inside them.
  EXPECT_EQ(ready->at("capability"),
            (json{{"availableViews", {"model", "space", "events", "distribution", "trials", "working", "connections"}},
                  {"diagnostic", nullptr},
                  {"status", "ready"}}));
  EXPECT_EQ(ready->at("notation"), "\\text{Weighted outcomes}");
  EXPECT_EQ(ready->at("values").at("wB"), (json{{"status", "exact"}, {"value", "2"}}));
  EXPECT_EQ(ready->at("specification"), testing::weighted_outcomes_specification());
  EXPECT_EQ(ready->at("inputs").at("item").at("id"), "w@1");
  EXPECT_TRUE(ready->at("dependenciesCurrent"));

  auto lost = written_workspace(notebook, "lost");
  ASSERT_TRUE(lost) << lost.error().message;
  EXPECT_EQ(lost->at("capability").at("status"), "unavailable");
  EXPECT_EQ(lost->at("capability").at("diagnostic").at("code"), "missing_dependency");
  // A recorded diagnostic makes the item unavailable but does not withhold its values: six are
  // still answered.
  EXPECT_EQ(lost->at("values").size(), 6u);

  auto other = written_workspace(notebook, "other");
  ASSERT_TRUE(other) << other.error().message;
  // With an incompatible profile the values are an empty object, not a missing member, while the
  // specification is still shown. The unreadable item below differs: it has no "values" member.
  EXPECT_EQ(other->at("values"), json::object());
  EXPECT_EQ(other->at("capability").at("diagnostic").at("message"),
            "This probability profile needs a compatible reader.");
  EXPECT_TRUE(other->contains("specification"));

  auto unread = written_workspace(notebook, "unread");
  ASSERT_TRUE(unread) << unread.error().message;
  // Compares the whole capability, so this also holds that an unreadable item lists no
  // "availableViews", not even an empty array.
  EXPECT_EQ(unread->at("capability"),
            (json{{"diagnostic", {{"code", "invalid_data"}, {"message", "The notebook command or stored record is invalid."}}},
                  {"status", "unavailable"}}));
  EXPECT_EQ(unread->at("notation"), "");  // the authored text: the payload has no name
  EXPECT_FALSE(unread->contains("values"));

  // Without a current document the version is shown, marked as not
  // current.
  notebook.workspace().document.reset();
  // Has to stay after the other reads, since the document is removed from the shared notebook and
  // "dependenciesCurrent" was expected to be true for "w" before that.
  auto alone = written_workspace(notebook, "w");
  ASSERT_TRUE(alone) << alone.error().message;
  EXPECT_FALSE(alone->at("dependenciesCurrent"));
}

// A saved run of item "w" in its context.
json saved_run(const std::string& id, const std::string& status, json measurements) {
  // The context id matches the one the item "w" is captured with, so a run is selectable unless
  // its status or a changed "contextId" prevents it. The measurements may be an array or null;
  // both are used below.
  return {{"contextId", "w-context"},
          {"id", id},
          {"itemRef", ProbabilityItemsBuilder::ref("w")},
          {"recipe", {{"given", nullptr}, {"measurements", std::move(measurements)}}},
          {"status", status}};
}

TEST(ProbabilityWorkspace, AQuestionSeesTheSelectedRunInputOrResult) {
  ProbabilityItemsBuilder notebook;
  notebook.weighted("w");
  // A reference into the notebook's workspace, so the runs pushed here are the ones that the later
  // questions see.
  auto& runs = notebook.workspace().probability_runs;
  runs.push_back(saved_run("pending", "pending", json::array()));
  // The two measurements differ in kind so that the test can tell which operation each one leads
  // to. The nested braces build an array of two objects.
  runs.push_back(saved_run("done", "finished", {{{"id", "notC"}, {"kind", "event"}}, {{"id", "score"}, {"kind", "mean"}}}));
  runs.push_back(saved_run("bare", "finished", nullptr));
  json older = saved_run("older", "finished", json::array());
  // Differs from a selectable run in its context alone: it is finished and names the same item
  // version, so its refusal below can only come from the context id.
  older["contextId"] = "w-context-0";
  runs.push_back(older);

  // Asks about "w" each time and varies the selection. Without a selection the answer must have no
  // "selection" member, rather than a null one.
  const auto ask = [&](std::optional<json> selection) {
    return probability_selection_question_context(notebook.workspace(), read_item_request(item_request("w")),
                                                  selection);
  };
  auto plain = ask(std::nullopt);
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_EQ(plain->at("interpretationState"), "accepted-probability");
  EXPECT_FALSE(plain->contains("selection"));

  auto done = ask(json{{"kind", "trial"}, {"runId", "done"}});
  ASSERT_TRUE(done) << done.error().message;
  EXPECT_EQ(done->at("selectedRun").at("id"), "done");
  // Stops the test when the count is wrong, because the lines below index both entries.
  ASSERT_EQ(done->at("modelResults").size(), 2u);
  // Results follow the order of the run's measurements: the event "notC" becomes a
  // "probability_event" and the mean "score" a "probability_distribution" asked with a count of 0.
  EXPECT_EQ(done->at("modelResults")[0].at("operation"), "probability_event");
  EXPECT_EQ(done->at("modelResults")[0].at("result").at("probability"), (json{{"denominator", "2"}, {"numerator", "1"}}));
  EXPECT_EQ(done->at("modelResults")[1].at("operation"), "probability_distribution");
  EXPECT_EQ(done->at("modelResults")[1].at("arguments").at("count"), 0);
  auto bare = ask(json{{"kind", "trial"}, {"runId", "bare"}});
  // A finished run whose measurements are null is accepted and gives an empty array, not a
  // refusal.
  ASSERT_TRUE(bare) << bare.error().message;
  EXPECT_EQ(bare->at("modelResults"), json::array());

  auto input = ask(json{{"kind", "input"}, {"inputId", "wC"}});
  ASSERT_TRUE(input) << input.error().message;
  EXPECT_EQ(input->at("selectedResult"), (json{{"status", "exact"}, {"value", "3"}}));

  const json event_arguments = {{"operation", "probability_event"}, {"eventId", "notC"}};
  // The path picks one value out of the operation's result: "/probability" selects the fraction
  // 1/2 as "selectedResult", while "operationResult" keeps the whole event result around it.
  auto selected = ask(json{{"kind", "operation"}, {"arguments", event_arguments}, {"resultPath", "/probability"}});
  ASSERT_TRUE(selected) << selected.error().message;
  EXPECT_EQ(selected->at("selectedResult"), (json{{"denominator", "2"}, {"numerator", "1"}}));
  EXPECT_EQ(selected->at("operationResult").at("kind"), "event");

  json with_context = event_arguments;
  // This is the item's own context id, so the refusal below shows that naming a context in the
  // arguments is refused even when it is the right one.
  with_context["contextId"] = "w-context";
  // Each row changes one thing about a selection that would otherwise be accepted. A run of
  // another context and a run that does not exist get the same message. The last two rows cover
  // the path syntax: a JSON Pointer starts with a slash and knows only the escapes ~0 and ~1, so
  // "/~2" is malformed.
  const struct {
    const char* label;
    json selection;
    // The error code and the message joined by ": ", so a change to either one fails the row.
    std::string refusal;
  } refused[] = {
      {"a pending run", {{"kind", "trial"}, {"runId", "pending"}}, "invalid_request: Wait for the saved terminal run."},
      {"a run of an older context", {{"kind", "trial"}, {"runId", "older"}},
       "invalid_request: Choose a run from the captured model."},
      {"no such run", {{"kind", "trial"}, {"runId", "none"}}, "invalid_request: Choose a run from the captured model."},
      {"an input the item lacks", {{"kind", "input"}, {"inputId", "wD"}}, "invalid_request: Choose an input of this item."},
      {"arguments naming the context", {{"kind", "operation"}, {"arguments", with_context}},
       "invalid_request: A selection cannot replace its captured target."},
      {"a path without its slash", {{"kind", "operation"}, {"arguments", event_arguments}, {"resultPath", "probability"}},
       "invalid_request: Choose a value within the selected result."},
      {"a malformed escape", {{"kind", "operation"}, {"arguments", event_arguments}, {"resultPath", "/~2"}},
       "invalid_request: Choose a value within the selected result."},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(testing::probability_refusal(ask(c.selection)), c.refusal) << c.label;
  }
}

TEST(ProbabilityWorkspace, ArgumentHintsByExactName) {
  const json claim = {{"claim", "typed probability, independence, expectation or variance claim"}};
  EXPECT_EQ(probability_operation_argument_hints("check_probability_claim"), claim);
  EXPECT_EQ(probability_operation_argument_hints("unknown"), claim);
  // The trailing space makes this a different name, so it gets the general claim hint: names are
  // neither trimmed nor matched by prefix.
  EXPECT_EQ(probability_operation_argument_hints("probability_law "), claim);
  EXPECT_EQ(probability_operation_argument_hints("probability_law"),
            (json{{"count", "0..256"}, {"given", "optional event ID or typed expression"}, {"offset", "canonical rank"}}));
  // The range of "count" belongs to the operation: up to 64 here, against 256 for
  // "probability_law".
  EXPECT_EQ(probability_operation_argument_hints("probability_order_groups").at("count"), "0..64");
}

}  // namespace
}  // namespace kelvra::app

/*
 * Runs data guides end to end against a real store and a chat fake, checking what a guide
 * captures, what is kept of it and when its recipe may become the item's Data view. The fixture
 * stores the Pets document; a test then starts a guide, waits for its completion event, and reads
 * the stored attempt or applies one of its cases. Applying works from the stored result, so the
 * refusal tests rewrite that row directly. Checks on generations and row counts then show whether
 * a command left a trace.
 */
#include "app/commands/data_guides.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/store/sql.h"
#include "app/testing/data_documents.h"
#include "app/testing/guide_start.h"
#include "app/testing/stored_data_documents.h"
#include "core/json/format.h"

namespace kelvra::app::data_guides_test {
namespace {

using nlohmann::json;

// Version d@1 is also what a guide on this item records as its mathRevisionId, so apply_args
// expects it by default.
const json kPets = {{"itemId", "d"}, {"versionId", "d@1"}};

// Pets counted by kind, as captured and in a case that also names the
// height as its x column; a third case no step looks at.
const json kDataPlan = {
    {"version", 1},
    {"profile", {{"id", "finite-data-v1"}, {"version", 1}}},
    {"title", "Which pet"},
    {"cases",
     {{{"id", "byHeight"}, {"values", {{"xColumnId", "height"}}}}, {{"id", "unused"}, {"values", json::object()}}}},
    {"steps",
     {{{"id", "counts"},
       {"title", "Pets by kind"},
       {"explanation", "Count each kind."},
       {"operation",
        {{"ruleId", "data_frequency"},
         {"ruleVersion", 1},
         {"caseIds", {"current", "byHeight"}},
         {"arguments", {{"columnId", "pet"}}}}}}}}};

// A notebook on a real store whose current document holds the Pets item
// "d" (four observations), and the chat fake answering with kDataPlan.
class DataGuidesTest : public testing::GuideStartTest {
 protected:
  // GoogleTest builds a new fixture for each test, so an item removed or a result rewritten in one
  // test is not seen by the next.
  DataGuidesTest() {
    testing::DataDocumentBuilder built(notebook);
    built.pets();
    testing::store_data_document(*test.service, notebook, built);
  }

  CommandAnswer start(json target) {
    // The chat answer has to be queued before the command runs, since starting the guide is what
    // asks for it.
    fake.respond(testing::streamed_chat_answer(kDataPlan.dump()));
    return test.run("start_guide", start_args(target, "Which pet is the most common?"));
  }

  // A guide started on the target, waited for until it is complete.
  std::string guide_for(json target) {
    auto receipt = start(std::move(target));
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A refused start
    // therefore goes on with an empty id and fails again at the wait below.
    EXPECT_TRUE(receipt) << receipt.error().message;
    const std::string guide = receipt ? (*receipt)["requestId"].get<std::string>() : std::string();
    // The receipt only names the request. The checked result is read from the stored attempt
    // afterwards, so callers must not get the id before the guide has completed.
    EXPECT_EQ(test.wait_for_event(guide, "guideComplete")["status"], "complete");
    return guide;
  }

  json stored_context(const std::string& guide) {
    auto guard = lock_notebook_store(*test.service);
    EXPECT_TRUE(guard);
    auto text = store_query_value<std::string>(guard->connection(),
                                               "SELECT data FROM tutor_contexts WHERE request_id=?1", {guide});
    // A failed read gives a null value, so the caller's comparisons fail instead of the parse
    // throwing on absent text.
    EXPECT_TRUE(text) << text.error().message;
    return text ? json::parse(*text) : json();
  }

  std::int64_t count(const char* sql) {
    auto guard = lock_notebook_store(*test.service);
    // No row count can be -1, so a failed read does not pass for the zero rows a test expects.
    return guard ? store_query_value<std::int64_t>(guard->connection(), sql).value_or(-1) : -1;
  }

  // The stored result changed as a restored copy might hold it.
  void rewrite_result(const std::string& guide, const json& result) {
    // The result column is replaced underneath the commands. A null result is written as JSON
    // null, which stands for a guide without a checked result. A failing ASSERT here leaves only
    // this helper, not the calling test.
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    ASSERT_TRUE(store_execute(guard->connection(), "UPDATE guide_attempts SET result=?1 WHERE id=?2",
                              {core::print_json_value(result), guide}));
  }

  json apply_args(const std::string& guide, const json& case_id, const json& step_id = "counts",
                  const json& expected = "d@1") {
    // The defaults make a request that is accepted for a chosen case of the plan, so a refusal
    // test changes one argument at a time. The expected version is taken as JSON so that null can
    // be sent too.
    return test.edit(notebook,
                     {{"guideId", guide}, {"caseId", case_id}, {"stepId", step_id}, {"expectedMathRevisionId", expected}});
  }

  json data_view() {
    auto view = test.run("read_data_view", {{"notebookId", notebook}});
    EXPECT_TRUE(view) << view.error().message;
    return view ? *view : json();
  }
};

TEST_F(DataGuidesTest, ADataGuideIsCheckedOnTheCapturedRowsWhichItNeverStores) {
  const std::string guide = guide_for({{"item", kPets}});
  json stored = attempt(guide);
  json& anchor = stored["anchor"];
  EXPECT_EQ(anchor["profile"], (json{{"id", "finite-data-v1"}, {"version", 1}}));
  EXPECT_EQ(anchor["mathRevisionId"], "d@1");
  EXPECT_EQ(anchor["snapshot"]["context"]["id"], "d-context");
  // The excerpt holds all four Pets observations, while the full chunks must be absent from both
  // stored copies of the snapshot: the attempt's anchor and the tutor context.
  EXPECT_EQ(anchor["snapshot"]["rowExcerpt"].size(), 4u);
  EXPECT_FALSE(anchor["snapshot"].contains("localChunks"));
  json context = stored_context(guide);
  EXPECT_FALSE(context["guideAnchor"]["snapshot"].contains("localChunks"));
  EXPECT_TRUE(context["mathematicalRevisionId"].is_null());
  EXPECT_EQ(context["questionContext"], (json{{"contextVersionId", "d-context"}, {"itemRef", kPets}, {"kind", "item"}}));
  EXPECT_NE(fake.requests().at(0).body.find("finite-data-v1"), std::string::npos);

  // The check ran on the rows: two cats and two dogs in both cases.
  json& result = stored["result"];
  // Non-const operator[] on a null value would silently create the members asked for, so a missing
  // result has to end the test here.
  ASSERT_TRUE(result.is_object()) << stored.dump();
  EXPECT_EQ(result["status"], "ready") << result.dump();
  json& step = result["steps"][0];
  EXPECT_EQ(step["status"], "passed");
  // The step's caseIds are current and byHeight, in that order, so card 0 is the plain capture and
  // card 1 carries the case's xColumnId beside the step's own columnId.
  ASSERT_EQ(step["cards"].size(), 2u);
  EXPECT_EQ(step["cards"][0]["label"], "Captured observations");
  EXPECT_EQ(step["cards"][1]["label"], "Recipe byHeight");
  EXPECT_EQ(step["cards"][1]["evidence"]["arguments"]["xColumnId"], "height");
  // Members are read with at(), which throws on a missing key, whereas operator[] on a const value
  // requires the key to exist.
  for (const json& card : step.at("cards")) {
    const json& bins = card.at("evidence").at("result").at("bins");
    ASSERT_EQ(bins.size(), 2u) << card.dump();
    EXPECT_EQ(bins.at(0).at("key"), "c:cat");
    EXPECT_EQ(bins.at(1).at("count"), 2);
  }

  // A retry is checked on the rows again.
  fake.respond(testing::streamed_chat_answer(kDataPlan.dump()));
  // A retry is a new attempt with its own requestId, so it is waited for and read under that id.
  // Steps equal to the first attempt's show that the rows were available to its check as well.
  auto retried = test.run("retry_guide", test.edit(notebook, {{"guideId", guide}}));
  ASSERT_TRUE(retried) << retried.error().message;
  const std::string again = (*retried)["requestId"].get<std::string>();
  EXPECT_EQ(test.wait_for_event(again, "guideComplete")["status"], "complete");
  EXPECT_EQ(attempt(again)["result"]["steps"], result["steps"]);
}

TEST_F(DataGuidesTest, OnlyADataSelectionOfTheCapturedVersionReplacesTheItemContext) {
  const json own = {{"kind", "dataSelection"},
                    {"itemRef", kPets},
                    {"contextId", "d-context"},
                    {"selection", {{"arguments", {{"recipe", {{"missing", "excludeWithCounts"}}}}}}}};
  // Each variant differs from the fitting selection in one field, so the context id and the item
  // version are shown to be compared separately.
  json other_context = own;
  other_context["contextId"] = "d-context-2";
  json other_item = own;
  other_item["itemRef"] = {{"itemId", "d"}, {"versionId", "d@2"}};
  for (const json& stale : {other_context, other_item}) {
    SCOPED_TRACE(stale.dump());
    testing::expect_command_error(start({{"item", kPets}, {"questionContext", stale}}), "stale_context",
                                  "Choose this Data version's selection.");
  }
  // Both refusals come before an attempt is stored, so a stale selection leaves no half-started
  // guide behind.
  EXPECT_EQ(count("SELECT count(*) FROM guide_attempts"), 0);

  // The selection's arguments are the recipe the item is captured under.
  const std::string selected = guide_for({{"item", kPets}, {"questionContext", own}});
  EXPECT_EQ(stored_context(selected)["questionContext"], own);
  EXPECT_EQ(attempt(selected)["anchor"]["snapshot"]["recipe"], (json{{"missing", "excludeWithCounts"}}));

  // Another domain's selection is not this item's: the item is asked about
  // in its captured context. A proof named beside it changes nothing, for a
  // data item is tried first.
  const json probability = {{"kind", "probabilitySelection"},
                            {"itemRef", kPets},
                            {"contextId", "d-context"},
                            {"selection", {{"kind", "input"}, {"inputId", "height"}}}};
  // The probability selection names the same item and context as the accepted one, so only its
  // kind keeps it from being used. It has no arguments either, which is why the captured recipe
  // below is empty.
  const std::string plain = guide_for(
      {{"item", kPets}, {"questionContext", probability}, {"proofRef", {{"proofId", "p"}, {"versionId", "p@1"}}}});
  EXPECT_EQ(attempt(plain)["anchor"]["profile"]["id"], "finite-data-v1");
  EXPECT_EQ(stored_context(plain)["questionContext"],
            (json{{"contextVersionId", "d-context"}, {"itemRef", kPets}, {"kind", "item"}}));
  EXPECT_EQ(attempt(plain)["anchor"]["snapshot"]["recipe"], json::object());
}

TEST_F(DataGuidesTest, ACheckedRecipeOpensInTheDataViewWithoutAnUndoStep) {
  const std::string guide = guide_for({{"item", kPets}});
  struct Refused {
    const char* name;
    json args;
    const char* code;
    const char* message;
  };
  const char* kUnchecked = "Choose a successfully calculated recipe.";
  // The case "unused" is in the plan, but the step's caseIds leave it out, so it gets past the
  // case lookup and fails for want of a passed card. The case "tall" is in no plan and is already
  // not_found.
  const std::vector<Refused> refused{
      {"another version expected", apply_args(guide, "current", "counts", "d@2"), "stale_guide",
       "Choose the captured Data guide."},
      {"no version expected", apply_args(guide, "current", "counts", nullptr), "stale_guide",
       "Choose the captured Data guide."},
      {"a case the guide lacks", apply_args(guide, "tall"), "not_found", "Choose a checked recipe."},
      {"a step the guide lacks", apply_args(guide, "current", "sums"), "unchecked_recipe", kUnchecked},
      {"a case the step never calculated", apply_args(guide, "unused"), "unchecked_recipe", kUnchecked},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.name);
    testing::expect_command_error(test.run("apply_guided_case", r.args), r.code, r.message);
  }
  // Generation 0 with no items is the answer while no view is stored, so none of the refusals
  // wrote one.
  EXPECT_EQ(data_view(), (json{{"generation", 0}, {"items", json::object()}}));

  // Without a stored view the recipe opens at generation 1.
  const std::int64_t actions = count("SELECT count(*) FROM notebook_actions");
  // The arguments are kept in one object because the replay below must send exactly the same
  // command.
  const json apply = apply_args(guide, "current");
  auto applied = test.run("apply_guided_case", apply);
  ASSERT_TRUE(applied) << applied.error().code << ": " << applied.error().message;
  const json attempt_result = attempt(guide)["result"];
  ASSERT_TRUE(attempt_result.is_object());
  json step = attempt_result["steps"][0];
  json view = data_view();
  EXPECT_EQ(view["generation"], 1);
  // The card's whole argument object becomes the view's single calculation. It has no xColumnId,
  // so the view shows its columnId, pet.
  EXPECT_EQ(view["items"]["d"], (json{{"calculations", {step["cards"][0]["evidence"]["arguments"]}},
                                      {"columnId", "pet"},
                                      {"lens", "distribution"},
                                      {"recipe", json::object()}}));
  EXPECT_EQ(count("SELECT count(*) FROM notebook_actions"), actions);
  // A repeated command answers its receipt without reading the guide again.
  rewrite_result(guide, nullptr);
  // With the result now null, running the command again would be refused as invalid_data. Success
  // with an equal answer can only come from the receipt.
  auto replayed = test.run("apply_guided_case", apply);
  ASSERT_TRUE(replayed) << replayed.error().message;
  EXPECT_EQ(*replayed, *applied);
  // The case byHeight is applied from this result below, so it has to be put back first.
  rewrite_result(guide, attempt_result);

  // After a view saved at generation 4, the next is 5; a pair's x column is
  // what the view shows.
  ASSERT_TRUE(test.run("set_data_view", test.edit(notebook, {{"generation", 4}})));
  ASSERT_TRUE(test.run("apply_guided_case", apply_args(guide, "byHeight")));
  view = data_view();
  EXPECT_EQ(view["generation"], 5);
  EXPECT_EQ(view["items"]["d"]["columnId"], "height");
  // The new calculation replaces the one from the first apply; the two are not collected in a
  // list.
  EXPECT_EQ(view["items"]["d"]["calculations"], json::array({step["cards"][1]["evidence"]["arguments"]}));
  EXPECT_EQ(count("SELECT count(*) FROM notebook_actions"), actions);
}

TEST_F(DataGuidesTest, ARestoredGuideWhoseRecipeDoesNotFitTheItemIsRefused) {
  const std::string guide = guide_for({{"item", kPets}});
  json result = attempt(guide)["result"];
  // This is a reference into result, so changing it changes what rewrite_result stores. The copy
  // in original must be taken before the first change.
  json& arguments = result["steps"][0]["cards"][0]["evidence"]["arguments"];
  struct Changed {
    const char* name;
    const char* key;
    json value;
  };
  const std::vector<Changed> changes{
      {"an unknown column", "columnId", "weight"},
      {"a column id that is no text", "columnId", 3},
      {"an unknown pair column", "yColumnId", "weight"},
      {"another item", "item", {{"itemId", "e"}, {"versionId", "e@1"}}},
      {"a filter on an unknown column", "recipe",
       {{"filter", {{"kind", "isMissing"}, {"columnId", "weight"}}}}},
      {"a recipe that does not read", "recipe", json::array()},
  };
  const json original = arguments;
  for (const Changed& c : changes) {
    SCOPED_TRACE(c.name);
    // Without the reset, changes would pile up: yColumnId "weight" from the third entry would
    // still be there to cause the refusal of the fourth, hiding whether the item itself is
    // compared.
    arguments = original;
    arguments[c.key] = c.value;
    rewrite_result(guide, result);
    testing::expect_command_error(test.run("apply_guided_case", apply_args(guide, "current")), "invalid_data",
                                  "The notebook command or stored record is invalid.");
  }
  // None of the refused recipes reached the view, which is still the unsaved one.
  EXPECT_EQ(data_view()["generation"], 0);
  // A guide without a checked result has no recipe to open.
  rewrite_result(guide, nullptr);
  testing::expect_command_error(test.run("apply_guided_case", apply_args(guide, "current")), "invalid_data",
                                "The notebook command or stored record is invalid.");

  // Once the item's version is gone from the document, the guide is stale.
  arguments = original;
  // A valid result is stored again before the item is removed, so the removal is the only reason
  // left to refuse. The expected version still matches the captured one, hence the message about
  // changed observations rather than the one about choosing the captured guide.
  rewrite_result(guide, result);
  ASSERT_TRUE(test.run("remove_math_item", test.edit(notebook, {{"item", kPets}})));
  testing::expect_command_error(test.run("apply_guided_case", apply_args(guide, "current")), "stale_guide",
                                "The observations changed. Start a guide for the current dataset.");
}

}  // namespace
}  // namespace kelvra::app::data_guides_test

/*
 * Starts guides on a stored counting item through the service and checks what the store holds
 * afterwards, with a prepared plan as the model's answer. The fixture adds the item to the
 * notebook of the shared guide fixture, whose helpers build the arguments and read the attempt.
 * One test follows a guide to completion and then tries to apply a case; the other sends a
 * selection of another context and expects no attempt to be stored.
 */
#include "app/commands/counting_guides.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/testing/guide_start.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/service_fixture.h"
#include "app/testing/stored_guide_items.h"

namespace kelvra::app::counting_guides_test {
namespace {

using nlohmann::json;

const json kCounting = {{"itemId", "c"}, {"versionId", "c@1"}};

class CountingGuidesTest : public testing::GuideStartTest {
 protected:
  // The base fixture is built first, so its service and notebook are ready when the item is
  // written.
  CountingGuidesTest() {
    auto guard = lock_notebook_store(*test.service);
    if (!guard) std::abort();
    testing::write_counting_guide_item(guard->connection(), notebook);
  }

  // The base has to be named: this function hides the inherited one, so an unqualified call would
  // not find the version with two arguments.
  json start_args(const json& target) { return GuideStartTest::start_args(target, "What if the group were larger?"); }
};

TEST_F(CountingGuidesTest, ACountingGuideIsCheckedOnTheCapturedItemAndNeverApplied) {
  fake.respond(testing::streamed_chat_answer(testing::counting_guide_plan().dump()));
  auto receipt = test.run("start_guide", start_args({{"item", kCounting}}));
  ASSERT_TRUE(receipt) << receipt.error().message;
  const std::string guide = (*receipt)["requestId"].get<std::string>();
  EXPECT_EQ(test.wait_for_event(guide, "guideComplete")["status"], "complete");
  EXPECT_NE(fake.requests().at(0).body.find("finite-counting-v1"), std::string::npos);

  const json stored = attempt(guide);
  const json& anchor = stored["anchor"];
  EXPECT_EQ(anchor["profile"], (json{{"id", "finite-counting-v1"}, {"version", 1}}));
  // The item's version id takes the place of a math revision, and it is what apply_guided_case is
  // given as the expected revision below.
  EXPECT_EQ(anchor["mathRevisionId"], "c@1");
  EXPECT_EQ(anchor["snapshot"]["context"]["id"], "c-context");
  const json& result = stored["result"];
  EXPECT_EQ(result["status"], "ready");
  ASSERT_EQ(result["cases"].size(), 2u);
  const json& step = result["steps"][0];
  EXPECT_EQ(step["lens"], "outcomes");
  ASSERT_EQ(step["cards"].size(), 2u);
  EXPECT_EQ(step["cards"][0]["label"], "Captured Counting");
  // The value is text, so it is compared with "10" and not with the number; the proposed case
  // brings it down to "5".
  EXPECT_EQ(step["cards"][0]["evidence"]["result"]["value"], "10");
  EXPECT_EQ(step["cards"][1]["label"], "Proposed case: c2");
  EXPECT_EQ(step["cards"][1]["evidence"]["result"]["value"], "5");
  {
    // The guard lives in this block only and is released before the next command runs.
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    // The query needs no WHERE, as one guide has been started. Its payload had no questionContext,
    // so the stored context is the item itself in its captured context.
    EXPECT_EQ(
        json::parse(
            store_query_value<std::string>(guard->connection(), "SELECT data FROM guide_message_contexts").value()),
        (json{{"contextVersionId", "c-context"}, {"itemRef", kCounting}, {"kind", "item"}}));
  }

  // A case is never applied as an edit: the family sends the person to the
  // item's review in its own words.
  testing::expect_command_error(
      test.run("apply_guided_case",
               test.edit(notebook, {{"guideId", guide}, {"caseId", "c2"}, {"expectedMathRevisionId", "c@1"}})),
      "review_required", "Review counting changes before accepting them.");
}

TEST_F(CountingGuidesTest, ASelectionOfAnotherCountingVersionIsRefusedBeforeAnythingIsStored) {
  // The item and its version are the right ones and only the context id differs, so the refusal
  // rests on the context alone.
  const json selection = {{"kind", "countingSelection"},
                          {"itemRef", kCounting},
                          {"contextId", "another-context"},
                          {"selection", {{"kind", "parameter"}, {"parameterId", "k"}}}};
  testing::expect_command_error(
      test.run("start_guide", start_args({{"item", kCounting}, {"questionContext", selection}})), "invalid_context",
      "Choose a selection from this counting version.");
  auto guard = lock_notebook_store(*test.service);
  ASSERT_TRUE(guard);
  EXPECT_EQ(store_query_value<std::int64_t>(guard->connection(), "SELECT count(*) FROM guide_attempts").value(), 0);
}

}  // namespace
}  // namespace kelvra::app::counting_guides_test

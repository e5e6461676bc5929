/*
 * Runs probability guides through the `start_guide` command against a scripted chat answer and a
 * stored probability item. One test follows a guide from its receipt to the stored attempt and the
 * refusal to apply its case; the other shows a refused start that leaves no attempt behind.
 */
#include "app/commands/probability_guides.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "app/testing/guide_start.h"
#include "app/testing/provider_test_settings.h"
#include "app/testing/service_fixture.h"
#include "app/testing/stored_guide_items.h"

namespace kelvra::app::probability_guides_test {
namespace {

using nlohmann::json;

// The reference has to name the item and version that the fixture's constructor writes, since the
// tests start their guides on it.
const json kWeighted = {{"itemId", "w"}, {"versionId", "w@1"}};

class ProbabilityGuidesTest : public testing::GuideStartTest {
 protected:
  // GoogleTest's fatal assertions cannot be used in a constructor, so a failed lock aborts. The
  // guard is released when the constructor ends, before a test runs its first command.
  ProbabilityGuidesTest() {
    auto guard = lock_notebook_store(*test.service);
    if (!guard) std::abort();
    testing::write_probability_guide_item(guard->connection(), notebook);
  }

  json start_args(const json& target) { return GuideStartTest::start_args(target, "What if C never came up?"); }
};

TEST_F(ProbabilityGuidesTest, AProbabilityGuideIsCheckedOnTheCapturedItemAndNeverApplied) {
  // The answer is queued before the start, so that it is ready when the guide asks the chat model.
  fake.respond(testing::streamed_chat_answer(testing::probability_guide_plan().dump()));
  // A selection of another family's kind is not this item's: the item is
  // asked about in its recorded context.
  const json other_kind = {{"kind", "dataSelection"}, {"itemRef", kWeighted}, {"contextId", "w-context"},
                           {"selection", json::object()}};
  auto receipt = test.run("start_guide", start_args({{"item", kWeighted}, {"questionContext", other_kind}}));
  ASSERT_TRUE(receipt) << receipt.error().message;
  const std::string guide = (*receipt)["requestId"].get<std::string>();
  // The receipt gives only the id to follow; the attempt's result is read after the completion
  // event.
  EXPECT_EQ(test.wait_for_event(guide, "guideComplete")["status"], "complete");
  EXPECT_NE(fake.requests().at(0).body.find("finite-probability-v1"), std::string::npos);

  const json stored = attempt(guide);
  const json& anchor = stored["anchor"];
  EXPECT_EQ(anchor["profile"], (json{{"id", "finite-probability-v1"}, {"version", 1}}));
  // For an item of this family the anchor's `mathRevisionId` holds the item's version id.
  EXPECT_EQ(anchor["mathRevisionId"], "w@1");
  EXPECT_EQ(anchor["snapshot"]["context"]["id"], "w-context");
  const json& result = stored["result"];
  EXPECT_EQ(result["status"], "ready");
  ASSERT_EQ(result["cases"].size(), 2u);
  const json& step = result["steps"][0];
  EXPECT_EQ(step["lens"], "space");
  EXPECT_EQ(step["status"], "passed");
  // The step checks the captured item beside the proposed case, so the change shows as two exact
  // fractions: 1/2 as captured and 1/1 in case c2. Numerators and denominators are compared as
  // text.
  ASSERT_EQ(step["cards"].size(), 2u);
  EXPECT_EQ(step["cards"][0]["label"], "Captured Probability");
  EXPECT_EQ(step["cards"][0]["evidence"]["result"]["probability"],
            (json{{"denominator", "2"}, {"numerator", "1"}}));
  EXPECT_EQ(step["cards"][1]["label"], "Proposed case: c2");
  EXPECT_EQ(step["cards"][1]["evidence"]["result"]["probability"],
            (json{{"denominator", "1"}, {"numerator", "1"}}));
  {
    // The stored context has kind "item", not the "dataSelection" that was sent. The inner block
    // releases the store guard before the next command runs.
    auto guard = lock_notebook_store(*test.service);
    ASSERT_TRUE(guard);
    EXPECT_EQ(
        json::parse(
            store_query_value<std::string>(guard->connection(), "SELECT data FROM guide_message_contexts").value()),
        (json{{"contextVersionId", "w-context"}, {"itemRef", kWeighted}, {"kind", "item"}}));
  }

  // A case is never applied as an edit: the family sends the person to the
  // item's review in its own words.
  testing::expect_command_error(
      test.run("apply_guided_case",
               test.edit(notebook, {{"guideId", guide}, {"caseId", "c2"}, {"expectedMathRevisionId", "w@1"}})),
      "review_required", "Review probability changes before accepting them.");
}

TEST_F(ProbabilityGuidesTest, ASelectionOfAnotherProbabilityVersionIsRefusedBeforeAnythingIsStored) {
  // The kind and the item match here and only `contextId` differs from the item's "w-context", so
  // the refusal rests on the context alone. No chat answer is queued for this test.
  const json selection = {{"kind", "probabilitySelection"},
                          {"itemRef", kWeighted},
                          {"contextId", "another-context"},
                          {"selection", {{"kind", "input"}, {"inputId", "wA"}}}};
  testing::expect_command_error(
      test.run("start_guide", start_args({{"item", kWeighted}, {"questionContext", selection}})), "invalid_context",
      "Choose a selection from this probability version.");
  auto guard = lock_notebook_store(*test.service);
  ASSERT_TRUE(guard);
  EXPECT_EQ(store_query_value<std::int64_t>(guard->connection(), "SELECT count(*) FROM guide_attempts").value(), 0);
}

}  // namespace
}  // namespace kelvra::app::probability_guides_test

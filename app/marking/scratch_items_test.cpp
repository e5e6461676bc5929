#include "app/marking/scratch_items.h"

#include <gtest/gtest.h>

#include "app/marking/scratch_operations.h"
#include "app/testing/scratch_notebook.h"

namespace kelvra::app::scratch_items_test {
namespace {

using nlohmann::json;

TEST(ScratchItems, AcceptsAnExpressionAndRecordsAStepBetweenTwoItems) {
  testing::ScratchNotebook scratch;
  EXPECT_TRUE(scratch_document(scratch.context.scratch_state).is_null());

  const json premise = scratch.accept("2x + 1 = 5");
  ASSERT_TRUE(premise.is_object());
  EXPECT_TRUE(premise["itemId"].is_string());
  const json conclusion = scratch.accept("2x = 4");
  EXPECT_NE(conclusion["itemId"], premise["itemId"]);
  EXPECT_EQ(scratch_document(scratch.context.scratch_state)["items"].size(), 2u);

  auto recorded = scratch.run(append_working_step_and_read(scratch.context, premise, "2x = 4", "equivalent"));
  ASSERT_TRUE(recorded) << recorded.error().message;
  const auto* step = std::get_if<RecordedStep>(&*recorded);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->step["evidence"][0]["outcome"], "established") << step->step.dump();
}

TEST(ScratchItems, TextsThatAreNoSingleItemAreNotAccepted) {
  testing::ScratchNotebook scratch;
  for (const char* text : {"2x + 1 = 5\nx = 2", "este texto"}) {
    SCOPED_TRACE(text);
    auto outcome = scratch.run(accept_scratch_expression(scratch.context, text));
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_TRUE(std::holds_alternative<ScratchItemNotAccepted>(*outcome));
  }
}

// After each applied change the marker's state holds what reopening the
// notebook shows in every part the marker reads: the summary, the document,
// the newest review batch and the draft.
TEST(ScratchItems, AnAppliedChangeLeavesTheStateAsReopeningWould) {
  testing::ScratchNotebook scratch;
  const auto expect_as_reopened = [&](const char* after) {
    SCOPED_TRACE(after);
    auto reopened = scratch.test.run("open_notebook", {{"notebookId", scratch.context.scratch_state["notebook"]["id"]}});
    ASSERT_TRUE(reopened) << reopened.error().message;
    for (const char* part : {"notebook", "mathDocument", "mathReviewBatchId", "draft"}) {
      EXPECT_EQ(scratch.context.scratch_state[part], (*reopened)[part]) << part;
    }
  };
  const json premise = scratch.accept("2x + 1 = 5");
  ASSERT_TRUE(premise.is_object());
  expect_as_reopened("an accepted item");
  auto recorded = scratch.run(append_working_step_and_read(scratch.context, premise, "2x = 4", "equivalent"));
  ASSERT_TRUE(recorded) << recorded.error().message;
  expect_as_reopened("a working step");
  auto saved = scratch.run(apply_scratch_command(scratch.context, "save_expression_draft",
                                                 {{"expression", "x = 2"}, {"intent", "detach"}}));
  EXPECT_TRUE(std::holds_alternative<ScratchApplied>(saved));
  expect_as_reopened("a saved draft");
}

TEST(ScratchItems, AppliedChangesGoAtTheLatestRevisionAndAFailedReopeningKeepsTheState) {
  testing::ScratchNotebook scratch;
  const json before = scratch.context.scratch_state["notebook"]["revision"];
  auto applied = scratch.run(apply_scratch_command(scratch.context, "save_expression_draft",
                                                   {{"expression", "x = 1"}, {"intent", "detach"}}));
  EXPECT_TRUE(std::holds_alternative<ScratchApplied>(applied));
  EXPECT_NE(scratch.context.scratch_state["notebook"]["revision"], before);

  // A stale revision is refused, and the state is still refreshed.
  scratch.context.scratch_state["notebook"]["revision"] = before;
  auto refused = scratch.run(apply_scratch_command(scratch.context, "save_expression_draft",
                                                   {{"expression", "x = 2"}, {"intent", "detach"}}));
  ASSERT_TRUE(std::holds_alternative<ScratchRefused>(refused));
  EXPECT_NE(scratch.context.scratch_state["notebook"]["revision"], before);

  // A notebook that cannot be reopened: the state stays as it was.
  scratch.context.scratch_state["notebook"]["id"] = "gone";
  auto lost = scratch.run(apply_scratch_command(scratch.context, "save_expression_draft",
                                                {{"expression", "x = 3"}, {"intent", "detach"}}));
  EXPECT_TRUE(std::holds_alternative<ScratchRefreshFailed>(lost));
  EXPECT_EQ(scratch.context.scratch_state["notebook"]["id"], "gone");
}

TEST(ScratchOperations, AskTheRegisteredOperationsAndCountTheRelationQuestions) {
  testing::ScratchNotebook scratch;
  const json item = scratch.accept("2x + 1 = 5");
  ASSERT_TRUE(item.is_object());

  const ScratchRelation equivalent = scratch.run(check_equivalent(scratch.context, item, "x = 2"));
  EXPECT_EQ(equivalent.outcome, "established");
  EXPECT_EQ(equivalent.code, "established");
  const ScratchRelation wrong = scratch.run(check_equivalent(scratch.context, item, "x = 3"));
  EXPECT_EQ(wrong.outcome, "refuted");
  EXPECT_EQ(scratch.context.questions, 2u);

  const json missing{{"itemId", "none"}, {"versionId", "none"}};
  const ScratchRelation failed = scratch.run(check_equivalent(scratch.context, missing, "x = 2"));
  EXPECT_EQ(failed.outcome, "");
  EXPECT_FALSE(failed.code.empty());
  EXPECT_TRUE(failed.reply.is_null());
  EXPECT_EQ(scratch.context.questions, 3u);

  const auto solutions = scratch.run(solve_or_expand(scratch.context, item, true));
  ASSERT_TRUE(solutions);
  EXPECT_EQ((*solutions)["kind"], "solutions");
  EXPECT_EQ((*solutions)["symbol"], "x");
  EXPECT_EQ((*solutions)["values"], json::array({{{"denominator", "1"}, {"numerator", "2"}}}));

  const auto slip = scratch.run(find_scratch_slip(scratch.context, item, "2x = 5 + 1", "equivalent", false));
  ASSERT_TRUE(slip);
  EXPECT_EQ((*slip)["kind"], "moved-keeps-sign") << slip->dump();

  EXPECT_EQ(symbol_name_of_id("s:x"), "x");
  EXPECT_EQ(symbol_name_of_id("s:x:y"), "x:y");
  EXPECT_EQ(symbol_name_of_id("x"), "x");
  EXPECT_EQ(symbol_name_of_id(7), "");
}

}  // namespace
}  // namespace kelvra::app::scratch_items_test

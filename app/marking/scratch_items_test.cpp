/*
 * Accepts expressions into a working document, records steps between them and asks relation
 * questions, then checks both the answers and what the document holds. Each test builds its own
 * `scratch`, so item and question counts start from nothing. Refusals are expected as values
 * inside a successful Result, which is why the tests look first at the Result and then at the
 * variant in it.
 */
#include "app/marking/scratch_items.h"

#include <gtest/gtest.h>

#include "app/marking/scratch_operations.h"
#include "app/testing/working_document.h"

namespace kelvra::app::scratch_items_test {
namespace {

using nlohmann::json;

TEST(ScratchItems, AcceptsAnExpressionAndRecordsAStepBetweenTwoItems) {
  testing::WorkingDocument scratch;
  EXPECT_EQ(scratch.context.document.item_count(), 0u);

  const json premise = scratch.accept("2x + 1 = 5");
  ASSERT_TRUE(premise.is_object());
  EXPECT_TRUE(premise["itemId"].is_string());
  const json conclusion = scratch.accept("2x = 4");
  // Two accepted texts must give two distinct items, not one overwritten.
  EXPECT_NE(conclusion["itemId"], premise["itemId"]);
  EXPECT_EQ(scratch.context.document.item_count(), 2u);

  // A step's conclusion becomes an item of its own, held by the document.
  auto recorded = scratch.run(append_working_step_and_read(scratch.context, premise, "2x = 4", "equivalent"));
  ASSERT_TRUE(recorded) << recorded.error().message;
  // A Result with a value is not yet a recorded step, since a refused step is a value as well.
  const auto* step = std::get_if<RecordedStep>(&*recorded);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->outcome, "established");
  ASSERT_TRUE(step->conclusion["itemId"].is_string());
  // The count rises from 2 to 3 although "2x = 4" had been accepted before: the step does not
  // reuse the equal item.
  EXPECT_EQ(scratch.context.document.item_count(), 3u);
  // The conclusion's reference must serve as the starting item of a further question, just as an
  // accepted item does.
  const ScratchRelation from_conclusion = scratch.run(check_equivalent(scratch.context, step->conclusion, "x = 2"));
  EXPECT_EQ(from_conclusion.outcome, "established");

  // The premise gives x = 2 and "2x = 5" gives x = 5/2. A step found false is still recorded, with
  // its outcome saying so; `std::get` would throw if it had been refused instead.
  auto refuted = scratch.run(append_working_step_and_read(scratch.context, premise, "2x = 5", "equivalent"));
  ASSERT_TRUE(refuted);
  EXPECT_EQ(std::get<RecordedStep>(*refuted).outcome, "refuted");
}

// A copy of the document goes on apart: what one accepts the other never
// holds, so a judging carried on from a kept state leaves that state as it
// was.
TEST(ScratchItems, ACopyOfTheDocumentGoesOnApart) {
  testing::WorkingDocument scratch;
  const json premise = scratch.accept("3x = 6");
  // Taken after the first item, so both sides start from one item; the copy then reaches 2 while
  // the original stays at 1.
  MarkerDocument copy = scratch.context.document;
  EXPECT_TRUE(std::holds_alternative<ScratchItemAccepted>(copy.accept_expression("x = 2")));
  EXPECT_EQ(copy.item_count(), 2u);
  EXPECT_EQ(scratch.context.document.item_count(), 1u);
  const ScratchRelation still = scratch.run(check_equivalent(scratch.context, premise, "x = 2"));
  EXPECT_EQ(still.outcome, "established");
}

// The document takes no item past its limit: the step that would add one
// is refused with the limit's code.
TEST(ScratchItems, AFullDocumentRefusesTheNextStep) {
  testing::WorkingDocument scratch;
  // The premise has to go in while there is still room, before the document is filled.
  const json premise = scratch.accept("2x = 4");
  scratch.fill_document_to(kMarkerItemLimit);
  auto refused = scratch.run(append_working_step_and_read(scratch.context, premise, "x = 2", "equivalent"));
  ASSERT_TRUE(refused);
  const auto* step = std::get_if<RefusedStep>(&*refused);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->error.code, kDocumentLimitCode);
  // The count stays exactly at the limit, so the refused step left no item behind.
  EXPECT_EQ(scratch.context.document.item_count(), kMarkerItemLimit);
}

TEST(ScratchItems, TextsThatAreNoSingleItemAreNotAccepted) {
  testing::WorkingDocument scratch;
  // One text holds two equations on separate lines, the other is words and no mathematics.
  for (const char* text : {"2x + 1 = 5\nx = 2", "este texto"}) {
    SCOPED_TRACE(text);
    auto outcome = scratch.run(accept_scratch_expression(scratch.context, text));
    // Not being accepted is an outcome, not a failure, so the Result must hold a value here.
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_TRUE(std::holds_alternative<ScratchItemNotAccepted>(*outcome));
  }
}

TEST(ScratchOperations, AskTheRegisteredOperationsAndCountTheRelationQuestions) {
  testing::WorkingDocument scratch;
  const json item = scratch.accept("2x + 1 = 5");
  ASSERT_TRUE(item.is_object());

  const ScratchRelation equivalent = scratch.run(check_equivalent(scratch.context, item, "x = 2"));
  EXPECT_EQ(equivalent.outcome, "established");
  EXPECT_EQ(equivalent.code, "established");
  const ScratchRelation wrong = scratch.run(check_equivalent(scratch.context, item, "x = 3"));
  EXPECT_EQ(wrong.outcome, "refuted");
  // Both questions count, whatever their outcome.
  EXPECT_EQ(scratch.context.questions, 2u);

  // A reference to no item: the outcome is empty and the reply null, the code gives the reason,
  // and the question is counted all the same.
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
  // From 2x + 1 = 5 follows x = 2, given as the fraction 2/1 with both parts as text.
  EXPECT_EQ((*solutions)["values"], json::array({{{"denominator", "1"}, {"numerator", "2"}}}));

  // Moving the 1 across should give 2x = 5 - 1; written as 5 + 1, the term has kept its sign.
  const auto slip = scratch.run(find_scratch_slip(scratch.context, item, "2x = 5 + 1", "equivalent", false));
  ASSERT_TRUE(slip);
  EXPECT_EQ((*slip)["kind"], "moved-keeps-sign") << slip->dump();

  EXPECT_EQ(symbol_name_of_id("s:x"), "x");
  // Only the leading "s:" is taken off, so a later colon stays in the name. A text without it
  // comes back as it is, and a value that is no text gives an empty name.
  EXPECT_EQ(symbol_name_of_id("s:x:y"), "x:y");
  EXPECT_EQ(symbol_name_of_id("x"), "x");
  EXPECT_EQ(symbol_name_of_id(7), "");
}

}  // namespace
}  // namespace kelvra::app::scratch_items_test

/*
 * Exercises the working document through a test context: items are accepted, steps appended
 * between them, and questions asked of them, with replies checked down to their codes. The cases
 * share no state, since each builds its own WorkingDocument. Item counts and the context's
 * question counter are checked along the way, because they show what a call leaves behind besides
 * its reply.
 */
#include "app/marking/document_items.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/marking/document_questions.h"
#include "app/testing/working_document.h"

namespace kelvra::app::document_items_test {
namespace {

using nlohmann::json;

TEST(DocumentItems, AcceptsAnExpressionAndRecordsAStepBetweenTwoItems) {
  testing::WorkingDocument working;
  EXPECT_EQ(working.context.document.item_count(), 0u);

  const json premise = working.accept("2x + 1 = 5");
  ASSERT_TRUE(premise.is_object());
  EXPECT_TRUE(premise["itemId"].is_string());
  const json conclusion = working.accept("2x = 4");
  EXPECT_NE(conclusion["itemId"], premise["itemId"]);
  EXPECT_EQ(working.context.document.item_count(), 2u);

  // A step's conclusion becomes an item of its own, held by the document.
  auto recorded =
      working.run(append_working_step_and_read(working.context, item_naming_of(premise), "2x = 4", "equivalent"));
  ASSERT_TRUE(recorded) << recorded.error().message;
  const auto* step = std::get_if<RecordedStep>(&*recorded);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->outcome, "established");
  ASSERT_FALSE(step->conclusion.item_id.empty());
  // Two accepted items plus the step's conclusion make three: the conclusion "2x = 4" is added
  // even though an item with the same text was accepted above.
  EXPECT_EQ(working.context.document.item_count(), 3u);
  const RelationAnswer from_conclusion = working.run(check_equivalent(working.context, step->conclusion, "x = 2"));
  EXPECT_EQ(from_conclusion.outcome, "established");

  // "2x + 1 = 5" gives x = 2 and "2x = 5" gives x = 5/2, so the step is refuted. It still comes
  // back as a RecordedStep; a wrong step is a recorded outcome, not a refusal.
  auto refuted =
      working.run(append_working_step_and_read(working.context, item_naming_of(premise), "2x = 5", "equivalent"));
  ASSERT_TRUE(refuted);
  EXPECT_EQ(std::get<RecordedStep>(*refuted).outcome, "refuted");
}

// A copy of the document goes on apart: what one accepts the other never
// holds, so a judging carried on from a kept state leaves that state as it
// was.
TEST(DocumentItems, ACopyOfTheDocumentGoesOnApart) {
  testing::WorkingDocument working;
  const json premise = working.accept("3x = 6");
  MarkerDocument copy = working.context.document;
  EXPECT_TRUE(std::holds_alternative<ItemAccepted>(copy.accept_expression("x = 2")));
  EXPECT_EQ(copy.item_count(), 2u);
  EXPECT_EQ(working.context.document.item_count(), 1u);
  // The premise's reference, taken before the copy was made, must still find its item in the
  // original document.
  const RelationAnswer still =
      working.run(check_equivalent(working.context, testing::item_ref_of(premise), "x = 2"));
  EXPECT_EQ(still.outcome, "established");
}

// The document takes no item past its limit: the step that would add one
// is refused with the limit's code.
TEST(DocumentItems, AFullDocumentRefusesTheNextStep) {
  testing::WorkingDocument working;
  const json premise = working.accept("2x = 4");
  // With the document already at kMarkerItemLimit, the conclusion of the next step would be one
  // item too many. The refusal arrives as a RefusedStep inside a successful result, so the result
  // itself is still expected to hold a value.
  working.fill_document_to(kMarkerItemLimit);
  auto refused =
      working.run(append_working_step_and_read(working.context, item_naming_of(premise), "x = 2", "equivalent"));
  ASSERT_TRUE(refused);
  const auto* step = std::get_if<RefusedStep>(&*refused);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->error.code, kDocumentLimitCode);
  EXPECT_EQ(working.context.document.item_count(), kMarkerItemLimit);
}

// Two lines in one text, and plain words, both yield ItemNotAccepted as a value; the error side of
// the result stays unused.
TEST(DocumentItems, TextsThatAreNoSingleItemAreNotAccepted) {
  testing::WorkingDocument working;
  for (const char* text : {"2x + 1 = 5\nx = 2", "este texto"}) {
    SCOPED_TRACE(text);
    auto outcome = working.run(accept_expression_item(working.context, text));
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_TRUE(std::holds_alternative<ItemNotAccepted>(*outcome));
  }
}

TEST(DocumentQuestions, AskTheRegisteredOperationsAndCountTheRelationQuestions) {
  testing::WorkingDocument working;
  const json item = working.accept("2x + 1 = 5");
  ASSERT_TRUE(item.is_object());

  const ItemRef ref = testing::item_ref_of(item);
  const RelationAnswer equivalent = working.run(check_equivalent(working.context, ref, "x = 2"));
  EXPECT_EQ(equivalent.outcome, "established");
  EXPECT_EQ(equivalent.code, "established");
  const RelationAnswer wrong = working.run(check_equivalent(working.context, ref, "x = 3"));
  EXPECT_EQ(wrong.outcome, "refuted");
  EXPECT_EQ(working.context.questions, 2u);

  // No item has these ids, so the question fails instead of being judged: the outcome is empty,
  // the code says why and the reply is null. The counter still goes from 2 to 3, because failed
  // questions count too.
  const json missing{{"itemId", "none"}, {"versionId", "none"}};
  const RelationAnswer failed =
      working.run(check_equivalent(working.context, testing::item_ref_of(missing), "x = 2"));
  EXPECT_EQ(failed.outcome, "");
  EXPECT_FALSE(failed.code.empty());
  EXPECT_TRUE(failed.reply().is_null());
  EXPECT_EQ(working.context.questions, 3u);

  // 2x + 1 = 5 gives 2x = 4 and x = 2, written as the exact fraction 2/1 with its parts as
  // strings.
  const auto solutions = working.run(solve_or_expand(working.context, ref, true));
  ASSERT_TRUE(solutions);
  EXPECT_EQ((**solutions)["kind"], "solutions");
  EXPECT_EQ((**solutions)["symbol"], "x");
  EXPECT_EQ((**solutions)["values"], json::array({{{"denominator", "1"}, {"numerator", "2"}}}));

  // The 1 changed sides without changing sign: 5 + 1 stands where 5 - 1 belongs.
  const auto slip = working.run(find_line_slip(working.context, ref, "2x = 5 + 1", "equivalent", false));
  ASSERT_TRUE(slip);
  EXPECT_EQ((**slip)["kind"], "moved-keeps-sign") << (*slip)->dump();

  // The split is at the first colon, so "s:x:y" keeps "x:y"; an id without a colon is returned
  // whole, and a value that is not a string gives an empty name.
  EXPECT_EQ(symbol_name_of_id("s:x"), "x");
  EXPECT_EQ(symbol_name_of_id("s:x:y"), "x:y");
  EXPECT_EQ(symbol_name_of_id("x"), "x");
  EXPECT_EQ(symbol_name_of_id(7), "");
}

}  // namespace
}  // namespace kelvra::app::document_items_test

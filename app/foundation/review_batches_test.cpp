/*
 * Follows a LaTeX reading through both halves of a review: it is cut into a batch of statements,
 * and the batch is then written out as the segmentation answer. The cutting cases check the text
 * of each statement and what the batch carries along, and a separate test covers the limit. The
 * answer test adds an item by hand to reach a case that cutting a text does not produce.
 */
#include "app/foundation/review_batches.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace kelvra::app::review_batches_test {
namespace {

using nlohmann::json;

std::vector<std::string> statements_of(const Batch& batch) {
  std::vector<std::string> texts;
  for (const json& item : batch.items) texts.push_back(item["text"].get<std::string>());
  return texts;
}

// Every line ends in a line break, the last one too, and that trailing break must not count as a
// statement: `lines(32)` is expected to give exactly 32.
std::string lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "x = " + std::to_string(i) + "\n";
  return text;
}

TEST(ReviewBatchFromReading, CutsAReadingIntoItsStatements) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> statements;
  };
  // In the first case the frames and the row break become line breaks and the "&" is dropped,
  // leaving " x+1=2 " and " x=1 " to be trimmed. Only the ends are trimmed, so "a & b" keeps both
  // inner spaces.
  const Case cases[] = {
      {"an aligned block", R"(\begin{aligned} x+1&=2 \\ x&=1 \end{aligned})", {"x+1=2", "x=1"}},
      {"dollar marks", "$x=1$ $$y=2$$", {"x=1", "y=2"}},
      {"inline brackets", R"(\(a\)\(b\))", {"a", "b"}},
      {"display brackets and align", "\\[ a \\]\r\n\\begin{align} b \\end{align}", {"a", "b"}},
      {"blank and dollar-only lines", "  \n$$\n $ \n\t\nx = 1", {"x = 1"}},
      {"an ampersand that is no alignment mark", "a & b", {"a  b"}},
      {"empty", "", {}},
      {"equal statements stay two", "x = 1\nx = 1", {"x = 1", "x = 1"}},
      {"thirty-two statements", lines(32), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto batch = review_batch_from_reading("n1", "d1", std::nullopt, c.text, {json{{"kind", "page"}}});
    ASSERT_TRUE(batch) << batch.error().message;
    // The row for the limit leaves its statements empty, so it is recognised by its text and
    // checked by count alone.
    if (c.text == lines(32)) {
      EXPECT_EQ(batch->items.size(), 32u);
      continue;
    }
    EXPECT_EQ(statements_of(*batch), c.statements);
    std::set<std::string> scopes;
    for (const json& item : batch->items) {
      EXPECT_EQ(item["sources"], json::array({json{{"kind", "page"}}}));
      // Collected in a set, so a repeated scope id makes the set smaller than the batch; the row
      // with two equal statements depends on this.
      scopes.insert(item["scopeId"].get<std::string>());
    }
    EXPECT_EQ(scopes.size(), batch->items.size()) << "every statement has a scope of its own";
    EXPECT_EQ(batch->notebook_id, "n1");
    EXPECT_EQ(batch->base_document_id, "d1");
    EXPECT_FALSE(batch->draft_version_id);
    // The length of a UUID in its usual text form, 32 digits and four hyphens.
    EXPECT_EQ(batch->id.size(), 36u);
    EXPECT_EQ(batch->created_at, "");
  }
}

TEST(ReviewBatchFromReading, RefusesMoreThanThirtyTwoStatements) {
  // One more than the limit, the smallest count that is refused; 32 is accepted above.
  auto refused = review_batch_from_reading("n1", std::nullopt, std::nullopt, lines(33), {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "review_limit");
  EXPECT_EQ(refused.error().message,
            "Select at most 32 mathematical items for one review; the complete reading stays saved.");
}

TEST(SegmentationAnswer, ShowsEveryItemWithTheJoinedDraftText) {
  auto batch = review_batch_from_reading("n1", std::nullopt, "v1", "x=1\ny=2", {});
  ASSERT_TRUE(batch);
  // An item without text still takes its place in the draft: it adds the separator and nothing
  // after it, hence the line break at the end of the expected "x=1\ny=2\n".
  batch->items.push_back(json{{"scopeId", "s-extra"}, {"sources", json::array()}});  // no text
  // One input for three items, so the later rows are read with an empty object. The input changes
  // the first row to "x=3", but the draft text keeps the batch's own "x=1".
  const json answer = segmentation_answer(*batch, {json{{"text", "x=3"}}});
  EXPECT_EQ(answer["draftText"], "x=1\ny=2\n");
  EXPECT_EQ(answer["batchId"], batch->id);
  EXPECT_TRUE(answer["baseDocumentId"].is_null());
  EXPECT_EQ(answer["draftVersionId"], "v1");
  EXPECT_EQ(answer["segmentation"], "Confirm the role of every line; all source text remains saved.");
  ASSERT_EQ(answer["items"].size(), 3u);
  // The first row is read with the caller's input at its position.
  EXPECT_EQ(answer["items"][0]["text"], "x=3");
  EXPECT_EQ(answer["items"][1]["text"], "y=2");
  EXPECT_EQ(answer["items"][2]["index"], 2);
}

}  // namespace
}  // namespace kelvra::app::review_batches_test

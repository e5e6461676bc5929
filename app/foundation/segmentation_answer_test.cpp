/*
 * Checks the answer on a batch read from two lines of text with a hand-made third item, and the
 * collecting of texts by itself.
 */
#include "app/foundation/segmentation_answer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/review_batches.h"

namespace kelvra::app::segmentation_answer_test {
namespace {

using nlohmann::json;

TEST(SegmentationAnswer, ShowsEveryItemWithTheJoinedDraftText) {
  auto batch = review_batch_from_reading("n1", std::nullopt, "v1", "x=1\ny=2", {});
  ASSERT_TRUE(batch);
  // Its empty text is joined as well, which is why the expected draft text ends in a line feed.
  batch->items.push_back(json{{"scopeId", "s-extra"}, {"sources", json::array()}});  // no text
  const json answer = segmentation_answer(*batch, {json{{"text", "x=3"}}});
  EXPECT_EQ(answer["draftText"], "x=1\ny=2\n");
  EXPECT_EQ(answer["batchId"], batch->id);
  EXPECT_TRUE(answer["baseDocumentId"].is_null());
  EXPECT_EQ(answer["draftVersionId"], "v1");
  EXPECT_EQ(answer["segmentation"], "Confirm the role of every line; all source text remains saved.");
  ASSERT_EQ(answer["items"].size(), 3u);
  // The first row is read with the caller's input at its position.
  EXPECT_EQ(answer["items"][0]["text"], "x=3");
  // One input was given for three items, so this row is read with an empty object and keeps its
  // own text.
  EXPECT_EQ(answer["items"][1]["text"], "y=2");
  EXPECT_EQ(answer["items"][2]["index"], 2);
}

TEST(SegmentationAnswer, TextMembersAreCollectedOnePerValue) {
  // The number 3, the absent member and the bare string all give empty texts, yet each keeps its
  // place.
  const std::vector<json> values{json{{"text", "a"}}, json{{"text", 3}}, json::object(), json("b"), json{{"text", ""}}};
  EXPECT_EQ(collect_text_members(values), (std::vector<std::string>{"a", "", "", "", ""}));
  EXPECT_TRUE(collect_text_members({}).empty());
}

}  // namespace
}  // namespace kelvra::app::segmentation_answer_test

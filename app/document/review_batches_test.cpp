#include "app/document/review_batches.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/review_rows.h"

namespace kelvra::app::review_batches_test {
namespace {

using nlohmann::json;
using testing::review_row_keys;

std::vector<std::string> statements_of(const Batch& batch) {
  std::vector<std::string> texts;
  for (const json& item : batch.items) texts.push_back(item["text"].get<std::string>());
  return texts;
}

std::string lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "x = " + std::to_string(i) + "\n";
  return text;
}

std::vector<std::string> review_all_draft_lines(std::string_view text) {
  std::vector<std::string> lines;
  while (auto line = next_draft_line(text)) lines.push_back(*line);
  EXPECT_TRUE(text.empty());
  return lines;
}

TEST(ReviewBatchFromReading, CutsAReadingIntoItsStatements) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> statements;
  };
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
    if (c.text == lines(32)) {
      EXPECT_EQ(batch->items.size(), 32u);
      continue;
    }
    EXPECT_EQ(statements_of(*batch), c.statements);
    std::set<std::string> scopes;
    for (const json& item : batch->items) {
      EXPECT_EQ(item["sources"], json::array({json{{"kind", "page"}}}));
      scopes.insert(item["scopeId"].get<std::string>());
    }
    EXPECT_EQ(scopes.size(), batch->items.size()) << "every statement has a scope of its own";
    EXPECT_EQ(batch->notebook_id, "n1");
    EXPECT_EQ(batch->base_document_id, "d1");
    EXPECT_FALSE(batch->draft_version_id);
    EXPECT_EQ(batch->id.size(), 36u);
    EXPECT_EQ(batch->created_at, "");
  }
}

TEST(ReviewBatchFromReading, RefusesMoreThanThirtyTwoStatements) {
  auto refused = review_batch_from_reading("n1", std::nullopt, std::nullopt, lines(33), {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().code, "review_limit");
  EXPECT_EQ(refused.error().message,
            "Select at most 32 mathematical items for one review; the complete reading stays saved.");
}

TEST(ScalarReviewDraftLines, KeepOnlyLinesWithContent) {
  const struct {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"x + 1 = 2\r\n\n  $$ 2x $$\n", {"x + 1 = 2", "2x"}},
      {" $$  $$\n \t\n", {}},
      {"a\rb", {"a\rb"}},  // a carriage return ends no line
      {"\u00a0y\u2003\r\nz", {"y", "z"}},
      {"$x = $y$", {"x = $y"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(review_all_draft_lines(c.text), c.lines) << c.text;
}

TEST(ScalarReviewProposals, ShareSourcesButNotScopes) {
  const json sources = json::array({{{"kind", "ink"}}});
  std::vector<json> out = {json{{"text", "earlier"}}};
  proposed_item_from_line({"x", "y"}, sources, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], (json{{"text", "earlier"}}));
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(review_row_keys(out[i]), (std::set<std::string>{"scopeId", "sources", "text"}));
    EXPECT_EQ(out[i].at("sources"), sources);
    EXPECT_EQ(out[i].at("scopeId").get<std::string>().size(), 36u);
  }
  EXPECT_EQ(out[1].at("text"), "x");
  EXPECT_EQ(out[2].at("text"), "y");
  EXPECT_NE(out[1].at("scopeId"), out[2].at("scopeId"));
}

}  // namespace
}  // namespace kelvra::app::review_batches_test

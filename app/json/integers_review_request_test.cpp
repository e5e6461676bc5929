#include "app/json/integers_review_request.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kelvra::app::integers_review_request_test {
namespace {

using nlohmann::json;

// What a member held is kept in the form its road judges, never refused by
// the reading: a reference the item lookup would not read stays unread, a
// group reference reads as the group reader reads it, and a row given as an
// array is an empty row rather than its fields by position.
TEST(IntegerReviewRequest, KeepsEachMemberAsItsRoadJudgesIt) {
  const IntegerReviewRequest read = read_integer_review_request({
      {"text", 12},
      {"replaceItem", json::array({"n", "n@1"})},
      {"scopeRef", json::array({"S", "S@1"})},
      {"inputs", json::array({json::array({"a", "3"}), {{"name", "b"}, {"id", nullptr}, {"value", 4}},
                              {{"id", 7}}})},
      {"sourceValue", "copy"},
      {"baseDocumentId", 3},
      {"fromDraft", "true"},
  });
  EXPECT_FALSE(read.text);
  ASSERT_TRUE(read.replace_item);
  EXPECT_FALSE(read.replace_item->null);
  EXPECT_FALSE(read.replace_item->value);
  ASSERT_TRUE(read.scope_ref && read.scope_ref->value);
  EXPECT_EQ(*read.scope_ref->value, (ScopeRef{"S", "S@1"}));
  ASSERT_TRUE(read.inputs && read.inputs->value);
  const std::vector<IntegerInputRow>& rows = *read.inputs->value;
  ASSERT_EQ(rows.size(), 3U);
  EXPECT_FALSE(rows[0].name);
  EXPECT_TRUE(rows[0].value->is_null());
  EXPECT_EQ(rows[1].name, "b");
  ASSERT_TRUE(rows[1].id);
  EXPECT_TRUE(rows[1].id->null);
  EXPECT_EQ(rows[1].value, 4);
  ASSERT_TRUE(rows[2].id);
  EXPECT_FALSE(rows[2].id->null);
  EXPECT_FALSE(rows[2].id->value);
  ASSERT_TRUE(read.source_value);
  EXPECT_FALSE(read.source_value->null);
  EXPECT_FALSE(read.source_value->value);
  ASSERT_TRUE(read.base_document_id);
  EXPECT_FALSE(read.base_document_id->null || read.base_document_id->value);
  EXPECT_FALSE(read.from_draft);

  const IntegerReviewRequest nulls = read_integer_review_request({{"inputs", nullptr}, {"scopeRef", nullptr}});
  ASSERT_TRUE(nulls.inputs && nulls.scope_ref);
  EXPECT_TRUE(nulls.inputs->null && nulls.scope_ref->null);
  EXPECT_FALSE(nulls.replace_item);
  EXPECT_FALSE(read_integer_review_request(json::array({"a=1", "x"})).text);
}

}  // namespace
}  // namespace kelvra::app::integers_review_request_test

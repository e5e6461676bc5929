#include "app/json/item_request.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kelvra::app::item_request_test {
namespace {

using nlohmann::json;

struct Case {
  const char* label;
  json arguments;
  std::optional<ItemRef> item;
  std::optional<std::string> context_version_id;
  std::optional<std::string> operation;
};

// A member in another form than the road's is kept as the road judges it,
// never refused by the reading; the road's refusal comes later, in its turn.
TEST(ItemRequest, ReadsEachMemberAsItsRoadJudgesIt) {
  const ItemRef ref{"i", "v"};
  const std::vector<Case> cases = {
      {"every member",
       {{"item", {{"itemId", "i"}, {"versionId", "v"}, {"extra", 1}}},
        {"contextVersionId", "c"},
        {"operation", "op"},
        {"offset", 3}},
       ref,
       "c",
       "op"},
      {"nothing given", json::object(), std::nullopt, std::nullopt, std::nullopt},
      {"item with a number id",
       {{"item", {{"itemId", 1}, {"versionId", "v"}}}},
       std::nullopt,
       std::nullopt,
       std::nullopt},
      {"item without a version", {{"item", {{"itemId", "i"}}}}, std::nullopt, std::nullopt, std::nullopt},
      {"item as the array of its fields", {{"item", {"i", "v"}}}, std::nullopt, std::nullopt, std::nullopt},
      {"item null", {{"item", nullptr}}, std::nullopt, std::nullopt, std::nullopt},
      {"context version null", {{"contextVersionId", nullptr}}, std::nullopt, "", std::nullopt},
      {"context version a number", {{"contextVersionId", 7}}, std::nullopt, "", std::nullopt},
      {"operation not text", {{"operation", {{"name", "op"}}}}, std::nullopt, std::nullopt, std::nullopt},
      {"arguments an array", json::array({ref.item_id, "c", "op"}), std::nullopt, std::nullopt, std::nullopt},
      {"arguments a text", "op", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    const ItemRequest request = read_item_request(c.arguments);
    EXPECT_EQ(request.item, c.item) << c.label;
    EXPECT_EQ(request.context_version_id, c.context_version_id) << c.label;
    EXPECT_EQ(request.operation, c.operation) << c.label;
    EXPECT_EQ(request.as_received(), c.arguments) << c.label;
  }
}

// The members only some commands read keep what those commands tell apart:
// a context id given as null still names a context (one that is never the
// item's), a cursor given as null is none while one of another form names
// no view, and members recorded as sent stay as sent.
TEST(ItemRequest, KeepsTheCommandsMembersAsTheyJudgeThem) {
  const ItemRequest given = read_item_request({{"item", {{"itemId", "i"}, {"versionId", "v"}, {"extra", 1}}},
                                               {"contextId", "c"},
                                               {"cursor", {{"fingerprint", "f"}, {"offset", "12"}}},
                                               {"title", "T"},
                                               {"explanation", 4},
                                               {"runId", 7},
                                               {"mode", {{"kind", "m"}}},
                                               {"inputs", nullptr}});
  ASSERT_TRUE(given.context_id);
  EXPECT_EQ(given.context_id->value, "c");
  ASSERT_TRUE(given.cursor && given.cursor->value);
  EXPECT_EQ(given.cursor->value->fingerprint, "f");
  EXPECT_EQ(given.cursor->value->offset, json("12"));
  EXPECT_EQ(given.title, "T");
  EXPECT_FALSE(given.explanation);
  EXPECT_EQ(given.run_id, json(7));
  EXPECT_EQ(given.mode, (json{{"kind", "m"}}));
  EXPECT_TRUE(given.given->is_null() && given.node_id->is_null() && given.prefix->is_null());
  EXPECT_EQ(given.inputs, std::optional<json>(nullptr));
  EXPECT_FALSE(given.parameters || given.values);

  const ItemRequest other = read_item_request({{"contextId", nullptr}, {"cursor", json::array({"f", 0})}});
  ASSERT_TRUE(other.context_id);
  EXPECT_FALSE(other.context_id->value);
  ASSERT_TRUE(other.cursor);
  EXPECT_FALSE(other.cursor->null || other.cursor->value);
  const ItemRequest null_cursor = read_item_request({{"cursor", nullptr}, {"contextId", 3}});
  EXPECT_FALSE(core::json_given_not_null(null_cursor.cursor));
  EXPECT_FALSE(null_cursor.context_id->value);
  EXPECT_FALSE(read_item_request(json::object()).context_id);

  // Another operation on the same item names it as this request received it.
  const ItemRequest sibling = same_item_request(given, {{"operation", "op"}, {"item", nullptr}});
  EXPECT_EQ(sibling.as_received(), (json{{"item", given.item_as_sent()}, {"operation", "op"}}));
  EXPECT_EQ(sibling.item, (ItemRef{"i", "v"}));
  EXPECT_TRUE(read_item_request(json::array()).item_as_sent().is_null());
}

TEST(ItemRequest, RequiresAnOperationInTheCommandsWords) {
  EXPECT_EQ(*require_item_operation(read_item_request(json{{"operation", "op"}})), "op");
  for (const json& arguments : {json::object(), json{{"operation", 3}}, json{{"operation", nullptr}}}) {
    const auto refused = require_item_operation(read_item_request(arguments));
    ASSERT_FALSE(refused) << arguments;
    EXPECT_EQ(refused.error().code, "invalid_request");
    EXPECT_EQ(refused.error().message, "Missing operation.");
  }
}

}  // namespace
}  // namespace kelvra::app::item_request_test

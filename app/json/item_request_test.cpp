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
    EXPECT_EQ(request.arguments(), c.arguments) << c.label;
  }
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

/*
 * Exercises the item, context and group-reference readers against one small state of three item
 * versions and a single context. The item cases start from raw JSON payloads and pass through
 * `read_item_naming`, so they cover how a malformed request arrives at the lookup as well as the
 * lookup itself. Refusals are compared by code and message, since both reach the user.
 */
#include "app/foundation/request_readers.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

namespace kelvra::app::request_readers_test {
namespace {

using nlohmann::json;

// The item id comes before the version id here, and both are plain strings, so swapped arguments
// would compile and quietly build the wrong state.
Item item_version(std::string item_id, std::string version_id, std::optional<std::string> context_id) {
  Item item;
  item.id = std::move(version_id);
  item.item_id = std::move(item_id);
  item.context_version_id = std::move(context_id);
  return item;
}

// Holds two versions of "item-a", so that the item id alone does not settle a match, and "b1"
// without a context. Only "ctx-a" is loaded: "a2" records "ctx-a2", which the state lacks.
MathDocumentState two_item_state() {
  MathDocumentState state;
  state.items = {item_version("item-a", "a1", "ctx-a"), item_version("item-b", "b1", std::nullopt),
                 item_version("item-a", "a2", "ctx-a2")};
  Context context;
  context.id = "ctx-a";
  state.contexts = {context};
  return state;
}

TEST(FindDocumentItem, MatchesBothIdsAndChecksANamedContext) {
  const MathDocumentState state = two_item_state();
  const json a1 = {{"itemId", "item-a"}, {"versionId", "a1"}};
  const json b1 = {{"itemId", "item-b"}, {"versionId", "b1"}};
  struct Case {
    const char* name;
    json payload;
    std::string expected;  // the version id found, or the refusal's code
  };
  // The last rows separate a context that is absent from one that is null or empty. For "b1",
  // which records none, leaving the member out succeeds, but giving null or "" counts as naming a
  // context and is stale.
  const Case cases[] = {
      {"right reference, no context named", {{"item", a1}}, "a1"},
      {"context named and recorded", {{"item", a1}, {"contextVersionId", "ctx-a"}}, "a1"},
      {"another version of the item", {{"item", {{"itemId", "item-a"}, {"versionId", "a2"}}}}, "a2"},
      {"an item without context, none named", {{"item", b1}}, "b1"},
      {"another item's itemId", {{"item", {{"itemId", "item-b"}, {"versionId", "a1"}}}}, "stale_item"},
      {"versionId not text", {{"item", {{"itemId", "item-a"}, {"versionId", 1}}}}, "stale_item"},
      {"item not an object", {{"item", "a1"}}, "stale_item"},
      {"no item", json::object(), "stale_item"},
      {"payload not an object", json::array(), "stale_item"},
      {"another context named", {{"item", a1}, {"contextVersionId", "ctx-b"}}, "stale_context"},
      {"null context named", {{"item", a1}, {"contextVersionId", nullptr}}, "stale_context"},
      {"null context named, item without one", {{"item", b1}, {"contextVersionId", nullptr}}, "stale_context"},
      {"empty context named, item without one", {{"item", b1}, {"contextVersionId", ""}}, "stale_context"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A payload that is no object, or whose reference is malformed, is not refused by the reader;
    // it yields a naming without an item, and the lookup then answers stale_item.
    auto found = find_document_item(state, read_item_naming(c.payload));
    if (found) {
      EXPECT_EQ((*found)->id, c.expected);
      // A reference into the state, not a copy.
      bool held = false;
      // Compares addresses, because an equal copy would pass a comparison of ids.
      for (const Item& item : state.items) held = held || &item == *found;
      EXPECT_TRUE(held);
    } else {
      EXPECT_EQ(found.error().code, c.expected);
      EXPECT_EQ(found.error().message, c.expected == "stale_item"
                                           ? "This item version is absent from the selected document."
                                           : "Use this item's recorded context.");
    }
  }
}

TEST(FindItemContext, FindsTheRecordedContextVersion) {
  const MathDocumentState state = two_item_state();
  auto found = find_item_context(state, state.items[0]);
  ASSERT_TRUE(found);
  EXPECT_EQ((*found)->id, "ctx-a");
  // No context recorded, or one the state did not load.
  for (const Item* item : {&state.items[1], &state.items[2]}) {
    // Two different causes share one refusal: "b1" records no context, and "a2" records one that
    // the state does not hold.
    auto missing = find_item_context(state, *item);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().code, "invalid_request");
    EXPECT_EQ(missing.error().message, "The mathematical context is unavailable.");
    EXPECT_FALSE(missing.error().transport);
  }
}

TEST(ReadScopeRefValue, ReadsTheReferenceOrRefusesAsInvalidData) {
  auto read = read_scope_ref_value(json{{"scopeId", "s"}, {"versionId", "v"}});
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (ScopeRef{"s", "v"}));
  // A missing member, a value that is no object, and a member of the wrong type. Each must give
  // the same error as a whole, not just the same code.
  for (const json& bad : {json{{"scopeId", "s"}}, json("s"), json{{"scopeId", "s"}, {"versionId", 3}}}) {
    auto refused = read_scope_ref_value(bad);
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.error(), invalid_data_error());
  }
}

}  // namespace
}  // namespace kelvra::app::request_readers_test

/*
 * Checks how a counting item's specification, its recorded context and its captured context are
 * read from a notebook, and which refusal each broken input meets. Most tests build a notebook
 * with CountingItemsBuilder, alter the workspace or a copied JSON value, and compare the answer
 * with an exact "code: message" text. The last two tests form one path: load_counting_item_context
 * makes the captured JSON, and read_counting_guide_context turns that JSON back into a state.
 */
#include "app/finite_items/counting_item.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/counting_items.h"
#include "core/json/format.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::CountingItemsBuilder;
using testing::choose_group_specification;

// Joins code and message so that one comparison pins both; a refusal with the right code but
// another wording fails the test.
std::string refusal_text(const AppError& error) { return error.code + ": " + error.message; }

// The two functions judge differently. is_counting_investigation stays true for version 2, version
// 1.0 or an extra family member, because the id still matches, while the reader refuses all three.
// Member order makes no difference to either.
TEST(CountingItem, SpecificationIsReadUnderExactlyTheCountingFamily) {
  // Written by the engine's own writer, so a successful read must give back a specification equal
  // to the one it came from.
  const json payload = core::wire_write_counting_specification_value(choose_group_specification());
  json wrong_kind = payload;
  // Only the payload's kind changes here. The family still matches, so the refusal has to come
  // from the engine's reading of the payload and not from the family check.
  wrong_kind["kind"] = "countingInvestigations";
  const struct {
    const char* label;
    std::optional<json> meaning;
    bool counting;        // is_counting_investigation
    std::string refusal;  // empty: read
  } cases[] = {
      {"members in another order", json{{"payload", payload}, {"family", {{"version", 1}, {"id", "counting-investigation-v1"}}}},
       true, ""},
      {"version 2", json{{"family", {{"id", "counting-investigation-v1"}, {"version", 2}}}, {"payload", payload}}, true,
       "family_unavailable: This counting needs a compatible family reader."},
      {"version 1.0", json{{"family", {{"id", "counting-investigation-v1"}, {"version", 1.0}}}, {"payload", payload}},
       true, "family_unavailable: This counting needs a compatible family reader."},
      {"an extra family member",
       json{{"family", {{"id", "counting-investigation-v1"}, {"version", 1}, {"x", 0}}}, {"payload", payload}}, true,
       "family_unavailable: This counting needs a compatible family reader."},
      {"another family", json{{"family", {{"id", "integer-investigation-v1"}, {"version", 1}}}, {"payload", payload}},
       false, "family_unavailable: This counting needs a compatible family reader."},
      {"no meaning", std::nullopt, false, "invalid_request: Review the meaning of this Counting item."},
      {"no payload", json{{"family", {{"id", "counting-investigation-v1"}, {"version", 1}}}}, true,
       "invalid_data: The notebook command or stored record is invalid."},
      {"a specification the engine refuses",
       json{{"family", {{"id", "counting-investigation-v1"}, {"version", 1}}}, {"payload", wrong_kind}}, true,
       "invalid_counting: Name the counting space and use at most sixteen pools and parameters."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Item item;
    item.meaning = c.meaning;
    EXPECT_EQ(is_counting_investigation(item), c.counting);
    // The item is otherwise default-built, so the outcome rests on its meaning alone.
    auto read = read_counting_item_specification(item);
    if (c.refusal.empty()) {
      ASSERT_TRUE(read) << read.error().message;
      EXPECT_EQ(*read, choose_group_specification());
    } else {
      // ASSERT rather than EXPECT, since error() may only be called on a result that holds no
      // value.
      ASSERT_FALSE(read);
      EXPECT_EQ(refusal_text(read.error()), c.refusal);
    }
  }
}

// An item finds its context by context version id, scope and notebook together; changing one of
// the three is enough to lose it.
TEST(CountingItem, RecordedContextIsTheFirstWithTheItemsIdsOnly) {
  CountingItemsBuilder notebook;
  notebook.counting("c", choose_group_specification(), {{"k", "3"}});
  CountingContext twin = notebook.context("c");
  // The twin keeps the ids and differs only in its bindings, so an id lookup alone cannot tell the
  // two apart and list order decides.
  twin.bindings.clear();
  notebook.workspace().counting_contexts.push_back(twin);
  const Item& item = notebook.item("c");
  auto found = find_item_counting_context(notebook.workspace(), item);
  ASSERT_TRUE(found);
  // Compares addresses: the answer must point at the workspace's own first entry, not at the twin
  // or at a copy.
  EXPECT_EQ(*found, &notebook.workspace().counting_contexts.front());

  const std::string unavailable = "invalid_request: The recorded Counting context is unavailable.";
  // Each variant below is a fresh copy of the item with a single field changed, so each refusal
  // has one possible cause.
  Item without = item;
  without.context_version_id.reset();
  EXPECT_EQ(refusal_text(find_item_counting_context(notebook.workspace(), without).error()), unavailable);
  Item other_scope = item;
  other_scope.scope_id = "S";
  EXPECT_EQ(refusal_text(find_item_counting_context(notebook.workspace(), other_scope).error()), unavailable);
  Item other_notebook = item;
  other_notebook.notebook_id = "nb2";
  EXPECT_EQ(refusal_text(find_item_counting_context(notebook.workspace(), other_notebook).error()), unavailable);
}

// Item "c" is linked to the group and "u" is not. Both load, but "u" carries null for scope and
// scalarContext and an empty array for members, so the keys are present either way.
TEST(CountingItem, CapturedContextHoldsTheGroupOnlyWhenLinked) {
  CountingItemsBuilder notebook;
  notebook.counting("c", choose_group_specification(), {{"k", "@e"}});
  notebook.counting("u", choose_group_specification(), {{"k", "3"}}, false);

  auto linked = load_counting_item_context(notebook.workspace(), read_item_request(CountingItemsBuilder::request("c")));
  ASSERT_TRUE(linked) << linked.error().message;
  EXPECT_EQ(linked->at("profile"), (json{{"id", "finite-counting-v1"}, {"version", 1}}));
  EXPECT_EQ(linked->at("documentId"), "document-1");
  EXPECT_EQ(linked->at("sourceRevisionId"), "revision-1");
  EXPECT_EQ(linked->at("context"), wire_write_counting_context_value(notebook.context("c")));
  EXPECT_EQ(linked->at("item").at("id"), "c@1");
  EXPECT_EQ(linked->at("scope").at("id"), "S@1");
  EXPECT_EQ(linked->at("scalarContext").at("id"), "S-context");
  std::vector<std::string> members;
  for (const json& member : linked->at("members")) members.push_back(member.at("id"));
  // Asserted before front() and back() are used, which are undefined on an empty vector. The
  // group's members come in order, m1@1 to m16@1.
  ASSERT_EQ(members.size(), 16u);
  EXPECT_EQ(members.front(), "m1@1");
  EXPECT_EQ(members.back(), "m16@1");

  auto alone = load_counting_item_context(notebook.workspace(), read_item_request(CountingItemsBuilder::request("u")));
  ASSERT_TRUE(alone) << alone.error().message;
  EXPECT_TRUE(alone->at("scope").is_null());
  EXPECT_TRUE(alone->at("scalarContext").is_null());
  EXPECT_EQ(alone->at("members"), json::array());

  // The lookups' refusals, in order.
  EXPECT_EQ(refusal_text(
                load_counting_item_context(notebook.workspace(), read_item_request(CountingItemsBuilder::request("x")))
                    .error()),
            "stale_item: This item version is absent from the selected document.");
  // Item "c" and its counting context are still there, so the load gets as far as the group and
  // stops at its missing context.
  notebook.workspace().contexts.clear();
  EXPECT_EQ(refusal_text(
                load_counting_item_context(notebook.workspace(), read_item_request(CountingItemsBuilder::request("c")))
                    .error()),
            "invalid_request: The group context is unavailable.");
  // The group context is still gone, yet the message changes: the counting context is looked up
  // before the group, so its refusal comes first.
  notebook.workspace().counting_contexts.clear();
  EXPECT_EQ(refusal_text(
                load_counting_item_context(notebook.workspace(), read_item_request(CountingItemsBuilder::request("c")))
                    .error()),
            "invalid_request: The recorded Counting context is unavailable.");
}

// Follows the captured JSON back into a state: scope and scalarContext become lists of one entry
// or none, and members and item join in a single item list.
TEST(CountingItem, GuideContextHoldsOnlyTheCapturedParts) {
  CountingItemsBuilder notebook;
  notebook.counting("c", choose_group_specification(), {{"k", "@e"}});
  auto captured =
      load_counting_item_context(notebook.workspace(), read_item_request(CountingItemsBuilder::request("c")));
  ASSERT_TRUE(captured) << captured.error().message;
  // A member repeating the item stays, the item last.
  (*captured)["members"].push_back((*captured)["item"]);

  // Reads the JSON after the extra member was added, so the counts below include it.
  auto state = read_counting_guide_context(*captured);
  ASSERT_TRUE(state) << state.error().message;
  ASSERT_EQ(state->counting_contexts.size(), 1u);
  EXPECT_EQ(state->counting_contexts.front(), notebook.context("c"));
  std::vector<std::string> items;
  for (const Item& item : state->items) items.push_back(item.id);
  // 16 group members, the repeated item among the members, and the item itself: 16 + 1 + 1 = 18.
  // Removing duplicates would give 17.
  ASSERT_EQ(items.size(), 18u);
  EXPECT_EQ(items.front(), "m1@1");
  EXPECT_EQ((std::vector<std::string>(items.end() - 3, items.end())),
            (std::vector<std::string>{"m16@1", "c@1", "c@1"}));
  EXPECT_EQ(state->scopes.size(), 1u);
  EXPECT_EQ(state->contexts.size(), 1u);
  // The state has no document, so code using it must not expect one.
  EXPECT_FALSE(state->document);
  EXPECT_EQ(state->notebook_id, "nb");
  EXPECT_EQ(state->current_draft.id, "captured");
  EXPECT_EQ(state->notation, "pt");
  EXPECT_EQ(state->source_revision_id, "revision-1");

  json ungrouped = *captured;
  ungrouped["scope"] = nullptr;
  ungrouped["scalarContext"] = nullptr;
  // A source revision that is not text is read as the empty string and does not fail the call,
  // unlike the missing keys tested below.
  ungrouped["sourceRevisionId"] = 7;
  auto plain = read_counting_guide_context(ungrouped);
  ASSERT_TRUE(plain) << plain.error().message;
  EXPECT_TRUE(plain->scopes.empty());
  EXPECT_TRUE(plain->contexts.empty());
  EXPECT_EQ(plain->source_revision_id, "");

  // These three keys are required. Each round erases one from a new copy, so an earlier erasure
  // cannot cause a later refusal.
  for (const char* key : {"members", "item", "context"}) {
    json broken = *captured;
    broken.erase(key);
    auto read = read_counting_guide_context(broken);
    ASSERT_FALSE(read) << key;
    EXPECT_EQ(refusal_text(read.error()), "invalid_data: The notebook command or stored record is invalid.") << key;
  }
  // The key is present but holds an object, so presence is not enough: members has to be an array.
  json members_object = *captured;
  members_object["members"] = json::object();
  EXPECT_FALSE(read_counting_guide_context(members_object));
}

}  // namespace
}  // namespace kelvra::app

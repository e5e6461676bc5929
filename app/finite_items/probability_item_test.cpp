/*
 * Checks the reading of a probability item's specification, the lookup of its recorded context,
 * and the round trip of a captured context. Specification cases use a bare item that has only a
 * meaning, while the other tests use a notebook built in memory. Refusals are compared as "code:
 * message", so both parts are fixed by these tests.
 */
#include "app/finite_items/probability_item.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/probability_items.h"
#include "core/probability/specification_json.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::ProbabilityItemsBuilder;
using testing::weighted_outcomes_specification;

// Recognising the family and reading the specification are tested side by side because they
// differ: versions 2 and 1.0 are recognised by id but refused by the reader. Member order makes no
// difference.
TEST(ProbabilityItem, SpecificationIsReadUnderExactlyTheProbabilityFamily) {
  const json payload = weighted_outcomes_specification();
  json repeated = payload;
  // The second outcome takes the id "A", which repeats another outcome's. The payload still reads,
  // so the refusal comes from the engine's check.
  repeated["space"]["outcomes"][1]["id"] = "A";
  const json family = {{"id", "probability-investigation-v1"}, {"version", 1}};
  const struct {
    const char* label;
    std::optional<json> meaning;
    bool probability;     // is_probability_investigation
    std::string refusal;  // empty: read
  } cases[] = {
      {"members in another order",
       json{{"payload", payload}, {"family", {{"version", 1}, {"id", "probability-investigation-v1"}}}}, true, ""},
      {"version 2", json{{"family", {{"id", "probability-investigation-v1"}, {"version", 2}}}, {"payload", payload}},
       true, "family_unavailable: This probability needs a compatible family reader."},
      {"version 1.0",
       json{{"family", {{"id", "probability-investigation-v1"}, {"version", 1.0}}}, {"payload", payload}}, true,
       "family_unavailable: This probability needs a compatible family reader."},
      {"the counting family", json{{"family", {{"id", "counting-investigation-v1"}, {"version", 1}}}, {"payload", payload}},
       false, "family_unavailable: This probability needs a compatible family reader."},
      {"no meaning", std::nullopt, false, "invalid_request: Review the meaning of this Probability item."},
      {"no payload", json{{"family", family}}, true,
       "invalid_data: The notebook command or stored record is invalid."},
      {"a space the check refuses", json{{"family", family}, {"payload", repeated}}, true,
       "invalid_probability: Use distinct bounded identities and labels."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // The meaning is all the reader looks at, so the other fields can stay at their defaults.
    Item item;
    item.meaning = c.meaning;
    EXPECT_EQ(is_probability_investigation(item), c.probability);
    auto read = read_probability_item_specification(item);
    if (c.refusal.empty()) {
      ASSERT_TRUE(read) << read.error().message;
      // Writing the specification back must give the payload again, which shows that reading lost
      // nothing.
      EXPECT_EQ(core::wire_write_probability_specification_value(*read), payload);
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(testing::probability_refusal(read), c.refusal);
    }
  }
}

// The twin matches on id, notebook and scope and differs only in having no bindings. Since both
// would be accepted, the test compares addresses to prove that the earlier one is returned.
TEST(ProbabilityItem, RecordedContextIsTheFirstWithTheItemsIds) {
  ProbabilityItemsBuilder notebook;
  notebook.weighted("w");
  ProbabilityContext twin = notebook.context("w");
  twin.bindings.clear();
  // Appending may move the vector's elements, so the lookup and the address it is compared with
  // both come after this.
  notebook.workspace().probability_contexts.push_back(twin);
  const Item& item = notebook.item("w");
  auto found = find_item_probability_context(notebook.workspace(), item);
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, &notebook.workspace().probability_contexts.front());

  // One probe records no context at all; the other keeps a valid context id under a different
  // scope. Both get the same refusal.
  Item without = item;
  without.context_version_id.reset();
  Item other_scope = item;
  other_scope.scope_id = "S";
  for (const Item* probe : {&without, &other_scope}) {
    auto missing = find_item_probability_context(notebook.workspace(), *probe);
    ASSERT_FALSE(missing);
    EXPECT_EQ(testing::probability_refusal(missing),
              "invalid_request: The recorded Probability context is unavailable.");
  }
}

// "w" has a linked group and "u" has none, so the snapshot is seen both with a scope and members
// and with null and an empty array. Only the one for "w" is read back.
TEST(ProbabilityItem, CapturedContextIsReadBackIntoAStateOfItsOwn) {
  ProbabilityItemsBuilder notebook;
  notebook.probability("w", weighted_outcomes_specification(), {{"wA", "@c"}, {"wB", "2"}, {"wC", "3"}});
  notebook.weighted("u", false);

  auto linked =
      load_probability_item_context(notebook.workspace(), read_item_request(ProbabilityItemsBuilder::request("w")));
  ASSERT_TRUE(linked) << linked.error().message;
  EXPECT_EQ(linked->at("profile"), (json{{"id", "finite-probability-v1"}, {"version", 1}}));
  // The context as the stored record writes it: no copiedFrom, a null
  // parent.
  EXPECT_EQ(linked->at("context"), wire_write_probability_context_value(notebook.context("w")));
  EXPECT_FALSE(linked->at("context").contains("copiedFrom"));
  EXPECT_TRUE(linked->at("context").at("parentId").is_null());
  EXPECT_EQ(linked->at("scope").at("id"), "S@1");
  EXPECT_EQ(linked->at("members").size(), 16u);

  auto alone =
      load_probability_item_context(notebook.workspace(), read_item_request(ProbabilityItemsBuilder::request("u")));
  ASSERT_TRUE(alone) << alone.error().message;
  EXPECT_TRUE(alone->at("scope").is_null());
  EXPECT_EQ(alone->at("members"), json::array());

  auto state = read_captured_probability_context(*linked);
  ASSERT_TRUE(state) << state.error().message;
  ASSERT_EQ(state->probability_contexts.size(), 1u);
  // The context is compared whole with the notebook's, so a field lost on the way out or back
  // would show here.
  EXPECT_EQ(state->probability_contexts.front(), notebook.context("w"));
  // Members are restored before the item, so the item comes last: 16 members and the item make 17.
  EXPECT_EQ(state->items.back().id, "w@1");
  EXPECT_EQ(state->items.size(), 17u);
  EXPECT_TRUE(state->probability_runs.empty());
  EXPECT_FALSE(state->document);

  // A snapshot lacking either key must be refused as a whole, not rebuilt with a gap.
  for (const char* key : {"context", "members"}) {
    json broken = *linked;
    broken.erase(key);
    auto read = read_captured_probability_context(broken);
    ASSERT_FALSE(read) << key;
    EXPECT_EQ(testing::probability_refusal(read),
              "invalid_data: The notebook command or stored record is invalid.")
        << key;
  }
  json counting_binding = *linked;
  // A binding that carries "parameterId" is not a probability binding, so the context must not
  // read. Only the refusal is asserted here, not its text.
  counting_binding["context"]["bindings"][0]["parameterId"] = "wA";
  EXPECT_FALSE(read_captured_probability_context(counting_binding));
}

}  // namespace
}  // namespace kelvra::app

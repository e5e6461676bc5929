/*
 * Runs both family checks over small tables of hand-built JSON. Two helpers build an item and a
 * meaning; the rows then vary the id's spelling, the version's JSON type and the shape around
 * them.
 */
#include "app/foundation/item_families.h"

#include <gtest/gtest.h>

#include <utility>

#include <nlohmann/json.hpp>

namespace kelvra::app::item_families_test {
namespace {

using nlohmann::json;

// A null `meaning` leaves the field unset, so a table row can stand for an item that has none.
Item family_item(json meaning) {
  Item item;
  item.id = "version-1";
  item.item_id = "item-1";
  if (!meaning.is_null()) item.meaning = std::move(meaning);
  return item;
}

// The version is 7, so a yes from the sequence check shows that the version played no part.
json family_meaning(json family_id) {
  return {{"family", {{"id", std::move(family_id)}, {"version", 7}}}, {"payload", json::object()}};
}

TEST(FamilyItemTests, ReadOnlyTheFamilyIdOfAFoundItem) {
  struct Case {
    const char* name;
    json meaning;  // null: the item has none
    bool sequence;
  };
  const Case cases[] = {
      {"integer family", family_meaning("integer-investigation-v1"), false},
      {"sequence family, any version", family_meaning("sequence-v1"), true},
      {"family without version", {{"family", {{"id", "sequence-v1"}}}}, true},
      {"other letter case", family_meaning("Sequence-v1"), false},
      {"trailing space", family_meaning("sequence-v1 "), false},
      {"other family", family_meaning("scalar-v1"), false},
      {"id not text", family_meaning(1), false},
      {"no family", {{"payload", json::object()}}, false},
      {"family not an object", {{"family", "sequence-v1"}}, false},
      {"meaning not an object", json::array({"sequence-v1"}), false},
      {"no meaning", nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Item item = family_item(c.meaning);
    // `&item` turns into a successful lookup holding that pointer; the failed lookup is tried
    // separately below.
    EXPECT_EQ(is_sequence_family_item(&item), c.sequence);
  }
  // A failed lookup is no.
  const Result<const Item*> stale = std::unexpected(new_app_error("stale_item", "gone"));
  EXPECT_FALSE(is_sequence_family_item(stale));
}

TEST(FamilyVersionIsTwo, OnlyTheJsonInteger) {
  const struct {
    json version;  // null: the family has no version
    bool two;
  } cases[] = {{2, true}, {2U, true}, {2.0, false}, {"2", false}, {1, false}, {nullptr, false}};
  // `2U` is stored as an unsigned number, a different JSON number type from `2`, and must still
  // count as two.
  for (const auto& c : cases) {
    json family = {{"id", "scalar-v1"}};
    // A null row leaves `version` out instead of storing a JSON null.
    if (!c.version.is_null()) family["version"] = c.version;
    EXPECT_EQ(json_family_version_is_two(json{{"family", family}}), c.two) << c.version;
  }
  // A `version` beside the place where `family` belongs is not read.
  EXPECT_FALSE(json_family_version_is_two(json{{"version", 2}}));
  EXPECT_FALSE(json_family_version_is_two(json("scalar-v1")));
}

}  // namespace
}  // namespace kelvra::app::item_families_test

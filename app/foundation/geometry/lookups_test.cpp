/*
 * Pins down what counts as a match in the lookups and which entry wins when several match. The
 * lists are small and built so that a lookup comparing one text too few, or taking the last match,
 * would give a different answer; comparing addresses tells equal entries apart.
 */
#include "app/foundation/geometry/lookups.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/document/math_document_state.h"

namespace kelvra::app {
namespace {

Item version(std::string item_id, std::string id, std::string scope_id) {
  Item item;
  item.item_id = std::move(item_id);
  item.id = std::move(id);
  item.scope_id = std::move(scope_id);
  return item;
}

TEST(GeometryLookups, ItemVersionsMatchOnBothTexts) {
  // A@2 occurs under both A and B, so neither text alone identifies a version. The miss below asks
  // for B with A@1: both texts occur in the list, but not in one item.
  const StateItems items{version("A", "A@1", "C"), version("A", "A@2", "C"), version("B", "A@2", "D")};
  EXPECT_EQ(find_item_version_by_ref(items, ItemRef{"A", "A@2"}), &items[1]);
  EXPECT_EQ(find_item_version_by_ref(items, ItemRef{"B", "A@1"}), nullptr);
  // An object is claimed elsewhere when any version sits in another scope;
  // an absent scope is another scope.
  EXPECT_FALSE(item_claimed_by_other_scope(items, "A", "C"));
  EXPECT_TRUE(item_claimed_by_other_scope(items, "B", "C"));
  // A plain vector of items is used here, so the template is also tried on the kind of list an
  // edit holds.
  EXPECT_TRUE(item_claimed_by_other_scope(std::vector<Item>{version("E", "E@1", "")}, "E", "C"));
  EXPECT_FALSE(item_claimed_by_other_scope(items, "unknown", "C"));
}

TEST(GeometryLookups, ParametersMatchByIdOrName) {
  const std::vector<ConstructionParameter> parameters{{"C:parameter:t", "t", {}}, {"C:parameter:s", "s", {}}};
  EXPECT_TRUE(has_parameter_with_id_or_name(parameters, "t"));
  EXPECT_TRUE(has_parameter_with_id_or_name(parameters, "C:parameter:s"));
  EXPECT_FALSE(has_parameter_with_id(parameters, "t"));
  EXPECT_TRUE(has_parameter_with_id(parameters, "C:parameter:t"));
  // The set starts with an entry of its own, which has to survive the collecting.
  std::set<std::string, std::less<>> ids{"S:a"};
  collect_parameter_ids(parameters, ids);
  EXPECT_EQ(ids, (std::set<std::string, std::less<>>{"C:parameter:s", "C:parameter:t", "S:a"}));

  const std::vector<ContextSymbol> symbols{{"S:a", "a", "scalar"}};
  EXPECT_TRUE(has_symbol_with_id_or_name(symbols, "a"));
  EXPECT_TRUE(has_symbol_with_id_or_name(symbols, "S:a"));
  // S is only the beginning of S:a, and a partial match does not count.
  EXPECT_FALSE(has_symbol_with_id_or_name(symbols, "S"));
}

TEST(GeometryLookups, ObjectsReportsAndMembersAreFoundFirstFirst) {
  // Both objects have the id A, so only the address shows that the first one was returned.
  const std::vector<core::GeometryObject> objects{{"A", "first", {}}, {"A", "second", {}}};
  EXPECT_EQ(find_current_object(objects, "A"), &objects[0]);
  EXPECT_EQ(find_current_object(objects, "a"), nullptr);

  std::vector<core::GeometryObjectReport> reports(3);
  reports[0].status = "defined";
  reports[1].status = "invalid";
  reports[2].status = "invalid";
  EXPECT_EQ(find_first_invalid_entry(reports), &reports[1]);
  EXPECT_EQ(find_first_invalid_entry({}), nullptr);

  const std::vector<ItemRef> members{{"a", "a@1"}};
  EXPECT_TRUE(has_member_with_id(members, "a"));
  // A member's version id is not accepted in place of its item id.
  EXPECT_FALSE(has_member_with_id(members, "a@1"));
}

// A group holds an item version only when one member names both its item
// and its version; the first such group is the one. A branch's renaming
// keeps the references' order.
TEST(GeometryLookups, BranchLookupsMatchBothTextsAndKeepOrder) {
  Scope first;
  first.id = "S@1";
  first.members = {ItemRef{"a", "a@1"}};
  Scope second;
  second.id = "T@1";
  second.members = {ItemRef{"b", "b@2"}, ItemRef{"a", "a@2"}};
  // The copy keeps the members of second, so two groups hold a@2 and the earlier one has to win.
  Scope third = second;
  third.id = "U@1";
  const std::vector<Scope> scopes{first, second, third};
  EXPECT_EQ(find_scope_holding_item(scopes, version("a", "a@2", "")), &scopes[1]);
  EXPECT_EQ(find_scope_holding_item(scopes, version("a", "a@1", "")), &scopes[0]);
  // The second group has a member for b and a member for a@2, but no single member with both.
  EXPECT_EQ(find_scope_holding_item(scopes, version("b", "a@2", "")), nullptr);

  const BranchItemRefMap renamed{{"a@1", ItemRef{"x", "x@1"}}, {"b@2", ItemRef{"y", "y@1"}}};
  // The references come in the opposite order to the map's keys, so a result in key order would
  // fail.
  EXPECT_EQ(branch_map_item_refs({ItemRef{"b", "b@2"}, ItemRef{"a", "a@1"}}, renamed),
            (std::vector<ItemRef>{ItemRef{"y", "y@1"}, ItemRef{"x", "x@1"}}));
  EXPECT_TRUE(branch_map_item_refs({}, renamed).empty());
}

}  // namespace
}  // namespace kelvra::app

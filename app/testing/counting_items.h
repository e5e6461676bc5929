#pragma once

// Test support: counting items in the in-memory notebook of the number
// items (the algebra group "S" whose letters a := -7, b := 5/2, c := 1 …
// p := 14 are defined by its members; its context lists a to e). A counting item "r" has the version
// "r@1", the context "r-context" and the scope "r-scope"; its parameters
// keep the ids the specification gives them. Tests change `workspace()`
// directly for whatever the builder does not say.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json_fwd.hpp>

#include "app/finite_items/counting_item.h"
#include "app/json/counting_json.h"
#include "app/testing/number_items.h"
#include "core/counting/specification.h"
#include "core/counting/specification_json.h"

namespace kelvra::app::testing {

// Three of five people, ordered, as Chair, Secretary and Treasurer: 60.
core::CountingSpecification assign_roles_specification();

// A group of k of the same five people, unordered: C(5, k).
core::CountingSpecification choose_group_specification();

// k of the numbers 1 to n, unordered: C(n, k), with two parameters.
core::CountingSpecification choose_from_numbers_specification();

// Groups of three of the five people without Ana: the condition is the node
// "without-ana", the draw under it "group".
core::CountingSpecification groups_without_ana_specification();

// The arrangements of the letters of "ABBA": the multiset types "A" and "B",
// two copies each (6 outcomes).
core::choice::MultisetArrangement abba_arrangement(std::string id = "word");

class CountingItemsBuilder {
 public:
  // The group's context lists the letters a to e, so parameters can be
  // bound to them.
  CountingItemsBuilder();

  // A counting item whose parameters are bound as listed: {id, "3"} a typed
  // value, {id, ""} a typed parameter without value, {id, "@c"} the group's
  // letter c. Linked to the group unless `linked` is false.
  CountingItemsBuilder& counting(const std::string& item_id, const core::CountingSpecification& specification,
                                 const std::vector<std::pair<std::string, std::string>>& bindings, bool linked = true);

  Item& item(const std::string& item_id);
  CountingContext& context(const std::string& item_id);

  // Replaces the item's stored version by a copy changed by `change`
  // (stored versions are shared and never written in place).
  template <typename Change>
  CountingItemsBuilder& edit_item(const std::string& item_id, Change change) {
    StateItems items;
    for (const Item& stored : workspace().items) {
      Item copy = stored;
      if (copy.item_id == item_id) change(copy);
      items.push_back(std::move(copy));
    }
    workspace().items = std::move(items);
    return *this;
  }

  // The operation request on an item's first version.
  static nlohmann::json request(const std::string& item_id, std::string operation = "counting_count");

  // The reference {itemId, versionId} of an item's first version.
  static nlohmann::json ref(const std::string& item_id);
  // A binding as a review payload sends it.
  static nlohmann::json local(const std::string& parameter_id, nlohmann::json value);
  nlohmann::json scalar(const std::string& parameter_id, std::string_view letter) const;

  MathDocumentState& workspace();

  NumberItemsBuilder numbers;
};

}  // namespace kelvra::app::testing

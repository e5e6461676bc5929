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
#include <nlohmann/json.hpp>

#include "app/finite_items/counting_item.h"
#include "app/json/counting_json.h"
#include "app/testing/number_items.h"
#include "core/counting/specification.h"
#include "core/counting/specification_json.h"

namespace kelvra::app::testing {

// Three of five people, ordered, as Chair, Secretary and Treasurer: 60.
inline core::CountingSpecification assign_roles_specification() {
  using namespace core;
  return CountingSpecification{
      .kind = "countingInvestigation",
      .name = "Assign roles",
      .parameters = {},
      .pools = {pool::Named{"people",
                            "People",
                            {core::Member{"ana", "Ana"}, core::Member{"ben", "Ben"}, core::Member{"cai", "Cai"},
                             core::Member{"dev", "Dev"}, core::Member{"eli", "Eli"}}}},
      .root = choice::Draw{"roles", "people", size_ref::Literal{"3"}, "ordered", "forbidden",
                           std::vector<std::string>{"Chair", "Secretary", "Treasurer"}},
  };
}

// A group of k of the same five people, unordered: C(5, k).
inline core::CountingSpecification choose_group_specification() {
  using namespace core;
  CountingSpecification specification = assign_roles_specification();
  specification.name = "Choose a group";
  specification.parameters = {CountingParameter{"k", "k"}};
  specification.root = choice::Draw{"group", "people", size_ref::Parameter{"k"}, "unordered", "forbidden", {}};
  return specification;
}

// k of the numbers 1 to n, unordered: C(n, k), with two parameters.
inline core::CountingSpecification choose_from_numbers_specification() {
  using namespace core;
  CountingSpecification specification = choose_group_specification();
  specification.name = "Choose numbers";
  specification.parameters = {CountingParameter{"n", "n"}, CountingParameter{"k", "k"}};
  specification.pools = {pool::Indexed{"numbers", "Numbers", size_ref::Parameter{"n"}}};
  specification.root = choice::Draw{"group", "numbers", size_ref::Parameter{"k"}, "unordered", "forbidden", {}};
  return specification;
}

// Groups of three of the five people without Ana: the condition is the node
// "without-ana", the draw under it "group".
inline core::CountingSpecification groups_without_ana_specification() {
  using namespace core;
  CountingSpecification specification = assign_roles_specification();
  specification.name = "Groups without Ana";
  specification.root = choice::Constrained{
      "without-ana", choice::Draw{"group", "people", size_ref::Literal{"3"}, "unordered", "forbidden", {}},
      predicate::Occurrences{{{"memberId", "ana"}, {"poolId", "people"}}, "eq", size_ref::Literal{"0"}}};
  return specification;
}

// The arrangements of the letters of "ABBA": the multiset types "A" and "B",
// two copies each (6 outcomes).
inline core::choice::MultisetArrangement abba_arrangement(std::string id = "word") {
  using namespace core;
  return choice::MultisetArrangement{
      std::move(id), {Inventory{"A", "A", size_ref::Literal{"2"}}, Inventory{"B", "B", size_ref::Literal{"2"}}}};
}

class CountingItemsBuilder {
 public:
  // The group's context lists the letters a to e, so parameters can be
  // bound to them.
  CountingItemsBuilder() { numbers.group.symbols({"a", "b", "c", "d", "e"}); }

  // A counting item whose parameters are bound as listed: {id, "3"} a typed
  // value, {id, ""} a typed parameter without value, {id, "@c"} the group's
  // letter c. Linked to the group unless `linked` is false.
  CountingItemsBuilder& counting(const std::string& item_id, const core::CountingSpecification& specification,
                                 const std::vector<std::pair<std::string, std::string>>& bindings,
                                 bool linked = true) {
    CountingContext context;
    context.id = item_id + "-context";
    context.notebook_id = "nb";
    context.scope_id = item_id + "-scope";
    context.profile = counting_profile_value();
    if (linked) context.scalar_scope = ScopeRef{"S", "S@1"};
    for (const auto& [parameter_id, bound] : bindings) {
      ValueBinding value = bound.starts_with('@') ? ValueBinding(binding::Scalar{numbers.group.symbol(bound.substr(1))})
                           : bound.empty()        ? ValueBinding(binding::Local{})
                                                  : ValueBinding(binding::Local{bound});
      context.bindings.push_back(CountingInputBinding{parameter_id, std::move(value), {}, std::nullopt});
    }
    workspace().counting_contexts.push_back(std::move(context));

    Item item;
    item.id = item_id + "@1";
    item.notebook_id = "nb";
    item.item_id = item_id;
    item.authored_text = specification.name;
    item.scope_id = item_id + "-scope";
    item.meaning = nlohmann::json{{"family", counting_family_value()},
                                  {"payload", core::wire_write_counting_specification_value(specification)}};
    item.context_version_id = item_id + "-context";
    workspace().document->items.push_back(ItemRef{item.item_id, item.id});
    workspace().items.push_back(std::move(item));
    return *this;
  }

  Item& item(const std::string& item_id) { return numbers.item(item_id); }
  CountingContext& context(const std::string& item_id) {
    for (CountingContext& context : workspace().counting_contexts) {
      if (context.id == item_id + "-context") return context;
    }
    ADD_FAILURE() << "no counting context of " << item_id;
    return workspace().counting_contexts.front();
  }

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
  static nlohmann::json request(const std::string& item_id, std::string operation = "counting_count") {
    return NumberItemsBuilder::request(item_id, std::move(operation));
  }

  // The reference {itemId, versionId} of an item's first version.
  static nlohmann::json ref(const std::string& item_id) {
    return {{"itemId", item_id}, {"versionId", item_id + "@1"}};
  }
  // A binding as a review payload sends it.
  static nlohmann::json local(const std::string& parameter_id, nlohmann::json value) {
    return {{"parameterId", parameter_id},
            {"binding", {{"kind", "local"}, {"value", std::move(value)}}},
            {"sources", nlohmann::json::array()}};
  }
  nlohmann::json scalar(const std::string& parameter_id, std::string_view letter) const {
    return {{"parameterId", parameter_id},
            {"binding", {{"kind", "scalar"}, {"symbolId", numbers.group.symbol(letter)}}},
            {"sources", nlohmann::json::array()}};
  }

  MathDocumentState& workspace() { return numbers.workspace(); }

  NumberItemsBuilder numbers;
};

}  // namespace kelvra::app::testing

#pragma once

// Test support: probability items in the in-memory notebook of the number
// items (the algebra group "S" whose letters a := -7, b := 5/2, c := 1 …
// p := 14 are defined by its members; its context lists a to e), beside the
// counting items of counting_items.h. A probability item "w" has the
// version "w@1", the context "w-context" and the scope "w-scope"; its inputs
// keep the ids the specification gives them. Tests change `workspace()`
// directly for whatever the builder does not say.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/finite_items/probability_item.h"
#include "app/json/probability_context_json.h"
#include "app/testing/counting_items.h"

namespace kelvra::app::testing {

// A listed outcome as laws, events and variables name it.
inline nlohmann::json probability_atom(const std::string& id) { return {{"id", id}, {"kind", "atom"}}; }

// "Weighted outcomes": A, B and C with the relative weights of the inputs
// "wA", "wB", "wC"; the events "notC" (A or B) and "onlyA"; the variable
// "score" taking the values of the inputs "sA", "sB", "sC". Its wire form,
// as an item's payload holds it.
inline nlohmann::json weighted_outcomes_specification() {
  nlohmann::json outcomes = nlohmann::json::array();
  nlohmann::json weights = nlohmann::json::array();
  nlohmann::json scores = nlohmann::json::array();
  for (const std::string id : {"A", "B", "C"}) {
    outcomes.push_back({{"id", id}, {"label", id}});
    weights.push_back({{"outcome", probability_atom(id)}, {"inputId", "w" + id}});
    scores.push_back({{"outcome", probability_atom(id)}, {"inputId", "s" + id}});
  }
  return {{"kind", "probabilityInvestigation"},
          {"name", "Weighted outcomes"},
          {"experiment", "One draw of A, B or C."},
          {"parameters", nlohmann::json::array()},
          {"space", {{"kind", "atoms"}, {"outcomes", outcomes}}},
          {"law", {{"kind", "relativeWeights"}, {"entries", weights}}},
          {"events",
           {{{"id", "notC"},
             {"name", "not C"},
             {"expression",
              {{"kind", "not"}, {"term", {{"kind", "outcomes"}, {"keys", {probability_atom("C")}}}}}}},
            {{"id", "onlyA"}, {"name", "A"}, {"expression", {{"kind", "outcomes"}, {"keys", {probability_atom("A")}}}}}}},
          {"variables",
           {{{"id", "score"}, {"name", "Score"}, {"definition", {{"kind", "valueTable"}, {"entries", scores}}}}}}};
}

// The bindings that give "Weighted outcomes" the weights 1, 2, 3 and the
// scores 1, 2, 3.
inline std::vector<std::pair<std::string, std::string>> weighted_outcomes_bindings() {
  return {{"wA", "1"}, {"wB", "2"}, {"wC", "3"}, {"sA", "1"}, {"sB", "2"}, {"sC", "3"}};
}

// "answered", or the refusal as "code: message", so a table of cases states
// what each call should say.
template <typename T>
std::string probability_refusal(const Result<T>& answer) {
  return answer ? "answered" : answer.error().code + ": " + answer.error().message;
}

class ProbabilityItemsBuilder {
 public:
  // A probability item whose inputs are bound as listed: {id, "1/2"} a typed
  // value, {id, ""} a typed input without value, {id, "@c"} the group's
  // letter c. Linked to the group unless `linked` is false.
  ProbabilityItemsBuilder& probability(const std::string& item_id, const nlohmann::json& specification,
                                       const std::vector<std::pair<std::string, std::string>>& bindings,
                                       bool linked = true) {
    ProbabilityContext context;
    context.id = item_id + "-context";
    context.notebook_id = "nb";
    context.scope_id = item_id + "-scope";
    context.profile = probability_profile_value();
    if (linked) context.scalar_scope = ScopeRef{"S", "S@1"};
    for (const auto& [input_id, bound] : bindings) {
      ValueBinding value = bound.starts_with('@') ? ValueBinding(binding::Scalar{numbers().group.symbol(bound.substr(1))})
                           : bound.empty()        ? ValueBinding(binding::Local{})
                                                  : ValueBinding(binding::Local{bound});
      context.bindings.push_back(InputBinding{input_id, std::move(value), {}, std::nullopt});
    }
    workspace().probability_contexts.push_back(std::move(context));

    Item item;
    item.id = item_id + "@1";
    item.notebook_id = "nb";
    item.item_id = item_id;
    item.authored_text = specification.value("name", std::string());
    item.scope_id = item_id + "-scope";
    item.meaning = nlohmann::json{{"family", probability_family_value()}, {"payload", specification}};
    item.context_version_id = item_id + "-context";
    workspace().document->items.push_back(ItemRef{item.item_id, item.id});
    workspace().items.push_back(std::move(item));
    return *this;
  }

  // "Weighted outcomes" with its weights and scores typed.
  ProbabilityItemsBuilder& weighted(const std::string& item_id, bool linked = true) {
    return probability(item_id, weighted_outcomes_specification(), weighted_outcomes_bindings(), linked);
  }

  // A counting item beside them (counting_items.h).
  ProbabilityItemsBuilder& counting_item(const std::string& item_id, const core::CountingSpecification& specification,
                                         const std::vector<std::pair<std::string, std::string>>& bindings) {
    counting.counting(item_id, specification, bindings);
    return *this;
  }

  Item& item(const std::string& item_id) { return numbers().item(item_id); }
  ProbabilityContext& context(const std::string& item_id) {
    for (ProbabilityContext& context : workspace().probability_contexts) {
      if (context.id == item_id + "-context") return context;
    }
    ADD_FAILURE() << "no probability context of " << item_id;
    return workspace().probability_contexts.front();
  }

  // Replaces the item's stored version by a copy changed by `change`
  // (stored versions are shared and never written in place).
  template <typename Change>
  ProbabilityItemsBuilder& edit_item(const std::string& item_id, Change change) {
    counting.edit_item(item_id, std::move(change));
    return *this;
  }

  // The operation request on an item's first version.
  static nlohmann::json request(const std::string& item_id, std::string operation = "probability_law") {
    return NumberItemsBuilder::request(item_id, std::move(operation));
  }
  // The reference {itemId, versionId} of an item's first version.
  static nlohmann::json ref(const std::string& item_id) { return CountingItemsBuilder::ref(item_id); }

  // A binding as a review payload sends it.
  static nlohmann::json local(const std::string& input_id, nlohmann::json value) {
    return {{"inputId", input_id},
            {"binding", {{"kind", "local"}, {"value", std::move(value)}}},
            {"sources", nlohmann::json::array()}};
  }
  nlohmann::json scalar(const std::string& input_id, std::string_view letter) {
    return {{"inputId", input_id},
            {"binding", {{"kind", "scalar"}, {"symbolId", numbers().group.symbol(letter)}}},
            {"sources", nlohmann::json::array()}};
  }

  MathDocumentState& workspace() { return counting.workspace(); }
  NumberItemsBuilder& numbers() { return counting.numbers; }

  CountingItemsBuilder counting;
};

}  // namespace kelvra::app::testing

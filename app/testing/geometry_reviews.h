#pragma once

// Test support: function and construction reviews on a document built in
// code. The document is a connected group "S" (ConnectedGroupBuilder) whose
// context knows the symbols the test declares; a review runs on it under a
// fresh budget, and `accept` lays the edit over the document as storing it
// would, so the next review sees the stored function or construction.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/geometry/construction_review.h"
#include "app/foundation/geometry/function_review.h"
#include "app/foundation/geometry/overlay.h"
#include "app/testing/connected_groups.h"
#include "app/testing/must.h"
#include "core/budget.h"

namespace kelvra::app::testing {

class GeometryReviews {
 public:
  GeometryReviews() = default;

  MathDocumentState& state() { return group.workspace; }

  // What every request carries: the current document and the group S.
  nlohmann::json request(nlohmann::json keys = nlohmann::json::object()) {
    nlohmann::json payload = {{"baseDocumentId", state().document ? nlohmann::json(state().document->id) : nlohmann::json()},
                              {"scopeRef", {{"scopeId", "S"}, {"versionId", state().document->algebra_scopes.front().version_id}}}};
    for (auto& [key, value] : keys.items()) payload[key] = value;
    return payload;
  }

  Result<ReviewedConstruction> review_construction(const nlohmann::json& payload) {
    core::ComputationBudget budget = core::start_computation_budget();
    return geometry_review_construction(state(), read_construction_review_request(payload), budget);
  }

  Result<ReviewedFunctionSpecification> review_function(const nlohmann::json& payload) {
    core::ComputationBudget budget = core::start_computation_budget();
    return functions_review_specification(state(), read_function_specification_request(payload), budget);
  }

  // The document as it is once the edit is stored.
  void accept(const MathDocumentChange& edit) { group.workspace = overlay_proposed_records(state(), edit); }

  // Reviews and stores a construction; answers the stored version.
  Construction accept_construction(const nlohmann::json& payload) {
    ReviewedConstruction reviewed = must(review_construction(payload));
    accept(reviewed.edit);
    return reviewed.edit.constructions.empty() ? Construction{} : reviewed.edit.constructions.back();
  }

  // Reviews and stores a function; answers its item version.
  Item accept_function(const nlohmann::json& payload) {
    ReviewedFunctionSpecification reviewed = must(review_function(payload));
    accept(reviewed.edit);
    return reviewed.edit.items.empty() ? Item{} : reviewed.edit.items.back();
  }

  ConnectedGroupBuilder group{"S"};
};

// An object of a construction request, labelled by its id.
inline nlohmann::json geometry_object(const std::string& id, nlohmann::json constructor) {
  return {{"id", id}, {"label", id}, {"constructor", std::move(constructor)}};
}

inline nlohmann::json free_point_object(const std::string& id, nlohmann::json x, nlohmann::json y) {
  return geometry_object(id, {{"kind", "freePoint"}, {"x", std::move(x)}, {"y", std::move(y)}});
}

}  // namespace kelvra::app::testing

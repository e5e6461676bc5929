#include "app/testing/geometry_reviews.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

MathDocumentState& GeometryReviews::state() { return group.workspace; }

nlohmann::json GeometryReviews::request(nlohmann::json keys) {
  nlohmann::json payload = {
      {"baseDocumentId", state().document ? nlohmann::json(state().document->id) : nlohmann::json()},
      {"scopeRef", {{"scopeId", "S"}, {"versionId", state().document->connected_scopes.front().version_id}}}};
  for (auto& [key, value] : keys.items()) payload[key] = value;
  return payload;
}

Result<ReviewedConstruction> GeometryReviews::review_construction(const nlohmann::json& payload) {
  core::ComputationBudget budget = core::start_computation_budget();
  return geometry_review_construction(state(), read_construction_review_request(read_geometry_item_request(payload)),
                                      budget);
}

Result<ReviewedFunctionSpecification> GeometryReviews::review_function(const nlohmann::json& payload) {
  core::ComputationBudget budget = core::start_computation_budget();
  return functions_review_specification(
      state(), read_function_specification_request(read_geometry_item_request(payload)), budget);
}

void GeometryReviews::accept(const MathDocumentChange& edit) {
  group.workspace = overlay_proposed_records(state(), edit);
}

Construction GeometryReviews::accept_construction(const nlohmann::json& payload) {
  ReviewedConstruction reviewed = must(review_construction(payload));
  accept(reviewed.edit);
  return reviewed.edit.constructions.empty() ? Construction{} : reviewed.edit.constructions.back();
}

Item GeometryReviews::accept_function(const nlohmann::json& payload) {
  ReviewedFunctionSpecification reviewed = must(review_function(payload));
  accept(reviewed.edit);
  return reviewed.edit.items.empty() ? Item{} : reviewed.edit.items.back();
}

nlohmann::json geometry_object(const std::string& id, nlohmann::json constructor) {
  return {{"id", id}, {"label", id}, {"constructor", std::move(constructor)}};
}

nlohmann::json free_point_object(const std::string& id, nlohmann::json x, nlohmann::json y) {
  return geometry_object(id, {{"kind", "freePoint"}, {"x", std::move(x)}, {"y", std::move(y)}});
}

nlohmann::json GeometryReviews::request() { return request(nlohmann::json::object()); }

}  // namespace kelvra::app::testing

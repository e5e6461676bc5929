#include "app/testing/geometry_store_notebook.h"

#include <nlohmann/json.hpp>

namespace kelvra::app::testing {

nlohmann::json geometry_free_point(const std::string& id, const std::string& x, const std::string& y) {
  return {{"id", id}, {"label", id}, {"constructor", {{"kind", "freePoint"}, {"x", x}, {"y", y}}}};
}

nlohmann::json circle_and_line_proposal() {
  return {{"title", "Circle and line"},
          {"objects",
           nlohmann::json::array(
               {geometry_free_point("A", "0", "0"), geometry_free_point("B", "1", "1"),
                {{"id", "c"}, {"label", "c"}, {"constructor", {{"kind", "circle"}, {"centre", "A"}, {"radius", "2"}}}},
                {{"id", "l"}, {"label", "l"}, {"constructor", {{"kind", "line"}, {"first", "A"}, {"second", "B"}}}},
                {{"id", "P"},
                 {"label", "P"},
                 {"constructor",
                  {{"kind", "intersection"}, {"first", "l"}, {"second", "c"}, {"branch", "upper"}}}}})}};
}

nlohmann::json x_squared_minus_one_proposal() {
  return {{"specification",
           {{"name", "f"}, {"argument", "x"}, {"expression", "x^2 - 1"}, {"domain", "[0, inf)"}, {"codomain", "R"}}}};
}

nlohmann::json plane_guide_plan(const std::string& b, const std::string& p) {
  const nlohmann::json step = {{"id", "px"},
                               {"title", "Where P lies"},
                               {"explanation", "The x of $P$."},
                               {"operation",
                                {{"ruleId", "measure"},
                                 {"ruleVersion", 1},
                                 {"caseIds", {"current", "flat"}},
                                 {"arguments", {{"objectId", p}, {"selector", "x"}}}}}};
  return {{"version", 1},
          {"profile", {{"id", "euclidean-plane-v1"}, {"version", 1}}},
          {"title", "Move B"},
          {"cases",
           {{{"id", "flat"}, {"values", {{"inputs", {{"@object:" + b + ":y", "0"}}}}}},
            {{"id", "same"}, {"values", nlohmann::json::object()}}}},
          {"steps", {step}}};
}

nlohmann::json x_squared_minus_one_guide_plan() {
  return {{"version", 1},
          {"profile", {{"id", "real-functions-v1"}, {"version", 1}}},
          {"title", "Values"},
          {"cases", {{{"id", "short"}, {"values", {{"domain", "[0, 1]"}}}}}},
          {"steps",
           {{{"id", "at2"},
             {"title", "f(2)"},
             {"explanation", ""},
             {"operation",
              {{"ruleId", "evaluate"},
               {"ruleVersion", 1},
               {"caseIds", {"current", "short"}},
               {"arguments", {{"input", "2"}}}}}}}}};
}

void GeometryStoreNotebook::accept(const std::string& command, nlohmann::json proposal) {
  const MathDocumentState current = load();
  proposal["baseDocumentId"] = current.document ? nlohmann::json(current.document->id) : nlohmann::json();
  proposal["mappingConfirmed"] = true;
  auto accepted = test.run(command, test.edit(id, std::move(proposal)));
  ASSERT_TRUE(accepted) << accepted.error().code << ": " << accepted.error().message;
}

void GeometryStoreNotebook::accept_circle_and_line() {
  accept("accept_geometry_construction", circle_and_line_proposal());
}

void GeometryStoreNotebook::accept_x_squared_minus_one() {
  accept("accept_function_specification", x_squared_minus_one_proposal());
}

MathDocumentState GeometryStoreNotebook::load(nlohmann::json args) {
  args["notebookId"] = id;
  auto guard = lock_notebook_store(*test.service);
  if (!guard) {
    ADD_FAILURE() << guard.error().message;
    return {};
  }
  return must(store_load_geometry_item_review(guard->connection(), read_review_load_request(args))).state;
}

nlohmann::json GeometryStoreNotebook::construction_ref() {
  const MathDocumentState state = load();
  if (!state.document || state.document->constructions.empty()) return nullptr;
  const ConstructionRef& first = state.document->constructions.front();
  return {{"constructionId", first.construction_id}, {"versionId", first.version_id}};
}

nlohmann::json GeometryStoreNotebook::function_item_ref() {
  const MathDocumentState state = load();
  for (const Item& item : state.items) {
    if (is_scalar_family_v3(item)) return {{"itemId", item.item_id}, {"versionId", item.id}};
  }
  return nullptr;
}

MathDocumentState GeometryStoreNotebook::load() { return load(nlohmann::json::object()); }

}  // namespace kelvra::app::testing

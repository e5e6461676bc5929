#pragma once

// Test support: a notebook of a service on a real store in a temporary
// folder, with functions and constructions accepted through the service as
// the workspace accepts them, and the review input the store loads for a
// function or geometry computation.

#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/json/geometry_items.h"
#include "app/service/notebook_service.h"
#include "app/store/domains/geometry.h"
#include "app/testing/must.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::testing {

inline nlohmann::json geometry_free_point(const std::string& id, const std::string& x, const std::string& y) {
  return {{"id", id}, {"label", id}, {"constructor", {{"kind", "freePoint"}, {"x", x}, {"y", y}}}};
}

// A(0, 0), B(1, 1), the circle about A of radius 2, the line AB and their
// upper intersection P, (√2, √2).
inline nlohmann::json circle_and_line_proposal() {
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

// f(x) = x^2 - 1 on [0, ∞) into R.
inline nlohmann::json x_squared_minus_one_proposal() {
  return {{"specification",
           {{"name", "f"}, {"argument", "x"}, {"expression", "x^2 - 1"}, {"domain", "[0, inf)"}, {"codomain", "R"}}}};
}

// A plane guide on the circle and line: B (item `b`) moved onto the x axis
// ("flat") and a case that changes nothing ("same"); the x of P (item `p`)
// on the current case and the moved one.
inline nlohmann::json plane_guide_plan(const std::string& b, const std::string& p) {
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

// A function guide on f(x) = x^2 - 1: f(2) as captured and with the domain
// restricted to [0, 1] ("short").
inline nlohmann::json x_squared_minus_one_guide_plan() {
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

class GeometryStoreNotebook {
 public:
  // Accepts a construction or a function proposal against the current
  // document, confirmed.
  void accept(const std::string& command, nlohmann::json proposal) {
    const MathDocumentState current = load();
    proposal["baseDocumentId"] = current.document ? nlohmann::json(current.document->id) : nlohmann::json();
    proposal["mappingConfirmed"] = true;
    auto accepted = test.run(command, test.edit(id, std::move(proposal)));
    ASSERT_TRUE(accepted) << accepted.error().code << ": " << accepted.error().message;
  }
  void accept_circle_and_line() { accept("accept_geometry_construction", circle_and_line_proposal()); }
  void accept_x_squared_minus_one() { accept("accept_function_specification", x_squared_minus_one_proposal()); }

  // The review input of a computation with these arguments, as the store
  // loads it.
  MathDocumentState load(nlohmann::json args = nlohmann::json::object()) {
    args["notebookId"] = id;
    auto guard = lock_notebook_store(*test.service);
    if (!guard) {
      ADD_FAILURE() << guard.error().message;
      return {};
    }
    return must(store_load_geometry_item_review(guard->connection(), args)).state;
  }

  // The first construction and the first function item of the current
  // document, as request members.
  nlohmann::json construction_ref() {
    const MathDocumentState state = load();
    if (!state.document || state.document->constructions.empty()) return nullptr;
    const ConstructionRef& first = state.document->constructions.front();
    return {{"constructionId", first.construction_id}, {"versionId", first.version_id}};
  }
  nlohmann::json function_item_ref() {
    const MathDocumentState state = load();
    for (const Item& item : state.items) {
      if (is_scalar_family_v3(item)) return {{"itemId", item.item_id}, {"versionId", item.id}};
    }
    return nullptr;
  }

  TestService test;
  std::string id = test.create_notebook();
};

}  // namespace kelvra::app::testing

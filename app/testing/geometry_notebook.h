#pragma once

// Test support: a notebook of a service on a real store in a temporary
// folder, with the requests of the functions and geometry workspace: a
// construction A(0, 0), B(1, 1), the circle about A of radius 2, the line AB
// and their upper intersection P, and the function f(x) = x^2 - 1 on
// [0, inf), as the window sends them.

#include <cstdint>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/store/sql.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::testing {

inline nlohmann::json free_point_request(std::string id, std::string x, std::string y) {
  return {{"id", id}, {"label", id}, {"constructor", {{"kind", "freePoint"}, {"x", x}, {"y", y}}}};
}

// A(0, 0), B(1, 1), the circle about A of radius 2, the line AB and their
// upper intersection P.
inline nlohmann::json circle_and_line() {
  using nlohmann::json;
  return {{"title", "Circle and line"},
          {"objects", json::array({free_point_request("A", "0", "0"), free_point_request("B", "1", "1"),
                                   {{"id", "c"}, {"label", "c"},
                                    {"constructor", {{"kind", "circle"}, {"centre", "A"}, {"radius", "2"}}}},
                                   {{"id", "l"}, {"label", "l"},
                                    {"constructor", {{"kind", "line"}, {"first", "A"}, {"second", "B"}}}},
                                   {{"id", "P"}, {"label", "P"},
                                    {"constructor",
                                     {{"kind", "intersection"}, {"first", "l"}, {"second", "c"}, {"branch", "upper"}}}}})}};
}

inline nlohmann::json x_squared_minus_one() {
  return {{"specification",
           {{"name", "f"}, {"argument", "x"}, {"expression", "x^2 - 1"}, {"domain", "[0, inf)"}, {"codomain", "R"}}}};
}

struct GeometryNotebook {
  TestService test;
  std::string id = test.create_notebook();

  std::string query_text(const char* sql) {
    auto guard = lock_notebook_store(*test.service);
    if (!guard) return {};
    auto value = store_query_value<std::string>(guard->connection(), sql, {id});
    return value ? *value : std::string();
  }

  std::int64_t count(const char* sql) {
    auto guard = lock_notebook_store(*test.service);
    if (!guard) return -1;
    auto value = store_query_value<std::int64_t>(guard->connection(), sql, {id});
    return value ? *value : -1;
  }

  std::int64_t revision() { return count("SELECT revision FROM notebooks WHERE id=?1"); }

  // The current document as stored, null before the first.
  nlohmann::json document() {
    const std::string text = query_text(
        "SELECT data FROM math_documents WHERE id=(SELECT document_id FROM math_document_heads WHERE notebook_id=?1)");
    return text.empty() ? nlohmann::json() : nlohmann::json::parse(text);
  }

  nlohmann::json document_id() {
    const nlohmann::json current = document();
    return current.is_object() ? current["id"] : nlohmann::json();
  }

  // The document's first construction reference as a ConstructionRef.
  nlohmann::json construction_ref() {
    const nlohmann::json listed = document()["constructions"];
    if (!listed.is_array() || listed.empty()) return nlohmann::json();
    const nlohmann::json& first = listed[0];
    return first.is_array() ? nlohmann::json{{"constructionId", first[0]}, {"versionId", first[1]}} : first;
  }

  nlohmann::json review_request(nlohmann::json proposal) {
    proposal["notebookId"] = id;
    return proposal;
  }

  // The envelope of an edit against the current document.
  nlohmann::json edit(nlohmann::json payload, bool confirmed = true) {
    payload["baseDocumentId"] = document_id();
    if (confirmed) payload["mappingConfirmed"] = true;
    return test.edit(id, std::move(payload));
  }
};

}  // namespace kelvra::app::testing

#include "app/service/geometry_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>

#include "app/store/sql.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::geometry_commands_test {
namespace {

using nlohmann::json;
using testing::TestService;

constexpr const char* kBusy = "Mathematical review is busy. Your input remains available.";

json free_point(std::string id, std::string x, std::string y) {
  return {{"id", id}, {"label", id}, {"constructor", {{"kind", "freePoint"}, {"x", x}, {"y", y}}}};
}

// A(0, 0), B(1, 1), the circle about A of radius 2, the line AB and their
// upper intersection P.
json circle_and_line() {
  return {{"title", "Circle and line"},
          {"objects", json::array({free_point("A", "0", "0"), free_point("B", "1", "1"),
                                   {{"id", "c"}, {"label", "c"},
                                    {"constructor", {{"kind", "circle"}, {"centre", "A"}, {"radius", "2"}}}},
                                   {{"id", "l"}, {"label", "l"},
                                    {"constructor", {{"kind", "line"}, {"first", "A"}, {"second", "B"}}}},
                                   {{"id", "P"}, {"label", "P"},
                                    {"constructor",
                                     {{"kind", "intersection"}, {"first", "l"}, {"second", "c"}, {"branch", "upper"}}}}})}};
}

json x_squared_minus_one() {
  return {{"specification",
           {{"name", "f"}, {"argument", "x"}, {"expression", "x^2 - 1"}, {"domain", "[0, inf)"}, {"codomain", "R"}}}};
}

// A notebook of a service on a real store in a temporary folder.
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
  json document() {
    const std::string text = query_text(
        "SELECT data FROM math_documents WHERE id=(SELECT document_id FROM math_document_heads WHERE notebook_id=?1)");
    return text.empty() ? json() : json::parse(text);
  }

  json document_id() {
    const json current = document();
    return current.is_object() ? current["id"] : json();
  }

  // The document's first construction reference as a ConstructionRef.
  json construction_ref() {
    const json listed = document()["constructions"];
    if (!listed.is_array() || listed.empty()) return json();
    const json& first = listed[0];
    return first.is_array() ? json{{"constructionId", first[0]}, {"versionId", first[1]}} : first;
  }

  json review_request(json proposal) {
    proposal["notebookId"] = id;
    return proposal;
  }

  // The envelope of an edit against the current document.
  json edit(json payload, bool confirmed = true) {
    payload["baseDocumentId"] = document_id();
    if (confirmed) payload["mappingConfirmed"] = true;
    return test.edit(id, std::move(payload));
  }
};

TEST(GeometryCommands, ReviewsAndEditsAreRefusedAtOnceWhileEveryPermitIsHeld) {
  GeometryNotebook notebook;
  const std::int64_t revision = notebook.revision();
  auto held = notebook.test.service->computation_permits->try_acquire();
  auto other = notebook.test.service->computation_permits->try_acquire();
  ASSERT_TRUE(held && other);
  testing::expect_command_error(
      notebook.test.run("review_geometry_construction", notebook.review_request(circle_and_line())),
      "computation_busy", kBusy);
  testing::expect_command_error(
      notebook.test.run("review_function_specification", notebook.review_request(x_squared_minus_one())),
      "computation_busy", kBusy);
  testing::expect_command_error(notebook.test.run("accept_geometry_construction", notebook.edit(circle_and_line())),
                                "computation_busy", kBusy);
  testing::expect_command_error(
      notebook.test.run("accept_function_specification", notebook.edit(x_squared_minus_one())), "computation_busy",
      kBusy);
  EXPECT_EQ(notebook.revision(), revision);
}

}  // namespace
}  // namespace kelvra::app::geometry_commands_test

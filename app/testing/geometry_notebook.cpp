#include "app/testing/geometry_notebook.h"

#include <nlohmann/json.hpp>

#include "core/json/member_lookups.h"

namespace kelvra::app::testing {

std::string GeometryNotebook::query_text(const char* sql) { return test.query_text(id, sql); }

std::int64_t GeometryNotebook::count(const char* sql) { return test.count(id, sql); }

std::int64_t GeometryNotebook::revision() { return count("SELECT revision FROM notebooks WHERE id=?1"); }

nlohmann::json GeometryNotebook::document() { return test.current_document(id); }

nlohmann::json GeometryNotebook::document_id() {
  const nlohmann::json current = document();
  return core::json_member_or_null(current, "id");
}

nlohmann::json GeometryNotebook::review_request(nlohmann::json proposal) {
  proposal["notebookId"] = id;
  return proposal;
}

nlohmann::json GeometryNotebook::edit(nlohmann::json payload, bool confirmed) {
  payload["baseDocumentId"] = document_id();
  if (confirmed) payload["mappingConfirmed"] = true;
  return test.edit(id, std::move(payload));
}

}  // namespace kelvra::app::testing

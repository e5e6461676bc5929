#pragma once

// Test support: the notebook of geometry_store_notebook.h with what the
// service tests look at in the store itself: the revision, the current
// document as stored, counts of stored rows, and the envelope of an edit
// against the current document.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "app/store/sql.h"
#include "app/testing/geometry_store_notebook.h"

namespace kelvra::app::testing {

struct GeometryNotebook : GeometryStoreNotebook {
  std::string query_text(const char* sql) { return test.query_text(id, sql); }
  std::int64_t count(const char* sql) { return test.count(id, sql); }

  std::int64_t revision() { return count("SELECT revision FROM notebooks WHERE id=?1"); }

  // The current document as stored, null before the first.
  nlohmann::json document() { return test.current_document(id); }

  nlohmann::json document_id() {
    const nlohmann::json current = document();
    return current.is_object() ? current["id"] : nlohmann::json();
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

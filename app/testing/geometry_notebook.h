#pragma once

// Test support: the notebook of geometry_store_notebook.h with what the
// service tests look at in the store itself: the revision, the current
// document as stored, counts of stored rows, and the envelope of an edit
// against the current document.

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>

#include "app/store/sql.h"
#include "app/testing/geometry_store_notebook.h"

namespace kelvra::app::testing {

struct GeometryNotebook : GeometryStoreNotebook {
  std::string query_text(const char* sql);
  std::int64_t count(const char* sql);

  std::int64_t revision();

  // The current document as stored, null before the first.
  nlohmann::json document();

  nlohmann::json document_id();

  nlohmann::json review_request(nlohmann::json proposal);

  // The envelope of an edit against the current document.
  nlohmann::json edit(nlohmann::json payload, bool confirmed = true);
};

}  // namespace kelvra::app::testing

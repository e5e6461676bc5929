#pragma once

// Test support: the data items a DataDocumentBuilder made, stored in a
// notebook of a real store as the data workspace stores an accepted table:
// one change holding the items, their contexts, dataset versions and row
// chunks, and the current document listing them.

#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <utility>

#include "app/errors.h"
#include "app/service/notebook_service.h"
#include "app/store/document_change.h"
#include "app/store/sql.h"
#include "app/store/store_error.h"
#include "app/testing/data_documents.h"

namespace kelvra::app::testing {

// A prepared change written into the service's store in one transaction,
// rolled back when it is refused.
inline Result<void> save_math_change_in(NotebookService& service, const std::string& notebook_id,
                                        const MathDocumentChange& change) {
  auto guard = lock_notebook_store(service);
  if (!guard) return std::unexpected(std::move(guard.error()));
  StoreConnection& db = guard->connection();
  if (auto begun = store_execute(db, "BEGIN"); !begun) {
    return std::unexpected(storage_error_to_app_error(std::move(begun.error())));
  }
  auto saved = store_save_math_change(db, notebook_id, change);
  auto ended = store_execute(db, saved ? "COMMIT" : "ROLLBACK");
  if (saved && !ended) return std::unexpected(storage_error_to_app_error(std::move(ended.error())));
  return saved;
}

// The builder must have been made for `notebook_id`.
inline void store_data_document(NotebookService& service, const std::string& notebook_id,
                                const DataDocumentBuilder& built) {
  MathDocumentChange change;
  for (const Item& item : built.state.items) change.items.push_back(item);
  change.document = built.state.document;
  change.document->notebook_id = notebook_id;
  change.data_records.chunks = built.chunk_writes();
  change.data_records.versions = built.state.data_versions;
  change.data_records.contexts = built.state.data_contexts;
  auto saved = save_math_change_in(service, notebook_id, change);
  ASSERT_TRUE(saved) << saved.error().message;
}

}  // namespace kelvra::app::testing

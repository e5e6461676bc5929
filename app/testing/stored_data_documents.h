#pragma once

// Test support: the data items a DataDocumentBuilder made, stored in a
// notebook of a real store as the data workspace stores an accepted table:
// one change holding the items, their contexts, dataset versions and row
// chunks, and the current document listing them.

#include <gtest/gtest.h>

#include <string>

#include "app/service/notebook_service.h"
#include "app/store/document_change.h"
#include "app/store/sql.h"
#include "app/testing/data_documents.h"

namespace kelvra::app::testing {

// The builder must have been made for `notebook_id`.
inline void store_data_document(NotebookService& service, const std::string& notebook_id,
                                const DataDocumentBuilder& built) {
  MathDocumentChange change;
  for (const Item& item : built.state.items) change.items.push_back(item);
  change.document = built.state.document;
  change.document->notebook_id = notebook_id;
  change.data_records.chunks = built.written_chunks();
  change.data_records.versions = built.state.data_versions;
  change.data_records.contexts = built.state.data_contexts;
  auto guard = lock_notebook_store(service);
  ASSERT_TRUE(guard);
  StoreConnection& db = guard->connection();
  ASSERT_TRUE(store_execute(db, "BEGIN"));
  auto saved = store_save_math_change(db, notebook_id, change);
  EXPECT_TRUE(saved) << saved.error().message;
  EXPECT_TRUE(store_execute(db, saved ? "COMMIT" : "ROLLBACK"));
}

}  // namespace kelvra::app::testing

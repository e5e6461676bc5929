#pragma once

// Test support: the data items a DataDocumentBuilder made, stored in a
// notebook of a real store as the data workspace stores an accepted table:
// one change holding the items, their contexts, dataset versions and row
// chunks, and the current document listing them.

#include <gtest/gtest.h>

#include <expected>
#include <string>
#include <utility>
#include <vector>

#include "app/errors.h"
#include "app/foundation/data/versions.h"
#include "app/service/notebook_service.h"
#include "app/store/document_change.h"
#include "app/store/sql.h"
#include "app/store/store_error.h"
#include "app/testing/data_documents.h"
#include "core/data/data_json.h"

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

// A table stored as the data item "d" (version "d@1") of the document
// "doc", written as one change the way an accepted table is stored; false
// when it was not written.
inline bool store_data_table(NotebookService& service, const std::string& notebook_id,
                             const core::data::DataSpecification& specification,
                             const std::vector<core::data::Row>& rows) {
  MathDocumentChange change;
  auto records = write_dataset_version(notebook_id, specification, rows, nullptr, change, false, {});
  if (!records) return false;
  Item item;
  item.id = "d@1";
  item.notebook_id = notebook_id;
  item.item_id = "d";
  item.authored_text = specification.name;
  item.meaning = nlohmann::json{{"family", data_investigation_family()},
                                {"payload", core::wire_write_data_specification_value(specification)}};
  item.context_version_id = records->context.id;
  Document document;
  document.id = "doc";
  document.notebook_id = notebook_id;
  document.items.push_back(ItemRef{"d", "d@1"});
  change.items.push_back(std::move(item));
  change.document = std::move(document);
  change.data_records.versions.push_back(records->version);
  change.data_records.contexts.push_back(records->context);
  return save_math_change_in(service, notebook_id, change).has_value();
}

}  // namespace kelvra::app::testing

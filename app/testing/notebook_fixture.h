#pragma once

// A store in a fresh temporary folder holding one new notebook, for tests of
// the store's operations. The notebook is written the way create_notebook
// writes it, in its own committed transaction.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "app/store/notebook_creation.h"
#include "app/store/notebook_store.h"
#include "app/testing/temp_folder.h"

namespace kelvra::app::testing {

inline NotebookStore open_test_store(const TempFolder& folder) {
  auto store = open_notebook_store(folder.path().string());
  if (!store) std::abort();
  return std::move(*store);
}

// Another notebook in the same store.
inline std::string add_test_notebook(NotebookStore& store, const std::string& title = "Test notebook") {
  auto transaction = store_begin(store.connection);
  if (!transaction) std::abort();
  auto id = store_insert_new_notebook(store.connection, title, "pt");
  if (!id || !store_commit(std::move(*transaction))) std::abort();
  return *id;
}

// Rows per table of the connection's main database, by table name.
inline std::map<std::string, std::int64_t> table_row_counts(StoreConnection& connection) {
  auto query =
      store_prepare(connection, "SELECT name FROM main.sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'");
  if (!query) std::abort();
  auto tables = store_query_column<std::string>(*query);
  if (!tables) std::abort();
  std::map<std::string, std::int64_t> counts;
  for (const std::string& table : *tables) {
    auto count = store_query_value<std::int64_t>(connection, "SELECT COUNT(*) FROM " + sql_quote_identifier(table));
    if (!count) std::abort();
    counts[table] = *count;
  }
  return counts;
}

struct TestNotebook {
  explicit TestNotebook(const std::string& title = "Test notebook")
      : store(open_test_store(folder)), notebook_id(add_test_notebook(store, title)) {}

  StoreConnection& connection() { return store.connection; }

  TempFolder folder;
  NotebookStore store;
  std::string notebook_id;
};

}  // namespace kelvra::app::testing

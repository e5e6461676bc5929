#pragma once

// The store the copy benchmarks copy: about 300 MB in 40 notebooks, four
// fifths of the bytes photographs (each notebook's pages and a photograph
// of 1 MiB beside each page) and a fifth rows of text.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/store/notebook_store.h"
#include "app/testing/notebook_fixture.h"
#include "app/testing/page_store_records.h"

namespace kelvra::app::bench {

inline constexpr int kCopyStoreNotebooks = 40;
inline constexpr int kCopyStorePagesPerNotebook = 6;
inline constexpr std::int64_t kCopyStorePhotographBytes = 1024 * 1024;
inline constexpr int kCopyStoreRecordsPerNotebook = 150;
inline constexpr std::int64_t kCopyStoreRecordHalfBytes = 5000;

// Adds the notebooks (about 7.5 MB each) to `store`, one transaction each.
inline void fill_copy_store(NotebookStore& store, int notebooks = kCopyStoreNotebooks) {
  StoreConnection& connection = store.connection;
  for (int n = 0; n < notebooks; ++n) {
    const std::string id = testing::add_test_notebook(store, "Notebook " + std::to_string(n));
    auto transaction = store_begin(connection);
    if (!transaction) std::abort();
    for (int p = 0; p < kCopyStorePagesPerNotebook; ++p) {
      testing::add_test_page(connection, id);
      if (!store_execute(connection,
                         "INSERT INTO image_assets VALUES(lower(hex(randomblob(16))),?1,lower(hex(randomblob(32))),"
                         "'{}',randomblob(?2))",
                         {id, kCopyStorePhotographBytes})) {
        std::abort();
      }
    }
    if (!store_execute(connection,
                       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?2) "
                       "INSERT INTO sources(id,notebook_id,data,ordinal) "
                       "SELECT ?1||'-'||i,?1,hex(randomblob(?3)),i FROM n",
                       {id, kCopyStoreRecordsPerNotebook, kCopyStoreRecordHalfBytes})) {
      std::abort();
    }
    if (!store_commit(std::move(*transaction))) std::abort();
  }
}

}  // namespace kelvra::app::bench

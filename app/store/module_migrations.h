#pragma once

// Schema steps 4 to 19 of the notebook database: the tables of the page store,
// guides, the math document and the study modules, and what the page list
// and deleting a notebook read by index. Each step reads the schema
// version itself, runs in its own immediate transaction and ends by setting
// its version; the page store step also runs on every open, because it
// recovers extraction work a crash interrupted.

#include <string_view>

#include "app/errors.h"
#include "app/store/sql.h"

namespace kelvra::app {

// Steps 4 to 19 in order; the first failure ends the run, and the steps
// committed before it stay.
Result<void> run_module_migrations(StoreConnection& connection);

Result<void> store_migrate_page_tables(StoreConnection& connection);              // 4, runs every open
Result<void> store_migrate_guide_tables(StoreConnection& connection);            // 5
Result<void> migrate_math_documents(StoreConnection& connection);    // 6
Result<void> store_migrate_logic_tables(StoreConnection& connection);            // 7
Result<void> store_migrate_connected_tables(StoreConnection& connection);          // 8
Result<void> store_migrate_geometry_tables(StoreConnection& connection);         // 9
Result<void> store_migrate_sequence_tables(StoreConnection& connection);         // 10
Result<void> store_migrate_integer_tables(StoreConnection& connection);          // 11
Result<void> store_migrate_counting_tables(StoreConnection& connection);         // 12
Result<void> store_migrate_probability_tables(StoreConnection& connection);      // 13
Result<void> store_migrate_data_tables(StoreConnection& connection);             // 14
Result<void> store_migrate_page_markings(StoreConnection& connection);     // 15
Result<void> store_migrate_notation_column(StoreConnection& connection);         // 16
// 17: the page list's facts table, filled from every page's current marking,
// and the notebook_id indexes.
Result<void> store_migrate_page_list(StoreConnection& connection);
// 18: an index on every column that refers to another table's row and had
// none, which deleting a notebook's rows reads through its foreign keys.
Result<void> store_migrate_reference_indexes(StoreConnection& connection);
// 19: the columns of each notebook's row that say where the page list finds
// its rows, filled for every notebook, carried by the list's index.
Result<void> store_migrate_page_list_rows(StoreConnection& connection);

// Gives a notebook without a page collection head its first, empty page
// collection and page review state with their heads (ordinal 0). Runs inside
// the caller's transaction: the page store step above, and notebook creation.
// A notebook that already has a collection head is left as it is.
Result<void> store_ensure_page_heads(StoreConnection& connection, std::string_view notebook_id);

}  // namespace kelvra::app

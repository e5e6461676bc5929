#include "app/store/forget_notebook.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "app/store/notebook_state.h"
#include "app/store/receipts.h"

namespace kelvra::app {
namespace {

constexpr std::string_view kOwnerTable = "notebooks";
constexpr std::string_view kNotebookColumn = "notebook_id";
constexpr std::string_view kDirectCondition = "notebook_id=?1";

// Table names are read through the pragma functions with the name bound, so
// a name reaches SQL text only in the DELETE statements, quoted here.
constexpr std::string_view kListTables =
    "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' AND name<>'notebooks' "
    "ORDER BY name";
constexpr std::string_view kListColumns = "SELECT name FROM pragma_table_info(?1)";
// A key that names no referenced column leads nowhere and is passed over
// (the store's own keys all name theirs).
constexpr std::string_view kListForeignKeys = "SELECT * FROM pragma_foreign_key_list(?1) WHERE \"to\" IS NOT NULL";

constexpr std::string_view kJobBusy =
    "SELECT EXISTS(SELECT 1 FROM page_extraction_jobs WHERE notebook_id=?1 AND status IN ('pending','save-failed'))";

Result<QueryRows> query_mapped(StoreConnection& connection, std::string_view sql, const SqlParams& params = {}) {
  return map_store_result(store_query_rows(connection, sql, params));
}

Result<bool> has_notebook_column(StoreConnection& connection, const std::string& table) {
  auto query = map_store_result(store_prepare(connection, kListColumns));
  if (!query) return std::unexpected(std::move(query.error()));
  auto columns = map_store_result(store_query_column<std::string>(*query, {table}));
  if (!columns) return std::unexpected(std::move(columns.error()));
  for (const auto& column : *columns) {
    if (column == kNotebookColumn) return true;
  }
  return false;
}

// The first foreign key of `table` that leads to the notebook: straight to
// the notebooks table, or to a table that already has a condition, through a
// named parent column. None when no foreign key does.
Result<std::optional<std::string>> reference_condition(StoreConnection& connection, const std::string& table,
                                                       const std::map<std::string, std::string>& reached) {
  auto query = map_store_result(store_prepare(connection, kListForeignKeys));
  if (!query) return std::unexpected(std::move(query.error()));
  auto rows = map_store_result(store_query_rows(*query, {table}));
  if (!rows) return std::unexpected(std::move(rows.error()));
  for (const auto& row : rows->rows) {
    auto key = map_store_result(decode_foreign_key_row(row));
    if (!key) return std::unexpected(std::move(key.error()));
    if (key->parent_table == kOwnerTable) return sql_quote_identifier(key->child_column) + "=?1";
    const auto parent_step = reached.find(key->parent_table);
    if (parent_step == reached.end()) continue;
    return sql_quote_identifier(key->child_column) + " IN (SELECT " + sql_quote_identifier(key->parent_column) + " FROM " +
           sql_quote_identifier(key->parent_table) + " WHERE " + parent_step->second + ")";
  }
  return std::optional<std::string>();
}

// The plan is read from nothing but the schema: the tables of the main
// database, each found by its name as SQLite finds it (the temporary
// database first, then the main one). So a plan worked out once stands for
// every store whose two schemas read the same, and is worked out again as
// soon as either changes. The schemas are read as JSON, which tells any two
// of them apart.
constexpr std::string_view kSchemaText =
    "SELECT (SELECT json_group_array(json_array(type,name,tbl_name,sql)) FROM "
    "(SELECT type,name,tbl_name,sql FROM main.sqlite_master ORDER BY rowid)),"
    "(SELECT json_group_array(json_array(type,name,tbl_name,sql)) FROM "
    "(SELECT type,name,tbl_name,sql FROM temp.sqlite_master ORDER BY rowid))";

// The plans of the last few schemas seen, shared by every connection.
constexpr std::size_t kKeptPlans = 8;
using DeletionPlan = std::vector<NotebookDeletionStep>;

Result<std::shared_ptr<const DeletionPlan>> current_deletion_plan(StoreConnection& connection) {
  auto schema = map_store_result(store_query_row<std::string, std::string>(connection, kSchemaText));
  if (!schema) return std::unexpected(std::move(schema.error()));
  std::string key = std::move(std::get<0>(*schema));
  key.append(1, '\0').append(std::get<1>(*schema));

  static std::mutex kept_mutex;
  static std::map<std::string, std::shared_ptr<const DeletionPlan>, std::less<>> kept;
  {
    const std::lock_guard lock(kept_mutex);
    if (const auto found = kept.find(key); found != kept.end()) return found->second;
  }
  auto plan = store_plan_notebook_deletion(connection);
  if (!plan) return std::unexpected(std::move(plan.error()));
  auto shared = std::make_shared<const DeletionPlan>(std::move(*plan));
  const std::lock_guard lock(kept_mutex);
  if (kept.size() >= kKeptPlans) kept.clear();
  kept.insert_or_assign(std::move(key), shared);
  return shared;
}

// SQLite reads a number given to secure_delete as a truth value, so its
// third mode, 2, has to be written by its keyword to come back as 2.
std::string secure_delete_setting(std::int64_t value) { return value == 2 ? "FAST" : std::to_string(value); }

}  // namespace

Result<std::vector<NotebookDeletionStep>> store_plan_notebook_deletion(StoreConnection& connection) {
  auto tables_query = map_store_result(store_prepare(connection, kListTables));
  if (!tables_query) return std::unexpected(std::move(tables_query.error()));
  auto tables = map_store_result(store_query_column<std::string>(*tables_query));
  if (!tables) return std::unexpected(std::move(tables.error()));

  std::vector<NotebookDeletionStep> plan;
  std::vector<std::string> pending;
  for (auto& table : *tables) {
    auto direct = has_notebook_column(connection, table);
    if (!direct) return std::unexpected(std::move(direct.error()));
    if (*direct) {
      plan.push_back({std::move(table), std::string(kDirectCondition)});
    } else {
      pending.push_back(std::move(table));
    }
  }

  // Each pass reaches the tables one foreign key further from the notebook;
  // their rows must go before the rows they are found through, so each
  // pass's tables go to the front of the plan.
  while (!pending.empty()) {
    std::map<std::string, std::string> reached;
    for (const auto& step : plan) reached.emplace(step.table, step.condition);
    std::vector<NotebookDeletionStep> resolved;
    std::vector<std::string> still_pending;
    for (auto& table : pending) {
      auto condition = reference_condition(connection, table, reached);
      if (!condition) return std::unexpected(std::move(condition.error()));
      if (*condition) {
        resolved.push_back({std::move(table), std::move(**condition)});
      } else {
        still_pending.push_back(std::move(table));
      }
    }
    if (resolved.empty()) break;
    for (auto& step : resolved) plan.insert(plan.begin(), std::move(step));
    pending = std::move(still_pending);
  }
  return plan;
}

Result<void> store_delete_notebook_rows(StoreConnection& connection, const std::vector<NotebookDeletionStep>& plan,
                                        std::string_view notebook_id) {
  auto transaction = map_store_result(store_begin(connection));
  if (!transaction) return std::unexpected(std::move(transaction.error()));
  // Rows of one table may refer to rows of another that is cleared later in
  // the plan; the keys only have to hold once everything is gone.
  if (auto deferred = store_execute_mapped(connection, "PRAGMA defer_foreign_keys=ON"); !deferred) return deferred;
  for (const auto& step : plan) {
    const std::string sql = "DELETE FROM " + sql_quote_identifier(step.table) + " WHERE " + step.condition;
    if (auto deleted = store_execute_mapped(connection, sql, {notebook_id}); !deleted) return deleted;
  }
  if (auto deleted = store_execute_mapped(connection, "DELETE FROM notebooks WHERE id=?1", {notebook_id}); !deleted) {
    return deleted;
  }
  return map_store_result(store_commit(std::move(*transaction)));
}

Result<ForgottenNotebook> store_forget_notebook(StoreConnection& connection, const DeletePageArguments& args) {
  const auto& notebook_id = args.notebook_id;
  if (!notebook_id) return std::unexpected(notebook_id.error());
  if (auto notebook = store_read_notebook(connection, *notebook_id); !notebook) {
    return std::unexpected(std::move(notebook.error()));
  }
  auto busy = map_store_result(store_query_value<bool>(connection, kJobBusy, {*notebook_id}));
  if (!busy) return std::unexpected(std::move(busy.error()));
  if (*busy) return std::unexpected(new_app_error("page_busy", "This page is being read."));

  auto plan = current_deletion_plan(connection);
  if (!plan) return std::unexpected(std::move(plan.error()));
  auto secure_delete = map_store_result(store_query_value<std::int64_t>(connection, "PRAGMA secure_delete"));
  if (!secure_delete) return std::unexpected(std::move(secure_delete.error()));
  // Setting the pragma answers its new value as a row.
  if (auto on = query_mapped(connection, "PRAGMA secure_delete=ON"); !on) return std::unexpected(std::move(on.error()));

  auto deleted = store_delete_notebook_rows(connection, **plan, *notebook_id);
  auto restored = query_mapped(connection, "PRAGMA secure_delete=" + secure_delete_setting(*secure_delete));
  if (!restored) return std::unexpected(std::move(restored.error()));
  if (!deleted) return std::unexpected(std::move(deleted.error()));

  // A reader holding an older snapshot may keep the log from being
  // truncated; the notebook is gone either way.
  (void)store_query_rows(connection, "PRAGMA wal_checkpoint(TRUNCATE)");
  return ForgottenNotebook{*notebook_id};
}

}  // namespace kelvra::app

/*
 * Makes compacted copies of the notebook database while it stays in use, and brings notebooks from
 * such a copy back into the live store. Making a copy runs VACUUM INTO on a connection of its own,
 * then optionally empties image bytes in the target. Each long statement runs beside a watcher
 * thread that turns the caller's cancel flag into an SQLite interrupt. Entering goes the other
 * way: the two notebook lists are compared, the copy is attached as a second schema, a condition
 * per table is derived from the live schema, and the rows are inserted in one transaction. The
 * copy has to be prepared (checked and migrated) before it is entered, since the insertion matches
 * tables and columns by name.
 */
#include "app/store/store_copy.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "app/background_removal.h"
#include "app/store/notebook_store.h"
#include "app/store/store_error.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kCountNotebooks = "SELECT COUNT(*) FROM notebooks";
// Derived images share the table with photographs, so assets listed in page_derivatives are left
// out of the count. Row existence decides, not length, which is why a stripped copy reports the
// same number as a full one.
constexpr std::string_view kCountPhotographs =
    "SELECT COUNT(*) FROM image_assets WHERE id NOT IN (SELECT asset_id FROM page_derivatives)";
// The queries that hold the strip condition, in the parts before and after it.
constexpr std::string_view kPhotographBytesBefore =
    "SELECT COALESCE((SELECT SUM(length(bytes)) FROM image_assets WHERE ";
// Import chunks are added because the strip deletes them too. Each SUM has its own COALESCE: a sum
// over no rows is NULL, and NULL plus a number would make the whole figure NULL.
constexpr std::string_view kPhotographBytesAfter =
    "),0)+COALESCE((SELECT SUM(length(bytes)) FROM page_import_chunks),0)";
// Free pages are subtracted because VACUUM does not carry them over, so this approximates the size
// of a copy and not that of the live file. With 1000 pages, 200 of them free, at 4096 bytes each,
// it gives 800 * 4096 = 3276800.
constexpr std::string_view kUsedBytes =
    "SELECT (page_count - freelist_count) * page_size FROM pragma_page_count, pragma_freelist_count, "
    "pragma_page_size";
constexpr std::string_view kVacuumInto = "VACUUM INTO ?1";
constexpr std::string_view kScratchJournal = "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;";
// The rows stay, so ids referring to an image still resolve; only the blob becomes empty.
// json('true') stores a JSON boolean, where a plain 'true' would be stored as a string.
constexpr std::string_view kStripBefore =
    "BEGIN IMMEDIATE;\n"
    "                 UPDATE image_assets SET bytes=X'', data=json_set(data,'$.leftOut',json('true')) WHERE ";
// VACUUM cannot run inside a transaction, so it has to follow COMMIT. It is also the step that
// shrinks the file: the update and the delete merely turn pages into free ones.
constexpr std::string_view kStripAfter =
    ";\n"
    "                 DELETE FROM page_import_chunks;\n"
    "                 COMMIT;\n"
    "                 VACUUM;";

// Both the size estimate and the strip are built here from the one shared condition, so the bytes
// announced as saved belong to the same images that are emptied.
std::string with_strip_condition(std::string_view before, std::string_view after) {
  std::string sql(before);
  sql += kCopyStripCondition;
  sql += after;
  return sql;
}

// Only ever a file: a target path that names a folder is never removed, even
// an empty one. A failure to remove is ignored.
void remove_target(const std::string& path, boost::asio::thread_pool* lane) { unlink_in_background(path, lane); }

StoreResult<CopyContentCounts> count_contents(StoreConnection& connection) {
  auto notebooks = store_query_value<std::int64_t>(connection, kCountNotebooks);
  if (!notebooks) return std::unexpected(std::move(notebooks.error()));
  auto photographs = store_query_value<std::int64_t>(connection, kCountPhotographs);
  if (!photographs) return std::unexpected(std::move(photographs.error()));
  return CopyContentCounts{*notebooks, *photographs};
}

// Runs `work` on `connection` while a watcher thread stands ready to
// interrupt it; answers what the work answered, or a copy_error when the
// watcher cannot be started.
template <typename Work>
auto run_watched(StoreConnection& connection, const std::atomic<bool>& cancel, Work work)
    -> std::expected<decltype(work()), AppError> {
  // The watcher holds a reference to this local, so it must be joined before the function returns.
  std::atomic<bool> done = false;
  std::thread watcher;
  try {
    // The interrupt handle is taken before the work begins and belongs to this connection, so a
    // cancel reaches the statement running here and not one on another connection.
    watcher = std::thread(store_watch_copy_cancel, std::cref(done), std::cref(cancel),
                          store_interrupt_handle(connection));
  } catch (const std::system_error& error) {
    // The work has not run at this point, so a caller that gets this outer error knows the
    // statement had no effect.
    return std::unexpected(new_app_error_with_message(kCopyErrorCode, error.what()));
  }
  auto outcome = work();
  // The order matters: the flag is set first, then the watcher is woken to see it, then joined.
  // Without the wake the join could last until the watcher's current wait period runs out.
  done = true;
  store_wake_copy_watchers();
  watcher.join();
  return outcome;
}

// VACUUM INTO, watched; SQLite's failure, if any, is in the answer.
std::expected<StoreResult<std::uint64_t>, AppError> vacuum_watched(StoreConnection& reading,
                                                                    const std::string& target_path,
                                                                    const std::atomic<bool>& cancel) {
  // Two layers come back: the outer error means the watcher could not start, the inner one is
  // SQLite's own result. Callers have to look at both.
  return run_watched(reading, cancel, [&] {
    // Lives as long as the lambda, so it is in force just while the VACUUM INTO statement runs.
    const CopyTruncationSkip skip(cancel);
    return store_execute(reading, kVacuumInto, {target_path});
  });
}

constexpr std::string_view kNotebooksTable = "notebooks";
constexpr std::string_view kNotebookColumn = "notebook_id";
constexpr std::string_view kEnteringCondition = "IN (SELECT id FROM temp.copy_entering)";
// The order matters here, as the plan promises ascending ids; the live query below needs none
// because its ids go into a set.
constexpr std::string_view kCopyNotebookIds = "SELECT id FROM notebooks ORDER BY id";
constexpr std::string_view kLiveNotebookIds = "SELECT id FROM notebooks";
constexpr std::string_view kAttachCopy = "ATTACH DATABASE ?1 AS copy";
constexpr std::string_view kDetachCopy = "DETACH DATABASE copy;";
// The live page cache while a copy enters, in KiB (negative: a size, not a
// page count).
constexpr std::string_view kEnteringCacheSize = "PRAGMA main.cache_size=-8192;";
// A temp table lasts as long as its connection, so it may be there from an earlier entering.
// Clearing it keeps ids of that run from selecting rows in this one.
constexpr std::string_view kMakeEnteringTable =
    "CREATE TEMP TABLE IF NOT EXISTS copy_entering(id TEXT PRIMARY KEY); DELETE FROM temp.copy_entering;";
constexpr std::string_view kEmptyEnteringTable = "DELETE FROM temp.copy_entering;";
constexpr std::string_view kAddEntering = "INSERT INTO temp.copy_entering(id) VALUES (?1)";
// SQLite switches this off again at the end of each transaction, so it has to be run anew inside
// every entering, after BEGIN.
constexpr std::string_view kDeferForeignKeys = "PRAGMA defer_foreign_keys=ON";
// The schema names travel bound, so only the pragma functions' own text is
// fixed here.
constexpr std::string_view kListColumns = "SELECT * FROM pragma_table_info(?1,?2)";
constexpr std::size_t kTableInfoNameColumn = 1;
constexpr std::string_view kListForeignKeys = "SELECT * FROM pragma_foreign_key_list(?1,'main')";
constexpr std::string_view kLiveTables =
    "SELECT name FROM main.sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name";
constexpr std::string_view kCopyTables =
    "SELECT name FROM copy.sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY name";
// Anything in a schema that could run when the database is read or written:
// views, triggers, and virtual tables (whose modules run code of their own;
// SQLite keeps them without a root page).
constexpr std::string_view kLiveSchemaOthers =
    "SELECT COUNT(*) FROM main.sqlite_master WHERE type NOT IN ('table','index') "
    "OR (type='table' AND (rootpage<1 OR sql LIKE 'CREATE VIRTUAL%'))";
constexpr std::string_view kCopySchemaOthers =
    "SELECT COUNT(*) FROM copy.sqlite_master WHERE type NOT IN ('table','index') "
    "OR (type='table' AND (rootpage<1 OR sql LIKE 'CREATE VIRTUAL%'))";

// Names a schema gives are text; any other value fails naming its column.
StoreResult<std::string> name_in_column(const StoreRow& row, std::size_t index) {
  auto value = row.value(index);
  if (!value) return std::unexpected(std::move(value.error()));
  auto text = sql_value_to_string(**value);
  if (!text) return std::unexpected(decode_failure("no column " + std::to_string(index)));
  return text;
}

AppError copy_database_refused() { return new_app_error(kCopyErrorCode, kCopyDatabaseRefused); }

// Passes only a schema of nothing but (real) tables and indexes.
Result<void> check_tables_and_indexes(StoreConnection& connection, std::string_view others_sql) {
  auto others = map_store_result(store_query_value<std::int64_t>(connection, others_sql));
  if (!others) return std::unexpected(std::move(others.error()));
  if (*others != 0) return std::unexpected(copy_database_refused());
  return {};
}

bool contains(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool is_reserved(std::string_view table) {
  return std::find(std::begin(kCopyReservedTables), std::end(kCopyReservedTables), table) !=
         std::end(kCopyReservedTables);
}

// For "id" this gives: id IN (SELECT id FROM temp.copy_entering). The column goes in unquoted, so
// pass only fixed names, as the callers here do, and not names read from a schema.
std::string entering_condition(std::string_view column) {
  std::string condition(column);
  condition += ' ';
  condition += kEnteringCondition;
  return condition;
}

// The live table's columns that the copy's table also has, quoted, joined
// by ","; empty when they share none.
std::string shared_column_list(const std::vector<std::string>& live, const std::vector<std::string>& copy) {
  // The views point into the copy's list, which outlives the set. With live columns id, title,
  // color and copy columns id, title, old, the result names id and title in live order: old has no
  // place to go, and color takes its default in the new rows.
  const std::set<std::string_view> in_copy(copy.begin(), copy.end());
  std::string list;
  for (const std::string& column : live) {
    if (!in_copy.contains(column)) continue;
    if (!list.empty()) list += ',';
    list += sql_quote_identifier(column);
  }
  return list;
}

// Steps 4 to 9 of entering, with the copy attached.
Result<std::vector<std::string>> enter_attached(StoreConnection& connection, const std::vector<std::string>& entering,
                                                const CopyBeforeCommit& before_commit) {
  // Comes first over the attachment, so a refused schema stops the entering before a temp table, a
  // transaction or an insert exists.
  if (auto checked = check_tables_and_indexes(connection, kCopySchemaOthers); !checked) {
    return std::unexpected(std::move(checked.error()));
  }
  auto main = map_store_result(store_read_copy_schema(connection, kLiveSchema));
  if (!main) return std::unexpected(std::move(main.error()));
  auto copy = map_store_result(store_read_copy_schema(connection, kCopySchema));
  if (!copy) return std::unexpected(std::move(copy.error()));
  // Planned before the transaction begins, so a live table that no notebook reaches ends the
  // entering without a write lock having been taken.
  auto plan = store_plan_copy_tables(*main);
  if (!plan) return std::unexpected(std::move(plan.error()));
  if (auto made = map_store_result(store_execute_batch(connection, kMakeEnteringTable)); !made) {
    return std::unexpected(std::move(made.error()));
  }
  // Immediate takes the write lock at once, so a competing writer shows up here and not halfway
  // through the inserts. Returns before the commit below leave this transaction uncommitted.
  auto transaction = map_store_result(store_begin_immediate(connection));
  if (!transaction) return std::unexpected(std::move(transaction.error()));
  // Keys are checked at COMMIT only, so tables can be filled in name order.
  if (auto deferred = store_execute_mapped(connection, kDeferForeignKeys); !deferred) {
    return std::unexpected(std::move(deferred.error()));
  }
  if (auto inserted = store_insert_copy_rows(connection, entering, *plan, *main, *copy); !inserted) {
    return std::unexpected(std::move(inserted.error()));
  }
  // An empty function is the default and means there is nothing to record.
  if (before_commit) {
    if (auto recorded = before_commit(entering); !recorded) return std::unexpected(std::move(recorded.error()));
  }
  // With foreign keys deferred, a row whose parent never arrived is reported here and not at its
  // insert, so this result must not be dropped.
  if (auto committed = map_store_result(store_commit(std::move(*transaction))); !committed) {
    return std::unexpected(std::move(committed.error()));
  }
  return entering;
}

}  // namespace

AppError copy_canceled_error() { return new_app_error(kCopyCanceledCode, kCopyCanceledMessage); }

Result<StoreCopySizes> store_copy_sizes(StoreConnection& connection) {
  auto counts = count_contents(connection);
  if (!counts) return std::unexpected(storage_error_to_app_error(std::move(counts.error())));
  auto photograph_bytes =
      store_query_value<std::int64_t>(connection, with_strip_condition(kPhotographBytesBefore, kPhotographBytesAfter));
  if (!photograph_bytes) return std::unexpected(storage_error_to_app_error(std::move(photograph_bytes.error())));
  auto used = store_query_value<std::int64_t>(connection, kUsedBytes);
  if (!used) return std::unexpected(storage_error_to_app_error(std::move(used.error())));
  const std::int64_t without = *used - *photograph_bytes;
  // The used figure counts whole pages and the other sums blob lengths, so the difference is an
  // estimate, held at zero or above. Used 3276800 less 3000000 gives 276800; used 500 less 600
  // gives 0.
  return StoreCopySizes{counts->notebooks, counts->photographs, *used, without < 1 ? 0 : without};
}

Result<std::uint32_t> store_make_copy_database(const std::string& database_path, const std::string& target_path,
                                               bool with_photographs, const std::atomic<bool>& cancel,
                                               boost::asio::thread_pool* removal_lane) {
  return store_vacuum_into_copy(database_path, target_path, with_photographs, cancel, removal_lane);
}

Result<std::uint32_t> store_vacuum_into_copy(const std::string& database_path, const std::string& target_path,
                                             bool with_photographs, const std::atomic<bool>& cancel,
                                             boost::asio::thread_pool* removal_lane) {
  // Opening sets the store's busy timeout, which orders this reader against
  // the service's writes.
  auto reading = store_open_copy_source(database_path);
  if (!reading) return std::unexpected(storage_error_to_app_error(std::move(reading.error())));
  auto vacuumed = vacuum_watched(*reading, target_path, cancel);
  // The statement never started in this case, so there is no target to remove.
  if (!vacuumed) return std::unexpected(std::move(vacuumed.error()));
  // Looked at before the statement's own result: an interrupted VACUUM INTO also fails, and the
  // caller should get copy_canceled, not copy_error. It also catches a cancel that came after the
  // statement had succeeded.
  if (cancel) {
    remove_target(target_path, removal_lane);
    return std::unexpected(copy_canceled_error());
  }
  if (!*vacuumed) {
    remove_target(target_path, removal_lane);
    return std::unexpected(new_app_error_with_message(kCopyErrorCode, store_error_text(vacuumed->error())));
  }
  // The reading connection stays open until the copy is finished.
  auto target = store_open_connection_with_flags(target_path, kStoreOpenDefaultFlags);
  if (!target) return std::unexpected(storage_error_to_app_error(std::move(target.error())));
  // Read from the target and not from the source, so the answer describes the file that is handed
  // on.
  auto version = store_read_user_version(*target);
  if (!version) return std::unexpected(storage_error_to_app_error(std::move(version.error())));
  if (!with_photographs) {
    // The target is a scratch file that goes with its work folder if
    // anything fails, so it keeps no journal: the compaction then writes
    // the kept bytes once instead of journalling the whole copy first.
    if (auto scratch = store_execute_batch(*target, kScratchJournal); !scratch) {
      return std::unexpected(storage_error_to_app_error(std::move(scratch.error())));
    }
    const std::string strip = with_strip_condition(kStripBefore, kStripAfter);
    auto stripped = run_watched(*target, cancel, [&] { return store_execute_batch(*target, strip); });
    if (!stripped) return std::unexpected(std::move(stripped.error()));
    // A strip that failed because of the interrupt is let through here, so that the cancel check
    // below can close the target, remove it and answer copy_canceled.
    if (!cancel && !*stripped) return std::unexpected(storage_error_to_app_error(std::move(stripped->error())));
  }
  // Closed before the removal below and before the caller gets the file, so no connection of this
  // function still has it open.
  target->close();
  // Reached with and without photographs, so a cancel set since the first check still ends in
  // copy_canceled and not in a finished copy.
  if (cancel) {
    remove_target(target_path, removal_lane);
    return std::unexpected(copy_canceled_error());
  }
  return *version;
}

namespace {

// One wake-up for every watcher: a cancel is rare, and a woken watcher that
// finds its own flags unchanged just waits again.
struct CopyWatchWake {
  // Guards no data, as the flags are atomics. It exists to order a watcher's check and wait
  // against the wake-up.
  std::mutex mutex;
  std::condition_variable changed;
};

CopyWatchWake& copy_watch_wake() {
  // Built on first use, which the language makes thread-safe, and shared by every copy in the
  // process.
  static CopyWatchWake wake;
  return wake;
}

}  // namespace

// Set the flag before calling this. A watcher holds the mutex from its check until it waits, so
// taking the mutex once here means the notification cannot fall into the gap between the two.
void store_wake_copy_watchers() {
  CopyWatchWake& wake = copy_watch_wake();
  { const std::lock_guard lock(wake.mutex); }  // a watcher between its check and its wait sees the flag
  wake.changed.notify_all();
}

void store_watch_copy_cancel(const std::atomic<bool>& done, const std::atomic<bool>& cancel,
                             StoreInterruptHandle interrupt) {
  CopyWatchWake& wake = copy_watch_wake();
  std::unique_lock lock(wake.mutex);
  // Done is tested before cancel, so when both are set the watcher leaves without interrupting a
  // connection whose work is already over.
  while (!done) {
    if (cancel) {
      // Released first so that the interrupt call does not hold up other watchers or a thread that
      // wants to wake them.
      lock.unlock();
      interrupt.interrupt();
      return;
    }
    // The timeout covers a cancel flag set without a wake-up: set 5 ms into a 20 ms wait, it is
    // noticed about 15 ms later. The predicate only ends the wait; the loop then decides which
    // flag it was.
    wake.changed.wait_for(lock, kCopyCancelWatchPeriod, [&] { return done || cancel; });
  }
}

Result<CopyContentCounts> store_count_copy_contents(const std::string& path) {
  auto connection = store_open_connection_with_flags(path, kStoreOpenReadOnlyFlags);
  if (!connection) return std::unexpected(storage_error_to_app_error(std::move(connection.error())));
  return map_store_result(count_contents(*connection));
}

// Every failure becomes an empty answer, so 0 means a readable store without notebooks and must
// not be treated like none.
std::optional<std::int64_t> store_count_notebooks_at(const std::string& path, std::chrono::milliseconds busy_timeout) {
  auto connection = store_open_connection_with_flags(path, kStoreOpenReadOnlyFlags);
  if (!connection) return std::nullopt;
  // Set before the query, since it is the query that may meet a writer's lock.
  if (!store_set_busy_timeout(*connection, busy_timeout)) return std::nullopt;
  auto count = store_query_value<std::int64_t>(*connection, kCountNotebooks);
  if (!count) return std::nullopt;
  return *count;
}

Result<CopyNotebookPlan> store_plan_copy_notebooks(StoreConnection& connection, const std::string& copy_path) {
  std::vector<std::string> copy_ids;
  {
    auto copy = map_store_result(store_open_connection_with_flags(copy_path, kStoreOpenReadOnlyFlags));
    if (!copy) return std::unexpected(std::move(copy.error()));
    // Has to precede the first statement prepared on the copy, because preparing is what makes
    // SQLite use the file's schema.
    if (auto distrusted = map_store_result(store_distrust_schema(*copy)); !distrusted) {
      return std::unexpected(std::move(distrusted.error()));
    }
    auto query = map_store_result(store_prepare(*copy, kCopyNotebookIds));
    if (!query) return std::unexpected(std::move(query.error()));
    auto ids = map_store_result(store_query_column<std::string>(*query));
    if (!ids) return std::unexpected(std::move(ids.error()));
    copy_ids = std::move(*ids);
  }
  auto live_query = map_store_result(store_prepare(connection, kLiveNotebookIds));
  if (!live_query) return std::unexpected(std::move(live_query.error()));
  auto live_ids = map_store_result(store_query_column<std::string>(*live_query));
  if (!live_ids) return std::unexpected(std::move(live_ids.error()));
  const std::set<std::string> live(live_ids->begin(), live_ids->end());
  CopyNotebookPlan plan;
  // Walking the copy's sorted ids keeps both lists ascending. With a, b, c in the copy and b in
  // the live store, a and c enter and b is skipped.
  for (std::string& id : copy_ids) (live.contains(id) ? plan.skipped : plan.entering).push_back(std::move(id));
  return plan;
}

Result<std::vector<std::string>> store_enter_copy(StoreConnection& connection, const std::string& copy_path,
                                                  const CopyBeforeCommit& before_commit) {
  auto notebooks = store_plan_copy_notebooks(connection, copy_path);
  if (!notebooks) return std::unexpected(std::move(notebooks.error()));
  if (notebooks->entering.empty()) return std::vector<std::string>();
  // A relative path could be read as a URI by a connection that takes them.
  if (!std::filesystem::path(copy_path).is_absolute()) {
    return std::unexpected(storage_error_to_app_error(layer_failure("The copy's path is not absolute.")));
  }
  // Done before attaching, so the copy's schema is never in use on a connection that still trusts
  // it.
  if (auto distrusted = map_store_result(store_distrust_schema(connection)); !distrusted) {
    return std::unexpected(std::move(distrusted.error()));
  }
  if (auto attached = store_execute_mapped(connection, kAttachCopy, {copy_path}); !attached) {
    return std::unexpected(std::move(attached.error()));
  }
  // The copy's rows stream through the live page cache: held small while
  // they do, so that a restore does not grow the program by the whole cache.
  auto cache_size = store_query_value<std::int64_t>(connection, "PRAGMA main.cache_size");
  // Shrunk only when the old value could be read, since otherwise there would be nothing to
  // restore.
  if (cache_size) (void)store_execute_batch(connection, kEnteringCacheSize);
  // The outcome is kept, not returned at once, so the cleanup below runs after a failed entering
  // as well as after a good one.
  auto outcome = enter_attached(connection, notebooks->entering, before_commit);
  // The value goes back with its sign, which tells KiB from pages: -2000 is restored as -2000,
  // meaning 2000 KiB.
  if (cache_size) (void)store_execute_batch(connection, "PRAGMA main.cache_size=" + std::to_string(*cache_size));
  (void)store_execute_batch(connection, kEmptyEnteringTable);
  // SQLite refuses to detach inside a transaction, so this has to wait until enter_attached has
  // returned and its transaction is over. Detaching also frees the name "copy" for the next
  // entering.
  if (auto detached = map_store_result(store_execute_batch(connection, kDetachCopy)); !detached) {
    return std::unexpected(std::move(detached.error()));
  }
  return outcome;
}

StoreResult<CopySchemaDescription> store_read_copy_schema(StoreConnection& connection, std::string_view schema) {
  const bool live = schema == kLiveSchema;
  // Just the two known names pass, because the schema picks between fixed query texts below; a
  // schema name in a FROM clause cannot be bound as a parameter.
  if (!live && schema != kCopySchema) return std::unexpected(layer_failure("No such attached schema."));
  auto tables_query = store_prepare(connection, live ? kLiveTables : kCopyTables);
  if (!tables_query) return std::unexpected(std::move(tables_query.error()));
  auto tables = store_query_all_with(*tables_query, {}, [](const StoreRow& row) { return name_in_column(row, 0); });
  if (!tables) return std::unexpected(std::move(tables.error()));
  // Prepared once and run again for each table with new bindings.
  auto columns_query = store_prepare(connection, kListColumns);
  if (!columns_query) return std::unexpected(std::move(columns_query.error()));
  auto keys_query = store_prepare(connection, kListForeignKeys);
  if (!keys_query) return std::unexpected(std::move(keys_query.error()));

  CopySchemaDescription description;
  for (std::string& table : *tables) {
    auto columns = store_query_all_with(*columns_query, {table, schema}, [](const StoreRow& row) {
      return name_in_column(row, kTableInfoNameColumn);
    });
    if (!columns) return std::unexpected(std::move(columns.error()));
    if (live) {
      auto keys = store_query_all_with(*keys_query, {table}, [](const StoreRow& row) {
        return decode_foreign_key_row(row.values());
      });
      if (!keys) return std::unexpected(std::move(keys.error()));
      description.foreign_keys.emplace(table, std::move(*keys));
    }
    // The name is moved away here, so this must stay the last use of it in the loop; the foreign
    // key entry above takes a copy.
    description.columns.emplace(std::move(table), std::move(*columns));
  }
  return description;
}

Result<std::vector<CopyTableStep>> store_plan_copy_tables(const CopySchemaDescription& main) {
  // The map's order is byte-wise by name.
  std::vector<CopyTableStep> plan;
  for (const auto& [table, columns] : main.columns) {
    if (is_reserved(table)) continue;
    // Starts empty for each table: the visited list belongs to one search, and leftovers from
    // another table would block valid paths.
    std::vector<std::string> expanded;
    auto condition = store_copy_row_condition(main, table, expanded);
    if (!condition) {
      // A table added to the live schema must therefore have a notebook_id column, reach a
      // notebook through its foreign keys, or be listed in kCopyReservedTables. Otherwise entering
      // fails for every copy that has new notebooks.
      return std::unexpected(new_app_error_with_message(
          kCopyErrorCode, "The table " + table + " belongs to no page and is not named as the store's own."));
    }
    plan.push_back({table, std::move(*condition)});
  }
  return plan;
}

// A depth-first search along foreign keys from the table towards notebooks, building nested SQL on
// the way back. A notebook_id column ends it at once, so the keys of such a table are not
// followed.
std::optional<std::string> store_copy_row_condition(const CopySchemaDescription& main, const std::string& table,
                                                    std::vector<std::string>& expanded) {
  if (table == kNotebooksTable) return entering_condition("id");
  const auto columns = main.columns.find(table);
  if (columns == main.columns.end()) return std::nullopt;
  if (contains(columns->second, kNotebookColumn)) return entering_condition(kNotebookColumn);
  // Seen before in this search, so going on would loop or repeat a dead end. If a points to b and
  // b back to a, the second visit to a gives none and b tries its next key.
  if (contains(expanded, table)) return std::nullopt;
  expanded.push_back(table);
  const auto keys = main.foreign_keys.find(table);
  if (keys == main.foreign_keys.end()) return std::nullopt;
  // The first key that leads to a notebook decides; later ones are not combined with it. For a
  // table with several parents the result thus depends on the order in which the keys were listed.
  for (const SqlForeignKey& key : keys->second) {
    auto parent = store_copy_row_condition(main, key.parent_table, expanded);
    if (!parent) continue;
    // If words.page_id refers to pages.id and pages has notebook_id, the words condition reads,
    // leaving out quotes: page_id IN (SELECT id FROM copy.pages WHERE notebook_id IN (SELECT id
    // FROM temp.copy_entering)). The copy prefix is needed, as SQLite would resolve a bare table
    // name to main first.
    return sql_quote_identifier(key.child_column) + " IN (SELECT " + sql_quote_identifier(key.parent_column) +
           " FROM copy." + sql_quote_identifier(key.parent_table) + " WHERE " + *parent + ")";
  }
  return std::nullopt;
}

Result<void> store_insert_copy_rows(StoreConnection& connection, const std::vector<std::string>& entering,
                                    const std::vector<CopyTableStep>& plan, const CopySchemaDescription& main,
                                    const CopySchemaDescription& copy) {
  // The ids must be in place before the first insert below, since every step's condition selects
  // through this table.
  for (const std::string& id : entering) {
    if (auto added = store_execute_mapped(connection, kAddEntering, {id}); !added) return added;
  }
  for (const CopyTableStep& step : plan) {
    const auto copy_columns = copy.columns.find(step.table);
    const auto live_columns = main.columns.find(step.table);
    // A live table that the copy does not have has nothing to bring in and is passed over, not
    // treated as an error.
    if (copy_columns == copy.columns.end() || live_columns == main.columns.end()) continue;
    const std::string list = shared_column_list(live_columns->second, copy_columns->second);
    if (list.empty()) continue;
    const std::string name = sql_quote_identifier(step.table);
    // The same list stands on both sides, so values are matched by name even if the two tables
    // order their columns differently. It is a plain INSERT: a row that clashes with a live key
    // fails the entering instead of replacing or skipping anything.
    const std::string sql = "INSERT INTO main." + name + " (" + list + ") SELECT " + list + " FROM copy." + name +
                            " WHERE " + step.condition;
    if (auto inserted = store_execute_mapped(connection, sql); !inserted) return inserted;
  }
  return {};
}

Result<void> store_prepare_copy_database(const std::string& folder) {
  const std::string path = (std::filesystem::path(folder) / kNotebookDatabaseFileName).string();
  // The file is there already: nothing is created in its place.
  auto connection =
      map_store_result(store_open_connection_with_flags(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX));
  if (!connection) return std::unexpected(std::move(connection.error()));
  if (auto distrusted = map_store_result(store_distrust_schema(*connection)); !distrusted) {
    return std::unexpected(std::move(distrusted.error()));
  }
  // On this connection the copy is itself "main", which is why the live query is the right one. It
  // runs before the migration, so the migration's writes cannot set off a trigger that came with
  // the copy.
  if (auto checked = check_tables_and_indexes(*connection, kLiveSchemaOthers); !checked) return checked;
  // The work folder is the copy's alone: no other opener to lock out.
  auto store = migrate_notebook_store(std::move(*connection), NotebookLock(), path);
  if (!store) return std::unexpected(std::move(store.error()));
  return {};
}

}  // namespace kelvra::app

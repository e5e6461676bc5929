#pragma once

// The store's side of copies: what a copy of the whole store would hold, a
// consistent copy of the database file made while the store stays open
// (with or without the photographs' bytes), and what a copy's database holds.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/errors.h"
#include "app/store/sql.h"
#include "app/zip/archive_errors.h"

namespace boost::asio {
class thread_pool;
}  // namespace boost::asio

namespace kelvra::app {

inline constexpr std::string_view kCopyCanceledCode = "copy_canceled";
inline constexpr std::string_view kCopyCanceledMessage = "The copy was called off. No file was left.";

// The longest a cancellation waits for the copying connection to be
// interrupted.
inline constexpr std::chrono::milliseconds kCopyCancelWatchPeriod{20};

// The images a copy without photographs empties: every image except those a
// page still needs to be read (the original of a page version without a
// reading, and the derived images of such versions).
inline constexpr std::string_view kCopyStripCondition =
    "id NOT IN (\n"
    "    SELECT json_extract(v.data,'$.originalAssetId') FROM page_versions v\n"
    "     WHERE v.id NOT IN (SELECT page_version_id FROM page_reading_heads)\n"
    "    UNION\n"
    "    SELECT d.asset_id FROM page_derivatives d\n"
    "     WHERE d.page_version_id NOT IN (SELECT page_version_id FROM page_reading_heads))";

struct StoreCopySizes {
  std::int64_t notebooks = 0;
  std::int64_t photographs = 0;
  std::int64_t used_bytes = 0;
  std::int64_t bytes_without_photographs = 0;
  friend bool operator==(const StoreCopySizes&, const StoreCopySizes&) = default;
};

struct CopyContentCounts {
  std::int64_t notebooks = 0;
  std::int64_t photographs = 0;
  friend bool operator==(const CopyContentCounts&, const CopyContentCounts&) = default;
};

// "copy_canceled" "The copy was called off. No file was left."
AppError copy_canceled_error();

// The four size figures, read on the service's store connection (the caller
// holds the store lock).
Result<StoreCopySizes> store_copy_sizes(StoreConnection& connection);

// Writes a compacted, transaction-consistent copy of the database at
// `database_path` into the new file `target_path` and answers the copy's
// schema version. Without photographs the copy's images other than those
// pages still need to be read keep their rows but lose their bytes and are
// marked left out, and unfinished page imports are dropped. Blocks: meant for
// a blocking worker. Setting `cancel` ends it within the watch period with
// copy_canceled; the target file is then removed, as it is when VACUUM INTO
// fails (copy_error with SQLite's text). A later failure leaves the target
// for its work folder's removal.
// A removed target's blocks are freed on `removal_lane` (none: at once).
Result<std::uint32_t> store_make_copy_database(const std::string& database_path, const std::string& target_path,
                                               bool with_photographs, const std::atomic<bool>& cancel,
                                               boost::asio::thread_pool* removal_lane = nullptr);
Result<std::uint32_t> store_vacuum_into_copy(const std::string& database_path, const std::string& target_path,
                                             bool with_photographs, const std::atomic<bool>& cancel,
                                             boost::asio::thread_pool* removal_lane = nullptr);

// The body of the thread that watches a copy: interrupts the copying
// connection once `cancel` is set, and ends when `done` is. It looks at both
// at least once per watch period, and at once when woken.
void store_watch_copy_cancel(const std::atomic<bool>& done, const std::atomic<bool>& cancel,
                             StoreInterruptHandle interrupt);
// Wakes every copy watcher to look at its flags now; called after a cancel
// flag or a done flag was set.
void store_wake_copy_watchers();

// The notebooks and photographs of the database file at `path`; emptied
// photographs count, their rows remain.
Result<CopyContentCounts> store_count_copy_contents(const std::string& path);

// The notebooks of the store file at `path`, read without writing and
// waiting up to `busy_timeout` for a writer; none when it cannot be read.
std::optional<std::int64_t> store_count_notebooks_at(const std::string& path, std::chrono::milliseconds busy_timeout);

// Entering a copy: the copy's notebooks that the live store lacks are added
// to it, row by row, in every table; notebooks both hold keep the live rows.
// Which rows belong to a notebook is worked out from the live schema when
// entering starts (the notebook_id column and the foreign keys), so tables
// added later need no list kept up to date. Names put into SQL text come
// from the live schema only, quoted; the copy's own names are only ever
// bound or looked up.

// The schema name the copy's database is attached under.
inline constexpr std::string_view kCopySchema = "copy";
inline constexpr std::string_view kLiveSchema = "main";
// Tables the store keeps for itself and never copies.
inline constexpr std::string_view kCopyReservedTables[] = {"reading_links", "account_values"};
inline constexpr std::string_view kCopyDatabaseRefused = "The copy's database holds more than tables and indexes.";

struct CopyNotebookPlan {
  std::vector<std::string> entering;  // ascending ids the live store lacks
  std::vector<std::string> skipped;   // ascending ids it already holds
  friend bool operator==(const CopyNotebookPlan&, const CopyNotebookPlan&) = default;
};

// The tables of one attached database: each table's columns in table_info
// order and its foreign keys in foreign_key_list order. Foreign keys are read
// for the live schema only; the copy's are never used.
struct CopySchemaDescription {
  std::map<std::string, std::vector<std::string>> columns;
  std::map<std::string, std::vector<SqlForeignKey>> foreign_keys;
};

// One table to fill and the condition that, on a row of the copy's table,
// holds exactly for rows of an entering notebook.
struct CopyTableStep {
  std::string table;
  std::string condition;
  friend bool operator==(const CopyTableStep&, const CopyTableStep&) = default;
};

// Called with the entering ids once every row is in and before COMMIT, so
// the caller can record what is entering where a crash after COMMIT still
// finds it; a failure rolls the entering back.
using CopyBeforeCommit = std::function<Result<void>(const std::vector<std::string>& entering)>;

// Which of the copy's notebooks would enter; changes nothing. The copy is
// read on a connection of its own, closed before this returns.
Result<CopyNotebookPlan> store_plan_copy_notebooks(StoreConnection& connection, const std::string& copy_path);

// Enters the notebooks the live store lacks in one immediate transaction on
// the service's store connection (the caller holds the store lock) and
// answers their ids, empty when there were none (then nothing is attached).
// `copy_path` must be absolute. The connection distrusts schemas from the
// attachment on.
Result<std::vector<std::string>> store_enter_copy(StoreConnection& connection, const std::string& copy_path,
                                                  const CopyBeforeCommit& before_commit = {});

// The description of "main" or "copy" as attached on the connection.
StoreResult<CopySchemaDescription> store_read_copy_schema(StoreConnection& connection, std::string_view schema);

// Every live table but the reserved ones, by name, with its condition; a
// table no notebook reaches is copy_error before anything is written.
Result<std::vector<CopyTableStep>> store_plan_copy_tables(const CopySchemaDescription& main);

// The condition of `table`, or none; `expanded` holds the tables already
// expanded in this search and ends cycles.
std::optional<std::string> store_copy_row_condition(const CopySchemaDescription& main, const std::string& table,
                                                    std::vector<std::string>& expanded);

// Fills temp.copy_entering with the ids and copies each planned table's rows
// for them (the live columns the copy's table also has), inside the caller's
// transaction.
Result<void> store_insert_copy_rows(StoreConnection& connection, const std::vector<std::string>& entering,
                                    const std::vector<CopyTableStep>& plan, const CopySchemaDescription& main,
                                    const CopySchemaDescription& copy);

// Makes the extracted copy database in `folder` ready for entering: on a
// connection that distrusts its schema, refuses a schema holding anything
// but tables and indexes (copy_error), then checks and migrates it as the
// store's opening does (newer_schema for a newer store) and closes it.
Result<void> store_prepare_copy_database(const std::string& folder);

}  // namespace kelvra::app

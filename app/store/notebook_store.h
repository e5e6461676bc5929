#pragma once

// Opening the notebook database of one store folder: the folder's exclusive
// lock, the checks that refuse a file we cannot trust, the schema steps up to
// the current version and the repair of work an earlier run left in flight.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/errors.h"
#include "app/store/sql.h"

namespace kelvra::app {

inline constexpr char kNotebookLockFileName[] = "notebook.lock";
inline constexpr char kNotebookDatabaseFileName[] = "notebooks.sqlite3";
// The schema version this program writes; a higher stored one belongs to a
// newer program and is refused untouched.
inline constexpr std::uint32_t kNotebookStoreVersion = 19;

// The version-2 base tables and indexes, without transaction or version
// stamp: opening runs them for a new store, and tests build older stores
// from the same text.
inline constexpr std::string_view kBaseSchemaTables =
    "CREATE TABLE notebooks(id TEXT PRIMARY KEY, title TEXT NOT NULL, revision INTEGER NOT NULL, current_source_id "
    "TEXT REFERENCES sources(id) DEFERRABLE INITIALLY DEFERRED, current_math_id TEXT REFERENCES mathematics(id) "
    "DEFERRABLE INITIALLY DEFERRED, updated_at TEXT NOT NULL);"
    "CREATE TABLE strokes(notebook_id TEXT NOT NULL REFERENCES notebooks(id), id TEXT NOT NULL, data TEXT NOT NULL, "
    "PRIMARY KEY(notebook_id,id));"
    "CREATE TABLE sources(id TEXT PRIMARY KEY, notebook_id TEXT NOT NULL REFERENCES notebooks(id), data TEXT NOT "
    "NULL, ordinal INTEGER NOT NULL);"
    "CREATE TABLE candidates(id TEXT PRIMARY KEY, notebook_id TEXT NOT NULL REFERENCES notebooks(id), source_id TEXT "
    "NOT NULL REFERENCES sources(id), data TEXT NOT NULL, ordinal INTEGER NOT NULL);"
    "CREATE TABLE mathematics(id TEXT PRIMARY KEY, notebook_id TEXT NOT NULL REFERENCES notebooks(id), data TEXT NOT "
    "NULL, ordinal INTEGER NOT NULL);"
    "CREATE TABLE messages(id TEXT PRIMARY KEY, notebook_id TEXT NOT NULL REFERENCES notebooks(id), math_id TEXT "
    "REFERENCES mathematics(id), request_id TEXT NOT NULL, data TEXT NOT NULL, ordinal INTEGER NOT NULL);"
    "CREATE TABLE commands(id TEXT PRIMARY KEY, notebook_id TEXT REFERENCES notebooks(id), payload_hash TEXT NOT "
    "NULL, result TEXT NOT NULL);"
    "CREATE TABLE drafts(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id), expression TEXT NOT NULL);"
    "CREATE TABLE requests(id TEXT PRIMARY KEY, notebook_id TEXT NOT NULL REFERENCES notebooks(id), kind TEXT NOT "
    "NULL, source_id TEXT REFERENCES sources(id), math_id TEXT REFERENCES mathematics(id), source_hash TEXT, status "
    "TEXT NOT NULL, metadata TEXT);"
    "CREATE INDEX sources_book ON sources(notebook_id,ordinal);"
    "CREATE INDEX math_book ON mathematics(notebook_id,ordinal);"
    "CREATE INDEX messages_book ON messages(notebook_id,ordinal);"
    "CREATE INDEX candidates_source ON candidates(notebook_id,source_id,ordinal);";

// The open handle of a store folder's `notebook.lock`, holding the exclusive
// lock on it. The lock belongs to the open file, not to the process, so a
// second open in the same program is refused as well; closing releases it.
class NotebookLock {
 public:
  NotebookLock() = default;
  explicit NotebookLock(int fd) : fd_(fd) {}
  NotebookLock(NotebookLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  NotebookLock& operator=(NotebookLock&& other) noexcept;
  NotebookLock(const NotebookLock&) = delete;
  NotebookLock& operator=(const NotebookLock&) = delete;
  ~NotebookLock() { release(); }

  // Closes the handle, which releases the lock.
  void release();

 private:
  int fd_ = -1;
};

// The open store of one folder. Members are destroyed in reverse order, so the
// connection is closed before the lock is released and no other opener can
// meet a connection still at work.
struct NotebookStore {
  NotebookLock lock;
  StoreConnection connection;
  std::string path;  // the full path of the database file
};

// Takes the exclusive lock of a store folder's `notebook.lock`, made when
// missing: "already_running" "Kelvra is already using this notebook store."
// while another opener holds it, "storage_unwritable" when it cannot be
// opened.
Result<NotebookLock> open_notebook_lock(const std::filesystem::path& folder);

// Opens, checks, migrates and recovers the store in `folder`, creating the
// folder when missing. The only entry point for callers.
Result<NotebookStore> open_notebook_store(const std::string& folder);

// Opens the store file at `path` and closes it again: a read opens its
// write-ahead log, and the last connection to close folds the log into the
// file and removes it. False when the file could not be opened.
bool store_fold_write_ahead_log(const std::string& path);

// Takes ownership of an open connection and the held lock; on success they
// become the store's, on failure both are closed before the error returns
// (which also discards a transaction a failed step left open).
Result<NotebookStore> migrate_notebook_store(StoreConnection connection, NotebookLock lock, std::string path);

// The version-3 step: the editing tables, the first editing records of every
// notebook and the origins of older mathematics, in one transaction.
Result<void> migrate_editing_tables(StoreConnection& connection);

// The version-3 step's outcome as opening reports it: an unreadable stored
// record there means the database, not a command, is damaged.
Result<void> draft_migration_error(Result<void> outcome);

// Every probability run still pending, and its request, becomes interrupted.
Result<void> store_interrupt_pending_probability_runs(StoreConnection& connection);

}  // namespace kelvra::app

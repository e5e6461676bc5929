#include "app/store/notebook_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>
#include <vector>

#include "app/json/ink_json.h"
#include "app/json/probability_run_request.h"
#include "app/json/stored_readers.h"
#include "app/json/tutor_json.h"
#include "app/store/editing_state.h"
#include "app/store/module_migrations.h"

namespace kelvra::app {

NotebookLock& NotebookLock::operator=(NotebookLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void NotebookLock::release() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

namespace {

// The base schema in one transaction, stamped version 2.
const std::string& base_schema_batch() {
  static const std::string batch =
      std::string("BEGIN IMMEDIATE;") + std::string(kBaseSchemaTables) + "PRAGMA user_version=2; COMMIT;";
  return batch;
}

// Version 1 already has every base table; only the stamp moves.
constexpr std::string_view kStampVersionTwoBatch = "BEGIN IMMEDIATE; PRAGMA user_version=2; COMMIT;";

// The batch leaves its transaction open: the rest of the step runs in it.
constexpr std::string_view kEditingTablesBatch =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS draft_versions(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),parent_id TEXT,data TEXT NOT NULL,ordinal INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS current_drafts(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),draft_id TEXT "
    "NOT NULL REFERENCES draft_versions(id));"
    "CREATE TABLE IF NOT EXISTS question_draft_versions(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),parent_id TEXT,data TEXT NOT NULL,ordinal INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS current_questions(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),draft_id "
    "TEXT NOT NULL REFERENCES question_draft_versions(id));"
    "CREATE TABLE IF NOT EXISTS math_input_origins(math_id TEXT PRIMARY KEY REFERENCES mathematics(id),notebook_id "
    "TEXT NOT NULL REFERENCES notebooks(id),data TEXT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS notebook_actions(id TEXT PRIMARY KEY,notebook_id TEXT NOT NULL REFERENCES "
    "notebooks(id),parent_id TEXT,data TEXT NOT NULL,ordinal INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS editing_heads(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),head_id "
    "TEXT,redo TEXT NOT NULL DEFAULT '[]');"
    "CREATE TABLE IF NOT EXISTS math_results(math_id TEXT PRIMARY KEY REFERENCES mathematics(id),result_json TEXT "
    "NOT NULL,evaluation_json TEXT);"
    "CREATE TABLE IF NOT EXISTS paper_extents(notebook_id TEXT PRIMARY KEY REFERENCES notebooks(id),width REAL NOT "
    "NULL,height REAL NOT NULL);"
    "CREATE TABLE IF NOT EXISTS tutor_contexts(request_id TEXT PRIMARY KEY REFERENCES requests(id),data TEXT NOT "
    "NULL);"
    "CREATE TABLE IF NOT EXISTS message_metadata(message_id TEXT PRIMARY KEY REFERENCES messages(id),data TEXT NOT "
    "NULL);"
    "CREATE INDEX IF NOT EXISTS draft_versions_book ON draft_versions(notebook_id,ordinal);"
    "CREATE INDEX IF NOT EXISTS question_versions_book ON question_draft_versions(notebook_id,ordinal);"
    "CREATE INDEX IF NOT EXISTS actions_book ON notebook_actions(notebook_id,ordinal);";

constexpr std::string_view kConnectionPragmasBatch =
    "PRAGMA foreign_keys=ON; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-65536;";

// Run before anything is written, so not even the schema waits for the disk.
// The journal stays (in memory) because failed steps still roll back.
constexpr std::string_view kRequestIndexesBatch =
    "CREATE INDEX IF NOT EXISTS requests_source ON requests(notebook_id,kind,source_id);"
    "CREATE INDEX IF NOT EXISTS requests_status ON requests(notebook_id,kind,status);";

// Checked in this order on every file that claims a version, so a damaged
// file is refused before anything is written to it.
constexpr std::array<std::string_view, 9> kBaseTables = {
    "notebooks", "strokes", "sources", "candidates", "mathematics", "messages", "commands", "drafts", "requests"};

Result<void> run_batch(StoreConnection& connection, std::string_view sql) {
  auto done = store_execute_batch(connection, sql);
  if (!done) return std::unexpected(storage_error_to_app_error(std::move(done.error())));
  return {};
}

Result<void> run_statement(StoreConnection& connection, std::string_view sql, const SqlParams& params = {}) {
  auto done = store_execute(connection, sql, params);
  if (!done) return std::unexpected(storage_error_to_app_error(std::move(done.error())));
  return {};
}

// A migration batch opens its own transaction; one already open would either
// fail it or, worse, swallow its work into someone else's.
Result<void> run_transaction_batch(StoreConnection& connection, std::string_view sql) {
  if (store_in_transaction(connection)) {
    return std::unexpected(storage_error_to_app_error(layer_failure("A transaction is already open on this connection.")));
  }
  return run_batch(connection, sql);
}

// The check reads every page of the file. Read through a memory map it
// takes a third of the time it takes page by page (a 300 MB store: 50 ms
// against 170 ms); the map is dropped again as soon as the check is done,
// so the store's ordinary reads and writes never go through it.
constexpr std::int64_t kCheckMapBytes = std::int64_t{1} << 30;

// Setting the map answers its new size as a row, so it is asked as a query.
Result<std::string> quick_check_through_map(StoreConnection& connection) {
  auto mapped = store_query_value<std::int64_t>(connection, "PRAGMA mmap_size=" + std::to_string(kCheckMapBytes));
  if (!mapped) return std::unexpected(storage_error_to_app_error(std::move(mapped.error())));
  auto check = store_query_value<std::string>(connection, "PRAGMA quick_check");
  auto unmapped = store_query_value<std::int64_t>(connection, "PRAGMA mmap_size=0");
  if (!check) return std::unexpected(storage_error_to_app_error(std::move(check.error())));
  if (!unmapped) return std::unexpected(storage_error_to_app_error(std::move(unmapped.error())));
  return std::move(*check);
}

Result<void> check_existing_file(StoreConnection& connection) {
  auto check = quick_check_through_map(connection);
  if (!check) return std::unexpected(std::move(check.error()));
  if (*check != "ok") {
    return std::unexpected(new_app_error("storage_corrupt", "The notebook database is corrupt or unreadable."));
  }
  for (std::string_view table : kBaseTables) {
    auto exists = store_query_value<bool>(
        connection, "SELECT EXISTS(SELECT 1 FROM sqlite_master WHERE type='table' AND name=?1)", {table});
    if (!exists) return std::unexpected(storage_error_to_app_error(std::move(exists.error())));
    if (!*exists) {
      return std::unexpected(new_app_error("storage_corrupt", "The notebook database is missing required records."));
    }
  }
  return {};
}

// Where an older revision's input came from: the candidate it names, when
// that candidate and its source belong to the same notebook; otherwise the
// origin is lost.
Result<InputOrigin> legacy_math_origin(StoreConnection& connection, const MathRevision& revision,
                                       const std::string& notebook_id) {
  if (!revision.candidate_id) return InputOrigin{input_origin::LegacyUnattributed{}};
  auto source = store_query_row_if_any<std::string>(
      connection,
      "SELECT c.source_id FROM candidates c JOIN sources s ON s.id=c.source_id AND s.notebook_id=c.notebook_id "
      "WHERE c.id=?1 AND c.notebook_id=?2",
      {*revision.candidate_id, notebook_id});
  if (!source) return std::unexpected(storage_error_to_app_error(std::move(source.error())));
  if (!*source) return InputOrigin{input_origin::LegacyUnattributed{}};
  return InputOrigin{input_origin::Ink{std::move(std::get<0>(**source)), revision.candidate_id, true}};
}

// Steps 2 to 5 of the version-3 step, inside the transaction the batch began.
Result<void> fill_editing_records(StoreConnection& connection) {
  auto notebooks_query = store_prepare(connection, "SELECT id FROM notebooks");
  if (!notebooks_query) return std::unexpected(storage_error_to_app_error(std::move(notebooks_query.error())));
  auto notebook_ids = store_query_column<std::string>(*notebooks_query);
  if (!notebook_ids) return std::unexpected(storage_error_to_app_error(std::move(notebook_ids.error())));
  for (const std::string& notebook_id : *notebook_ids) {
    if (auto done = store_init_editing_state(connection, notebook_id, true); !done) return done;
  }

  auto math_query = store_prepare(connection,
                                  "SELECT m.id,m.notebook_id,m.data FROM mathematics m LEFT JOIN math_input_origins "
                                  "o ON o.math_id=m.id WHERE o.math_id IS NULL");
  if (!math_query) return std::unexpected(storage_error_to_app_error(std::move(math_query.error())));
  auto math_rows = store_query_all<std::string, std::string, std::string>(*math_query);
  if (!math_rows) return std::unexpected(storage_error_to_app_error(std::move(math_rows.error())));
  for (const auto& [math_id, notebook_id, data] : *math_rows) {
    auto revision = wire_parse_math_revision(data);
    if (!revision) return std::unexpected(invalid_data_error());
    auto origin = legacy_math_origin(connection, *revision, notebook_id);
    if (!origin) return std::unexpected(std::move(origin.error()));
    auto origin_text = wire_write_input_origin_json(*origin);
    if (!origin_text) return std::unexpected(invalid_data_error());
    if (auto done = run_statement(connection, "INSERT INTO math_input_origins VALUES(?1,?2,?3)",
                                  {math_id, notebook_id, std::move(*origin_text)});
        !done) {
      return done;
    }
  }

  auto version = store_read_user_version(connection);
  if (!version) return std::unexpected(storage_error_to_app_error(std::move(version.error())));
  if (*version < 3) {
    if (auto done = run_statement(connection, "PRAGMA user_version=3"); !done) return done;
  }
  return run_statement(connection, "COMMIT;");
}

// Messages still pending or streaming when the last run ended will never
// finish: they are recorded as interrupted by the app stopping.
Result<void> recover_tutor_messages(StoreConnection& connection) {
  auto query = store_prepare(connection,
                             "SELECT id,data FROM messages WHERE json_extract(data,'$.status') IN "
                             "('pending','streaming')");
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto rows = store_query_all<std::string, std::string>(*query);
  if (!rows) return std::unexpected(storage_error_to_app_error(std::move(rows.error())));
  for (const auto& [id, data] : *rows) {
    auto message = wire_parse_tutor_message(data);
    if (!message) return std::unexpected(invalid_data_error());
    message->status = "interrupted";
    message->terminal_reason = "app_stopped";
    auto text = wire_write_tutor_message_json(*message);
    if (!text) return std::unexpected(invalid_data_error());
    if (auto done = run_statement(connection, "UPDATE messages SET data=?1 WHERE id=?2", {std::move(*text), id});
        !done) {
      return done;
    }
  }
  return {};
}

Result<void> recover_interrupted_work(StoreConnection& connection) {
  if (auto done = store_interrupt_pending_probability_runs(connection); !done) return done;
  if (auto done = recover_tutor_messages(connection); !done) return done;
  return run_statement(connection, "UPDATE requests SET status='interrupted' WHERE status='pending'");
}

Result<void> migrate_and_recover(StoreConnection& connection) {
  auto version = store_read_user_version(connection);
  if (!version) return std::unexpected(storage_error_to_app_error(std::move(version.error())));
  const std::uint32_t stored = *version;
  if (stored > kNotebookStoreVersion) {
    return std::unexpected(new_app_error("newer_schema", "This notebook store requires a newer Kelvra version."));
  }
  if (stored >= 1) {
    if (auto checked = check_existing_file(connection); !checked) return checked;
  }

  if (auto done = run_batch(connection, kConnectionPragmasBatch); !done) return done;
  if (stored == 1) {
    if (auto done = run_transaction_batch(connection, kStampVersionTwoBatch); !done) return done;
  } else if (stored == 0) {
    if (auto done = run_transaction_batch(connection, base_schema_batch()); !done) return done;
  }
  if (auto done = run_batch(connection, kRequestIndexesBatch); !done) return done;
  if (stored < 3) {
    if (auto done = draft_migration_error(migrate_editing_tables(connection)); !done) return done;
  }
  if (auto done = run_module_migrations(connection); !done) return done;
  return recover_interrupted_work(connection);
}

}  // namespace

Result<NotebookLock> open_notebook_lock(const std::filesystem::path& folder) {
  const std::string lock_path = (folder / kNotebookLockFileName).string();
  // Never truncated or written: the file's only job is to carry the lock.
  const int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected(new_app_error("storage_unwritable", "The notebook lock could not be opened."));
  NotebookLock lock(fd);
  // flock locks the open file description, so a second opener fails even in
  // this process; LOCK_NB refuses at once instead of waiting.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    return std::unexpected(new_app_error("already_running", "Kelvra is already using this notebook store."));
  }
  return lock;
}

namespace {
Result<NotebookStore> open_migrated(StoreConnection connection, NotebookLock lock, std::string path);
}  // namespace

Result<NotebookStore> open_notebook_store(const std::string& folder) {
  const AppError folder_unavailable =
      new_app_error("storage_unwritable", "The application data directory is unavailable.");
  std::error_code error;
  // An absolute path always starts with "/", so SQLite can never take the
  // database path for a "file:" URI, whatever the folder is called.
  const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  if (error || folder.empty()) return std::unexpected(folder_unavailable);
  std::filesystem::create_directories(absolute, error);
  if (error || !std::filesystem::is_directory(absolute, error)) return std::unexpected(folder_unavailable);

  auto lock = open_notebook_lock(absolute);
  if (!lock) return std::unexpected(std::move(lock.error()));

  std::string path = (absolute / kNotebookDatabaseFileName).string();
  auto connection = store_open_connection(path);
  if (!connection) return std::unexpected(storage_error_to_app_error(std::move(connection.error())));
  if (auto timeout = store_set_busy_timeout(*connection, kStoreBusyTimeout); !timeout) {
    connection->close();
    return std::unexpected(storage_error_to_app_error(std::move(timeout.error())));
  }
  return open_migrated(std::move(*connection), std::move(*lock), std::move(path));
}

bool store_fold_write_ahead_log(const std::string& path) {
  auto connection = store_open_connection(path);
  if (!connection) return false;
  (void)store_query_value<std::int64_t>(*connection, "PRAGMA user_version");
  connection->close();
  return true;
}

Result<NotebookStore> migrate_notebook_store(StoreConnection connection, NotebookLock lock, std::string path) {
  return open_migrated(std::move(connection), std::move(lock), std::move(path));
}

namespace {

Result<NotebookStore> open_migrated(StoreConnection connection, NotebookLock lock, std::string path) {
  auto migrated = migrate_and_recover(connection);
  if (!migrated) {
    // The connection first: closing it discards a transaction a failed step
    // left open, and only then may another opener take the folder.
    connection.close();
    lock.release();
    return std::unexpected(std::move(migrated.error()));
  }
  return NotebookStore{std::move(lock), std::move(connection), std::move(path)};
}

}  // namespace

Result<void> migrate_editing_tables(StoreConnection& connection) {
  // Checked apart from the batch: a transaction that is not ours must be
  // left for its owner, never rolled back below.
  if (store_in_transaction(connection)) {
    return std::unexpected(storage_error_to_app_error(layer_failure("A transaction is already open on this connection.")));
  }
  auto outcome = run_batch(connection, kEditingTablesBatch);
  if (outcome) outcome = fill_editing_records(connection);
  // Either the whole step or nothing: the store stays at version 2 and the
  // next open tries again. A failed ROLLBACK changes nothing we could act on.
  if (!outcome && store_in_transaction(connection)) (void)store_execute(connection, "ROLLBACK;");
  return outcome;
}

Result<void> draft_migration_error(Result<void> outcome) {
  if (!outcome && outcome.error().code == "invalid_data") {
    return std::unexpected(new_app_error("storage_corrupt", "A saved notebook record is unreadable."));
  }
  return outcome;
}

Result<void> store_interrupt_pending_probability_runs(StoreConnection& connection) {
  auto query =
      store_prepare(connection, "SELECT id,data FROM probability_runs WHERE json_extract(data,'$.status')='pending'");
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  auto rows = store_query_all<std::string, std::string>(*query);
  if (!rows) return std::unexpected(storage_error_to_app_error(std::move(rows.error())));
  for (const auto& [id, data] : *rows) {
    auto run = wire_interrupted_probability_run_json(data);
    if (!run) return std::unexpected(invalid_data_error());
    if (auto done = run_statement(connection, "UPDATE probability_runs SET data=?1 WHERE id=?2", {*run, id});
        !done) {
      return done;
    }
    // A run is stored under the id of the request that started it.
    if (auto done = run_statement(connection, "UPDATE requests SET status='interrupted' WHERE id=?1", {id}); !done) {
      return done;
    }
  }
  return {};
}

}  // namespace kelvra::app

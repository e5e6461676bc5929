#include "app/store/notebook_snapshot.h"

#include <chrono>
#include <utility>

#include "app/store/notebook_state.h"
#include "app/store/receipts.h"
#include "app/store/store_error.h"

namespace kelvra::app {

namespace {

// A snapshot waits this long for a lock on the database file (a checkpoint
// or recovery of the main connection) before it gives up.
constexpr std::chrono::milliseconds kSnapshotBusyTimeout{5000};

}  // namespace

Result<NotebookSnapshot> store_begin_notebook_snapshot(NotebookStore& store, std::string_view notebook_id,
                                                       std::shared_ptr<const void> caller_handle) {
  NotebookSnapshot snapshot;
  // Whatever fails, the half-built snapshot is taken apart in its own order
  // here, so the caller's handle is released before the error returns.
  auto fail = [&snapshot, &caller_handle](AppError error) -> Result<NotebookSnapshot> {
    snapshot.read_transaction_.reset();
    snapshot.connection_.reset();
    caller_handle.reset();
    return std::unexpected(std::move(error));
  };

  if (auto valid = validate_record_id(notebook_id); !valid) return fail(std::move(valid.error()));

  auto opened = store_open_connection_with_flags(store.path, kStoreOpenReadOnlyFlags);
  if (!opened) return fail(storage_error_to_app_error(std::move(opened.error())));
  snapshot.connection_ = std::make_unique<StoreConnection>(std::move(*opened));
  if (auto timeout = store_set_busy_timeout(*snapshot.connection_, kSnapshotBusyTimeout); !timeout) {
    return fail(storage_error_to_app_error(std::move(timeout.error())));
  }

  auto begun = store_begin(*snapshot.connection_);
  if (!begun) return fail(storage_error_to_app_error(std::move(begun.error())));
  snapshot.read_transaction_.emplace(std::move(*begun));

  // The first read fixes the moment the snapshot shows: from here on the
  // main connection's commits stay invisible to it.
  auto notebook = store_read_notebook(*snapshot.connection_, notebook_id);
  if (!notebook) return fail(std::move(notebook.error()));

  snapshot.notebook_id_ = std::string(notebook_id);
  snapshot.notebook_ = std::move(*notebook);
  snapshot.caller_handle_ = std::move(caller_handle);
  return snapshot;
}

std::string store_database_path(const NotebookStore& store) { return store.path; }

}  // namespace kelvra::app

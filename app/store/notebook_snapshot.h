#pragma once

// A read-only view of one notebook that outlives the store lock: a second
// connection on the same database file holding an open read transaction, so
// a long reader (the notebook archive export) sees the notebook exactly as it
// was when the snapshot began while the service keeps committing through its
// main connection. The database runs in write-ahead-log mode, so neither side
// waits for the other.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/errors.h"
#include "app/json/notebook_json.h"
#include "app/store/notebook_store.h"
#include "app/store/sql.h"

namespace kelvra::app {

class NotebookSnapshot {
 public:
  NotebookSnapshot(NotebookSnapshot&&) noexcept = default;
  NotebookSnapshot& operator=(NotebookSnapshot&&) = delete;
  NotebookSnapshot(const NotebookSnapshot&) = delete;
  NotebookSnapshot& operator=(const NotebookSnapshot&) = delete;
  ~NotebookSnapshot() = default;

  const std::string& notebook_id() const { return notebook_id_; }
  // The notebook row as read when the snapshot began.
  const NotebookSummary& notebook() const { return notebook_; }
  // Reads through it see the database as it was when the snapshot began. It
  // is read-only and already inside a transaction: it can neither write nor
  // begin another one.
  StoreConnection& connection() { return *connection_; }

 private:
  friend Result<NotebookSnapshot> store_begin_notebook_snapshot(NotebookStore& store, std::string_view notebook_id,
                                                                std::shared_ptr<const void> caller_handle);

  NotebookSnapshot() = default;

  // Members go in reverse order: the read transaction ends, then the
  // connection closes, and only then is the caller's handle released.
  std::shared_ptr<const void> caller_handle_;
  // Held by pointer so the transaction guard's reference to it survives a
  // move of the snapshot.
  std::unique_ptr<StoreConnection> connection_;
  std::optional<StoreTransaction> read_transaction_;
  std::string notebook_id_;
  NotebookSummary notebook_;
};

// Opens the snapshot of `notebook_id` on its own read-only connection.
// `caller_handle` is kept as long as the snapshot lives and released at once
// when beginning fails. invalid_request "The record identifier is invalid."
// for a malformed id (before anything is opened); not_found "This notebook is
// unavailable." when there is no such notebook; storage failures mapped as
// usual.
Result<NotebookSnapshot> store_begin_notebook_snapshot(NotebookStore& store, std::string_view notebook_id,
                                                       std::shared_ptr<const void> caller_handle);

// A copy of the path of the store's database file (for copying the whole
// store); the store keeps its own.
std::string store_database_path(const NotebookStore& store);

}  // namespace kelvra::app

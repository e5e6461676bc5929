#include "app/store/store_copy.h"

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "app/store/store_error.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kCountNotebooks = "SELECT COUNT(*) FROM notebooks";
constexpr std::string_view kCountPhotographs =
    "SELECT COUNT(*) FROM image_assets WHERE id NOT IN (SELECT asset_id FROM page_derivatives)";
// The queries that hold the strip condition, in the parts before and after it.
constexpr std::string_view kPhotographBytesBefore =
    "SELECT COALESCE((SELECT SUM(length(bytes)) FROM image_assets WHERE ";
constexpr std::string_view kPhotographBytesAfter =
    "),0)+COALESCE((SELECT SUM(length(bytes)) FROM page_import_chunks),0)";
constexpr std::string_view kUsedBytes =
    "SELECT (page_count - freelist_count) * page_size FROM pragma_page_count, pragma_freelist_count, "
    "pragma_page_size";
constexpr std::string_view kVacuumInto = "VACUUM INTO ?1";
constexpr std::string_view kStripBefore =
    "BEGIN IMMEDIATE;\n"
    "                 UPDATE image_assets SET bytes=X'', data=json_set(data,'$.leftOut',json('true')) WHERE ";
constexpr std::string_view kStripAfter =
    ";\n"
    "                 DELETE FROM page_import_chunks;\n"
    "                 COMMIT;\n"
    "                 VACUUM;";

std::string with_strip_condition(std::string_view before, std::string_view after) {
  std::string sql(before);
  sql += kCopyStripCondition;
  sql += after;
  return sql;
}

// Only ever a file: a target path that names a folder is never removed, even
// an empty one. A failure to remove is ignored.
void remove_target(const std::string& path) { ::unlink(path.c_str()); }

StoreResult<CopyContentCounts> count_contents(StoreConnection& connection) {
  auto notebooks = store_query_value<std::int64_t>(connection, kCountNotebooks);
  if (!notebooks) return std::unexpected(std::move(notebooks.error()));
  auto photographs = store_query_value<std::int64_t>(connection, kCountPhotographs);
  if (!photographs) return std::unexpected(std::move(photographs.error()));
  return CopyContentCounts{*notebooks, *photographs};
}

// Runs VACUUM INTO on `reading` while a watcher thread stands ready to
// interrupt it; answers SQLite's failure, if any, or a copy_error when the
// watcher cannot be started.
std::expected<StoreResult<std::uint64_t>, AppError> vacuum_watched(StoreConnection& reading,
                                                                    const std::string& target_path,
                                                                    const std::atomic<bool>& cancel) {
  std::atomic<bool> done = false;
  std::thread watcher;
  try {
    watcher = std::thread(store_watch_copy_cancel, std::cref(done), std::cref(cancel),
                          store_interrupt_handle(reading));
  } catch (const std::system_error& error) {
    return std::unexpected(new_app_error_with_message(kCopyErrorCode, error.what()));
  }
  auto vacuumed = store_execute(reading, kVacuumInto, {target_path});
  done = true;
  store_wake_copy_watchers();
  watcher.join();
  return vacuumed;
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
  return StoreCopySizes{counts->notebooks, counts->photographs, *used, without < 1 ? 0 : without};
}

Result<std::uint32_t> store_make_copy_database(const std::string& database_path, const std::string& target_path,
                                               bool with_photographs, const std::atomic<bool>& cancel) {
  return store_vacuum_into_copy(database_path, target_path, with_photographs, cancel);
}

Result<std::uint32_t> store_vacuum_into_copy(const std::string& database_path, const std::string& target_path,
                                             bool with_photographs, const std::atomic<bool>& cancel) {
  // Opening sets the store's busy timeout, which orders this reader against
  // the service's writes.
  auto reading = store_open_connection_with_flags(database_path, kStoreOpenReadOnlyFlags);
  if (!reading) return std::unexpected(storage_error_to_app_error(std::move(reading.error())));
  auto vacuumed = vacuum_watched(*reading, target_path, cancel);
  if (!vacuumed) return std::unexpected(std::move(vacuumed.error()));
  if (cancel) {
    remove_target(target_path);
    return std::unexpected(copy_canceled_error());
  }
  if (!*vacuumed) {
    remove_target(target_path);
    return std::unexpected(new_app_error_with_message(kCopyErrorCode, store_error_text(vacuumed->error())));
  }
  // The reading connection stays open until the copy is finished.
  auto target = store_open_connection_with_flags(target_path, kStoreOpenDefaultFlags);
  if (!target) return std::unexpected(storage_error_to_app_error(std::move(target.error())));
  auto version = store_read_user_version(*target);
  if (!version) return std::unexpected(storage_error_to_app_error(std::move(version.error())));
  if (!with_photographs) {
    auto stripped = store_execute_batch(*target, with_strip_condition(kStripBefore, kStripAfter));
    if (!stripped) return std::unexpected(storage_error_to_app_error(std::move(stripped.error())));
  }
  target->close();
  if (cancel) {
    remove_target(target_path);
    return std::unexpected(copy_canceled_error());
  }
  return *version;
}

namespace {

// One wake-up for every watcher: a cancel is rare, and a woken watcher that
// finds its own flags unchanged just waits again.
struct CopyWatchWake {
  std::mutex mutex;
  std::condition_variable changed;
};

CopyWatchWake& copy_watch_wake() {
  static CopyWatchWake wake;
  return wake;
}

}  // namespace

void store_wake_copy_watchers() {
  CopyWatchWake& wake = copy_watch_wake();
  { const std::lock_guard lock(wake.mutex); }  // a watcher between its check and its wait sees the flag
  wake.changed.notify_all();
}

void store_watch_copy_cancel(const std::atomic<bool>& done, const std::atomic<bool>& cancel,
                             StoreInterruptHandle interrupt) {
  CopyWatchWake& wake = copy_watch_wake();
  std::unique_lock lock(wake.mutex);
  while (!done) {
    if (cancel) {
      lock.unlock();
      interrupt.interrupt();
      return;
    }
    wake.changed.wait_for(lock, kCopyCancelWatchPeriod, [&] { return done || cancel; });
  }
}

Result<CopyContentCounts> store_count_copy_contents(const std::string& path) {
  auto connection = store_open_connection_with_flags(path, kStoreOpenReadOnlyFlags);
  if (!connection) return std::unexpected(storage_error_to_app_error(std::move(connection.error())));
  return map_store_result(count_contents(*connection));
}

}  // namespace kelvra::app

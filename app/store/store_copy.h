#pragma once

// The store's side of copies: what a copy of the whole store would hold, a
// consistent copy of the database file made while the store stays open
// (with or without the photographs' bytes), and what a copy's database holds.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/errors.h"
#include "app/store/sql.h"

namespace kelvra::app {

inline constexpr std::string_view kCopyErrorCode = "copy_error";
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
Result<std::uint32_t> store_make_copy_database(const std::string& database_path, const std::string& target_path,
                                               bool with_photographs, const std::atomic<bool>& cancel);
Result<std::uint32_t> store_vacuum_into_copy(const std::string& database_path, const std::string& target_path,
                                             bool with_photographs, const std::atomic<bool>& cancel);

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

}  // namespace kelvra::app

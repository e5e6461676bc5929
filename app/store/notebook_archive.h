#pragma once

// One notebook written as a ZIP archive: `notebook.json` (the notebook's head
// values and every stored record of it, re-encoded with sorted keys, streamed
// and never built whole) followed by one stored member per image, its bytes
// read from the store in slices and checked against the stored digest. The
// writer reads only through its snapshot's own read-only connection, so the
// service keeps writing meanwhile, and it never writes to the store.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/errors.h"
#include "app/store/notebook_snapshot.h"
#include "app/store/sql.h"

namespace kelvra::app {

class ZipSink;
class ZipWriter;

// Image bytes go from the store to the archive this many at a time.
inline constexpr std::size_t kArchiveImageSliceBytes = 256 * 1024;

// What an export answers, as "export_error", when a file it is made of
// cannot be opened: the file the archive is written into, or the archive's
// own read of the store.
inline constexpr std::string_view kExportNotCreatedMessage =
    "The export could not be created in Downloads. Check available space and folder access.";

// The read of one notebook that one export writes from, with the flag the
// shell sets to call the export off (the writer only reads it).
struct ExportSnapshot {
  NotebookSnapshot view;
  std::shared_ptr<const std::atomic<bool>> cancel;
};

// The snapshot of `notebook_id` (store_begin_notebook_snapshot) with its
// cancel flag; failures as that function's, but that a file of the
// snapshot that cannot be opened (the process out of descriptors, say) is
// "export_error" kExportNotCreatedMessage: the snapshot only reads, so the
// store's "cannot currently be written" would name what did not fail.
Result<ExportSnapshot> store_open_export_snapshot(NotebookStore& store, std::string_view notebook_id,
                                                  std::shared_ptr<const std::atomic<bool>> cancel,
                                                  std::shared_ptr<const void> caller_handle);

// Writes the whole archive into `destination_fd`, an empty file open for
// writing that stays the caller's (to flush and publish, or to remove on
// failure: a failed archive has no central directory). The snapshot is
// closed on return, whatever the outcome.
Result<void> store_write_notebook_archive(ExportSnapshot snapshot, int destination_fd);
// The same into any sink (the descriptor's is a file sink over it).
Result<void> store_write_notebook_archive_to(ExportSnapshot snapshot, ZipSink& sink);

// One array member of `notebook.json`: ",", the key, ":" and one element
// per row of `query` (one text column, parsed and written again compactly).
Result<void> store_write_archive_array(ExportSnapshot& snapshot, ZipWriter& writer, std::string_view key,
                                       std::string_view query);

// export_canceled once the flag is set.
Result<void> check_export_canceled(const ExportSnapshot& snapshot);

// "assets/<name_part>.<extension of mime>".
std::string archive_asset_member_name(std::string_view name_part, std::string_view mime);

// Every row of `query` with the notebook id bound to ?1.
StoreResult<std::vector<std::vector<SqlValue>>> store_query_notebook_rows(const PreparedQuery& query,
                                                                         const ExportSnapshot& snapshot);

}  // namespace kelvra::app

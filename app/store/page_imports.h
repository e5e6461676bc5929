#pragma once

// A photographed page arriving in chunks. The front end declares the whole
// original (length, digest, name, kind), then sends it in contiguous chunks
// from byte 0; each chunk is its own row, so a transfer stopped by a lost
// connection or a restart resumes from its last saved byte. Finishing loads
// the assembled original for image intake, and only while the import is
// receiving under the publication token its begin or resume handed out: a
// stopped import has to be resumed explicitly before its page is added.
//
// Every command may arrive twice after a lost answer: a repeated begin or
// chunk with the same content answers as before and writes nothing, the same
// id or offset with other content is refused.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/page_command_json.h"
#include "app/json/received_command.h"
#include "app/store/sql.h"

namespace kelvra::app {

struct NotebookStore;      // app/store/notebook_store.h
struct PreparedPageImage;  // app/pages/image_intake.h

// The largest original accepted (20 MiB): a phone photograph at full size
// fits with room to spare.
inline constexpr std::uint64_t kPageImportMaxBytes = 20971520;
// What unfinished imports of the whole store may hold together (512 MiB):
// imports nobody finishes must not fill the disk.
inline constexpr std::uint64_t kPageImportStagingMaxBytes = 536870912;
// One chunk carries at most 256 KiB, so no single command is large.
inline constexpr std::size_t kPageImportChunkMaxBytes = 262144;
// The Base64 text of the largest chunk, with room for one more byte, so that
// a chunk one byte too large is refused for its length rather than its text.
inline constexpr std::size_t kPageImportChunkMaxText = 349528;
// The list answers at most this many unfinished imports.
inline constexpr std::size_t kPageImportListLimit = 100;

// begin_page_import, write_page_import_chunk, stop_page_import,
// resume_page_import and discard_page_import with their arguments; each runs
// in a transaction of its own and answers its JSON object. The arguments'
// refusals come in the order of the checks: the notebook and the import are
// looked up before the arguments that describe the original or the chunk.
Result<nlohmann::json> store_run_page_import_command(StoreConnection& connection, const PageImportArguments& args);

// The assembled original of an import that is receiving under the given
// publication token, checked against its declared length and digest.
// Reads only: on any failure the import and its chunks stay as they were.
Result<std::vector<std::uint8_t>> store_load_finished_import(StoreConnection& connection,
                                                             const FinishPageImportArguments& args);

// Publishes the prepared photograph of a loaded import: applies the
// finish_page_import notebook command (its arguments as the front end sent
// them) with the image, which re-checks the import inside the command's
// transaction, records the page and marks the import complete.
Result<nlohmann::json> apply_finish_page_import(NotebookStore& store, std::string_view command,
                                                const ReceivedMutation& received, PreparedPageImage image);

// The notebook's unfinished imports, oldest first, at most
// kPageImportListLimit, each as build_page_import_summary makes it.
Result<nlohmann::json> store_list_page_imports(StoreConnection& connection, std::string_view notebook_id);

// One listed import: its stored data (an empty object when the text is not a
// JSON object) with `publicationToken`, `status` and `receivedBytes` set.
nlohmann::json build_page_import_summary(std::string_view data, const std::optional<std::string>& publication_token,
                                         std::string_view status, std::int64_t received_bytes);

}  // namespace kelvra::app

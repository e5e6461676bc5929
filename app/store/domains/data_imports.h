#pragma once

// Uploading a table file into a notebook. The front end sends the file in
// byte chunks at given offsets; every chunk is kept as its own record, the
// import counts the bytes acknowledged so far, and finishing assembles the
// chunks, checks the SHA-256 digest and seals the file. The commands of one
// upload may arrive repeated or out of order after a lost answer: each
// repetition is either a no-op or a refusal, never a second copy.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/data_import_request.h"
#include "app/json/data_request.h"
#include "app/store/sql.h"

namespace kelvra::app {

// An uploaded table file is at most this size; larger tables do not belong
// in a study notebook.
inline constexpr std::uint64_t kDataImportMaxBytes = 8388608;
// One chunk is at most this many bytes, so one command stays small.
inline constexpr std::uint64_t kDataImportChunkMaxBytes = 65536;
// A display name longer than this many bytes (UTF-8) is replaced.
inline constexpr std::size_t kDataImportNameMaxBytes = 512;

// The arguments of an import command as its commands take them: the import
// id checked, the name in place. Each other member holds what its command
// needs only when the payload gave a usable value; the command decides, in
// its own order of checks, what a missing one means.
struct DataImportArguments {
  std::string import_id;
  std::optional<std::uint64_t> byte_length;        // a whole number 0 or more
  std::string name;                                // the sent name when usable, else the default
  std::optional<std::uint64_t> offset;             // a whole number 0 or more
  std::optional<std::vector<std::uint8_t>> bytes;  // only a list of byte values 0 to 255
  std::optional<std::string> sha256;               // only a text
};

// The arguments of a read payload; only `importId` (a text and a record
// identifier) is required of every command.
Result<DataImportArguments> read_data_import_arguments(const DataImportRequest& request);

// The staging commands, one step each: begin_data_import,
// write_data_import_chunk, finish_data_import, discard_data_import.
enum class DataImportStep { begin, write_chunk, finish, discard };

// One staging step with its command's payload, inside the caller's
// transaction. Never touches the notebook revision.
Result<void> store_apply_data_import_command(StoreConnection& connection, std::string_view notebook_id,
                                             DataImportStep step, const DataImportRequest& request);

// The bytes of one stored file, in offset order; a sealed file must still
// give its recorded size and digest, and its bytes, once checked, are kept
// with the connection until its records change.
Result<std::vector<std::uint8_t>> store_assemble_data_asset(StoreConnection& connection,
                                                            std::string_view notebook_id,
                                                            std::string_view asset_id);

// ---------------------------------------------------------------------------
// Reading what was uploaded.

// The most bytes one read of an original answers.
inline constexpr std::uint64_t kDataOriginalWindowMaxBytes = 65536;

// The import record as stored, once the notebook is found; an import of
// another notebook or none is not_found.
Result<nlohmann::json> store_read_data_import(StoreConnection& connection, const DataImportReadArguments& args);

// {byteLength, bytes}: the whole file's length and at most 65,536 of its
// bytes from `offset` on (none at or past the end). A sealed original is
// read by window: only the chunks covering it are loaded, and they must
// join one another and end at the sealed length; the window at offset 0
// verifies the whole file against its digest, so paging through a file
// reads it about twice. An original still staging is assembled whole, its
// length being what has arrived.
Result<nlohmann::json> store_read_data_original(StoreConnection& connection, const DataOriginalReadArguments& args);

}  // namespace kelvra::app

#pragma once

// The account's own small files in its folder: the front end's stored values
// ("local.json") and the readings map ("readings.json"), each rewritten
// whole through a temporary file so that a reader never sees half of one.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/copy_json.h"

namespace kelvra::app {

inline constexpr std::string_view kLocalValuesFile = "local.json";
inline constexpr std::string_view kReadingsFile = "readings.json";
inline constexpr std::string_view kMovedMarkFile = "moved";
inline constexpr std::string_view kAtomicWriteSuffix = ".tmp";
// A readings map keeps at most this many entries; the smallest numbers go.
inline constexpr std::size_t kReadingsLimit = 30'000;
// An account file larger than this is not read (it reads as missing).
inline constexpr std::uintmax_t kAccountFileLimit = 16 * 1024 * 1024;
// The longest place a reading is kept for, in bytes as the readings file
// writes it (a quote or a control character takes its escape's bytes). A
// full readings map of places this long, with their numbers, quotes and
// separators, stays within kAccountFileLimit, so that it can be read again.
inline constexpr std::size_t kReadingPlaceLimit = 512;
static_assert(kReadingsLimit * (kReadingPlaceLimit + 32) < kAccountFileLimit);
// Whether the place, written into the readings file, is within
// kReadingPlaceLimit.
bool reading_place_fits(std::string_view place);
inline constexpr std::string_view kAccountUnavailableCode = "account_unavailable";
inline constexpr std::string_view kInvalidLocalCode = "invalid_local";
// The front end's values of an account: keys of its own prefix and a
// bounded size, so that the file stays small enough to read at every start.
inline constexpr std::string_view kLocalValueKeyPrefix = "kelvra-";
inline constexpr std::size_t kLocalValueKeyLimit = 64;
inline constexpr std::size_t kLocalValuesCountLimit = 64;
inline constexpr std::size_t kLocalValuesTextLimit = 4 * 1024 * 1024;
// Account folders and what they hold are the user's alone.
inline constexpr unsigned kPrivateFolderMode = 0700;

// Whole seconds since 1970-01-01 UTC; 0 while the clock reads earlier.
std::int64_t unix_time_now();

// Whether anything is at `path`; a link counts as itself, never followed.
bool file_exists(const std::filesystem::path& path);
// Moves `from` to `to` unless something is there already: 0, or the errno.
int move_without_replacing(const std::filesystem::path& from, const std::filesystem::path& to);
// Syncs the folder itself (the current folder for an empty path), so that
// the names changed in it last.
void sync_folder(const std::filesystem::path& folder);

// The whole of a small account file; none when it is missing, unreadable,
// not a regular file or larger than kAccountFileLimit.
std::optional<std::string> read_account_file(const std::filesystem::path& path);

// A new file of its own beside `path`, named `path` + "." + six random
// characters + ".tmp", made at `mode` and never through a symbolic link, so
// that writers at the same time never meet in one temporary file.
struct PrivateTemporary {
  int fd = -1;  // the caller closes it
  std::filesystem::path path;
};
// The new file, or the errno of the failure.
std::expected<PrivateTemporary, int> make_private_temporary(const std::filesystem::path& path, unsigned mode);

// "account_unavailable" "The account is unavailable.", after one diagnostic
// line with `what` and the system's text of `error`: the front end is never
// shown a file system's wording.
AppError account_file_failure(std::string_view what, int error);

// Writes `bytes` to a temporary file of its own beside `path` (mode 600,
// never through a symbolic link), syncs it to disk and renames it over
// `path`, making the parent folder when missing. Failures are
// account_file_failure; a failed write leaves `path` as it was.
Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes);

// {"values", "fresh", "moved"}: "values" the object of "local.json" (an
// empty object when the file is missing, unreadable or not an object),
// "fresh" whether "local.json" is missing, "moved" whether an entry "moved"
// is in the folder. Never fails.
nlohmann::json load_local_values(const std::filesystem::path& folder);

// The folder's readings map; a missing, unreadable or malformed file reads
// as empty. Never fails.
ReadingsMap load_readings_file(const std::filesystem::path& folder);

// Under one process-wide lock: reads the map again, sets each reading in
// order (a known number takes the new notebook), drops the smallest numbers
// beyond kReadingsLimit and rewrites the file. A file that is there but
// cannot be read (past kAccountFileLimit, unreadable or not a readings map)
// is never rewritten: "account_unavailable" "The account's readings cannot
// be read.", and the file stays as it is.
Result<void> add_readings(const std::filesystem::path& folder, std::span<const Reading> readings);

// Makes `folder` at mode 700 when it is missing (its parent must exist); a
// folder already there is kept as it is. Failures are account_file_failure.
Result<void> make_private_folder(const std::filesystem::path& folder);
// The accounts folder and an account's folder in it, both at mode 700, made
// before any file goes in (write_file_atomically would make missing folders
// with the default mode). The data folder is made when missing.
Result<void> make_account_folder(const std::filesystem::path& folder);

// Under one process-wide lock (so that no change made meanwhile is lost),
// applies `changes` (an object; anything else is no change) to the folder's
// "local.json" in key order: null removes a key, a text sets it. A key
// without the prefix, shorter than it or longer than kLocalValueKeyLimit,
// another kind of value, or a result over the limits is "invalid_local" and
// writes nothing. With `remove_moved`, the "moved" mark then goes (a failure
// to remove it is ignored).
Result<void> write_local_values(const std::filesystem::path& folder, const nlohmann::json& changes, bool remove_moved);

// Writes `mark` as the folder's "carried.json".
Result<void> write_carried_mark(const std::filesystem::path& folder, const nlohmann::json& mark);

// One (key, text) pair per key, in order.
std::vector<Reading> pair_keys_with_text(std::span<const std::int64_t> keys, std::string_view text);

}  // namespace kelvra::app

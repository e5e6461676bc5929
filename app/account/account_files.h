#pragma once

// The account's own small files in its folder: the front end's stored values
// ("local.json") and the readings map ("readings.json"), each rewritten
// whole through a temporary file so that a reader never sees half of one.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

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
inline constexpr std::string_view kAccountUnavailableCode = "account_unavailable";

// Whole seconds since 1970-01-01 UTC; 0 while the clock reads earlier.
std::int64_t unix_time_now();

// The whole of a small account file; none when it is missing, unreadable,
// not a regular file or larger than kAccountFileLimit.
std::optional<std::string> read_account_file(const std::filesystem::path& path);

// Writes `bytes` to `path` + ".tmp" (mode 600, never through a symbolic
// link), syncs it to disk and renames it over `path`, making the parent
// folder when missing. Failures are "account_unavailable" with the system's
// text; a failed write leaves `path` as it was.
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
// beyond kReadingsLimit and rewrites the file.
Result<void> add_readings(const std::filesystem::path& folder, std::span<const Reading> readings);

}  // namespace kelvra::app

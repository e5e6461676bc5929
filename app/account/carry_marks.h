#pragma once

// The files a carry-up leaves in an account folder: the mark "carried.json"
// and the device's store set aside under a dated name, kept for a while in
// case the account's copy ever needs it, then purged. Files only: the
// caller closes the store first.
//
// The mark is written before the store moves, so that a crash at any point
// leaves either no mark with the store in place, or the mark with the store
// in place or aside, whole; purge_kept_store finishes a move that a crash
// cut short.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"

namespace kelvra::app {

inline constexpr std::string_view kCarryErrorCode = "carry_error";
// The store set aside is kept this long (60 days) after the carry-up.
inline constexpr std::int64_t kKeptStoreSeconds = 5'184'000;
// The kept store's name: the prefix, the day (YYYYMMDD), "-N" when a store
// set aside the same day already took the plain name, and the suffix.
inline constexpr std::string_view kKeptStorePrefix = "notebooks.carried-";
inline constexpr std::string_view kKeptStoreSuffix = ".sqlite3";
// How many names of one day are tried before the set-aside gives up.
inline constexpr int kKeptStoreNamesPerDay = 99;
// The carry-up's copy of the store, and the name it once had.
inline constexpr std::string_view kCarrySnapshotFile = "carry.sqlite3";
inline constexpr std::string_view kEarlierCarrySnapshotFile = "levar.sqlite3";

// The day of `unix_seconds` in UTC as eight digits; 19700101 before 1970.
std::string utc_day_digits(std::int64_t unix_seconds);

// Whether `name` is a kept store's name: the prefix, eight digits, an
// optional "-" and 1 to 2 digits, the suffix. Nothing else is ever purged.
bool is_kept_store_name(std::string_view name);

// Writes the mark (the summary with "keptAs", the first free kept name of
// today, and "keptUntil", now plus kKeptStoreSeconds) and then moves
// "notebooks.sqlite3" and its "-wal" and "-shm" there, never over a file.
// "carry_error" "The mark of the store carried up could not be written."
// when the mark cannot be written; "carry_error" "The store carried up could
// not be set aside." when the store cannot be moved (the mark goes again
// when the store did not move at all). A folder without a store gets the
// mark alone.
Result<void> mark_store_carried(const std::filesystem::path& folder, const nlohmann::json& summary);

// Under a mark with a valid "keptAs": moves a store that is still in place
// to it (a crash between the mark and the move), then, once "keptUntil"
// (whole seconds; absent means never) has passed at `now`, removes the kept
// store and its "-wal" and "-shm". Also removes a carry-up's leftover copy.
// Failures are ignored.
void purge_kept_store(const std::filesystem::path& folder, std::int64_t now);
// Whether the purge has a store in place to move aside: under a mark whose
// "keptAs" names no file yet, "notebooks.sqlite3" is still there.
bool kept_store_still_in_place(const std::filesystem::path& folder);
void purge_kept_store(const std::filesystem::path& folder);

// Removes "carry.sqlite3" and "levar.sqlite3" (with a "-wal" or "-shm" a
// crash left) from the folder; failures, a missing file included, are
// ignored.
void remove_carry_snapshots(const std::filesystem::path& folder);

}  // namespace kelvra::app

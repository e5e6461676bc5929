#include "app/account/carry_marks.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <span>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/account/account_files.h"
#include "app/account/account_state.h"
#include "app/file_descriptor.h"
#include "app/store/notebook_store.h"
#include "core/json/parse.h"

namespace kelvra::app {

namespace {

namespace fs = std::filesystem;

// The store's files, in the order they move: the database first, so that a
// log never sits beside a database it does not belong to.
constexpr std::array<std::string_view, 3> kStoreFileSuffixes = {"", "-wal", "-shm"};
constexpr std::size_t kDayDigits = 8;
constexpr std::size_t kMostSameDayDigits = 2;

fs::path with_suffix(const fs::path& folder, std::string_view name, std::string_view suffix) {
  fs::path path = folder / name;
  path += suffix;
  return path;
}

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string kept_store_name(std::string_view day, int number) {
  std::string name = std::string(kKeptStorePrefix) + std::string(day);
  if (number > 1) name += "-" + std::to_string(number);
  return name + std::string(kKeptStoreSuffix);
}

bool any_store_file(const fs::path& folder, std::string_view name) {
  for (const std::string_view suffix : kStoreFileSuffixes) {
    if (file_exists(with_suffix(folder, name, suffix))) return true;
  }
  return false;
}

AppError mark_unwritten() {
  return new_app_error(kCarryErrorCode, "The mark of the store carried up could not be written.");
}

AppError store_not_set_aside() {
  return new_app_error(kCarryErrorCode, "The store carried up could not be set aside.");
}

// Moves the companions of a database that has just moved (or had moved
// before a crash): only then are they its own.
bool move_store_companions(const fs::path& folder, std::string_view kept_as) {
  bool moved = true;
  for (const std::string_view suffix : std::span(kStoreFileSuffixes).subspan(1)) {
    const fs::path from = with_suffix(folder, kNotebookDatabaseFileName, suffix);
    if (!file_exists(from)) continue;
    if (move_without_replacing(from, with_suffix(folder, kept_as, suffix)) != 0) moved = false;
  }
  return moved;
}

}  // namespace

std::string utc_day_digits(std::int64_t unix_seconds) {
  using namespace std::chrono;
  const sys_days day = floor<days>(sys_seconds(seconds(unix_seconds < 0 ? 0 : unix_seconds)));
  const year_month_day date(day);
  // Room for any year the clock can name; the day of a sane clock is eight.
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02u%02u", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()));
  return text;
}

bool is_kept_store_name(std::string_view name) {
  if (!name.starts_with(kKeptStorePrefix) || !name.ends_with(kKeptStoreSuffix)) return false;
  name.remove_prefix(kKeptStorePrefix.size());
  name.remove_suffix(kKeptStoreSuffix.size());
  if (name.size() < kDayDigits || !all_digits(name.substr(0, kDayDigits))) return false;
  const std::string_view rest = name.substr(kDayDigits);
  if (rest.empty()) return true;
  return rest.front() == '-' && rest.size() - 1 <= kMostSameDayDigits && all_digits(rest.substr(1));
}

Result<void> mark_store_carried(const fs::path& folder, const nlohmann::json& summary) {
  const std::int64_t now = unix_time_now();
  const std::string day = utc_day_digits(now);
  const fs::path store = folder / kNotebookDatabaseFileName;
  for (int number = 1; number <= kKeptStoreNamesPerDay; ++number) {
    const std::string kept_as = kept_store_name(day, number);
    if (any_store_file(folder, kept_as)) continue;
    nlohmann::json mark = summary.is_object() ? summary : nlohmann::json::object();
    mark["keptAs"] = kept_as;
    mark["keptUntil"] = now + kKeptStoreSeconds;
    if (!write_carried_mark(folder, mark)) return std::unexpected(mark_unwritten());
    if (!file_exists(store)) return {};
    const int failed = move_without_replacing(store, folder / kept_as);
    // A name taken since it was looked at: the mark names the next one.
    if (failed == EEXIST) continue;
    if (failed != 0) {
      // Nothing moved: without its mark the store is carried up again.
      ::unlink(resolve_app_file(folder, kCarriedMarkFile).c_str());
      sync_folder(folder);
      return std::unexpected(store_not_set_aside());
    }
    const bool companions = move_store_companions(folder, kept_as);
    sync_folder(folder);
    if (!companions) return std::unexpected(store_not_set_aside());
    return {};
  }
  return std::unexpected(store_not_set_aside());
}

namespace {

// The mark of the folder and the kept store's name it gives, when both hold.
std::optional<std::pair<nlohmann::json, std::string>> read_kept_mark(const fs::path& folder) {
  const auto text = read_account_file(resolve_app_file(folder, kCarriedMarkFile));
  if (!text) return std::nullopt;
  auto mark = core::parse_json_value(*text);
  if (!mark || !mark->is_object()) return std::nullopt;
  const auto kept_as = mark->find("keptAs");
  if (kept_as == mark->end() || !kept_as->is_string()) return std::nullopt;
  std::string name = kept_as->get<std::string>();
  if (!is_kept_store_name(name)) return std::nullopt;
  return std::pair{std::move(*mark), std::move(name)};
}

}  // namespace

bool kept_store_still_in_place(const fs::path& folder) {
  const auto kept = read_kept_mark(folder);
  return kept && file_exists(folder / kNotebookDatabaseFileName) && !file_exists(folder / kept->second);
}

void purge_kept_store(const fs::path& folder, std::int64_t now) {
  remove_carry_snapshots(folder);
  const auto kept = read_kept_mark(folder);
  if (!kept) return;
  const nlohmann::json* mark = &kept->first;
  const std::string& name = kept->second;

  // A move that a crash cut short: the store is still in place, or it moved
  // and its log did not.
  const fs::path store = folder / kNotebookDatabaseFileName;
  const bool store_in_place = file_exists(store);
  if (store_in_place && !file_exists(folder / name)) {
    if (move_without_replacing(store, folder / name) == 0) move_store_companions(folder, name);
    sync_folder(folder);
  } else if (!store_in_place && file_exists(folder / name)) {
    move_store_companions(folder, name);
  }

  const auto until = mark->find("keptUntil");
  if (until == mark->end() || !until->is_number_integer()) return;
  if (now < until->get<std::int64_t>()) return;
  for (const std::string_view suffix : kStoreFileSuffixes) ::unlink(with_suffix(folder, name, suffix).c_str());
}

void purge_kept_store(const fs::path& folder) { purge_kept_store(folder, unix_time_now()); }

void remove_carry_snapshots(const fs::path& folder) {
  // With its log and shared memory, should a crash have left them: a new
  // copy must never find an old log beside it.
  for (const std::string_view name : {kCarrySnapshotFile, kEarlierCarrySnapshotFile}) {
    for (const std::string_view suffix : kStoreFileSuffixes) ::unlink(with_suffix(folder, name, suffix).c_str());
  }
}

}  // namespace kelvra::app

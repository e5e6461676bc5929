/*
 * Reads and writes the small files of an account folder. Reading is forgiving: read_account_file
 * gives nothing for a file it cannot take, and the loaders turn that into empty values. Writing
 * goes through write_file_atomically, which fills a temporary file, syncs it and renames it over
 * the target. add_readings and write_local_values each read, change and rewrite a whole file under
 * a mutex of their own, so threads of one process do not undo each other's changes. System errors
 * end as one fixed message for the caller, with the detail in the diagnostics.
 */
#include "app/account/account_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/account/account_state.h"
#include "app/diagnostics.h"
#include "app/file_descriptor.h"
#include "core/json/format.h"
#include "core/json/parse.h"

namespace kelvra::app {

namespace {

namespace fs = std::filesystem;

constexpr mode_t kAccountFileMode = 0600;

// The six characters mkostemps replaces with random ones.
constexpr std::string_view kTemporaryPattern = ".XXXXXX";

AppError account_unavailable(int error) { return account_file_failure("account file", error); }

AppError account_unavailable(const std::error_code& error) { return account_unavailable(error.value()); }

// A static inside the function is built on first use, and safely when threads race for it. It is
// apart from readings_lock, so writers of the two files do not wait for each other.
std::mutex& local_values_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

AppError account_file_failure(std::string_view what, int error) {
  std::string line(what);
  line.append(": ").append(std::generic_category().message(error));
  write_diagnostic_line(line);
  return new_app_error(kAccountUnavailableCode, "The account is unavailable.");
}

std::expected<PrivateTemporary, int> make_private_temporary(const fs::path& path, unsigned mode) {
  // mkostemps rewrites this buffer in place, so afterwards name is the path of the file that was
  // made. For "local.json" it starts as "local.json.XXXXXX.tmp", and the suffix length 4 tells the
  // call where the pattern ends.
  std::string name = path.string();
  name += kTemporaryPattern;
  name += kAtomicWriteSuffix;
  // O_EXCL: the new name is never an existing file or a link planted there.
  const int fd = ::mkostemps(name.data(), static_cast<int>(kAtomicWriteSuffix.size()), O_CLOEXEC);
  if (fd < 0) return std::unexpected(errno);
  // Sets the mode exactly, whatever the process's umask is.
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
    // Saved first, because close and unlink may overwrite errno.
    const int failed = errno;
    ::close(fd);
    ::unlink(name.c_str());
    return std::unexpected(failed);
  }
  return PrivateTemporary{.fd = fd, .path = fs::path(std::move(name))};
}

std::optional<std::string> read_account_file(const fs::path& path) {
  // O_NONBLOCK keeps the open from waiting on a named pipe with no writer, and O_NOCTTY keeps a
  // terminal from becoming the process's own. Both kinds are turned away just below.
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.get() < 0) return std::nullopt;
  struct stat file {};
  // Asks the open descriptor and not the path, so the file checked is the file read.
  if (::fstat(fd.get(), &file) != 0 || !S_ISREG(file.st_mode)) return std::nullopt;
  if (static_cast<std::uintmax_t>(file.st_size) > kAccountFileLimit) return std::nullopt;
  std::string text;
  char chunk[64 * 1024];
  for (;;) {
    const ssize_t count = ::read(fd.get(), chunk, sizeof chunk);
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (count == 0) return text;
    text.append(chunk, static_cast<std::size_t>(count));
    // Checked again while reading, since the file may have grown after fstat. Exactly
    // kAccountFileLimit bytes still pass.
    if (text.size() > kAccountFileLimit) return std::nullopt;
  }
}

namespace {

Result<void> write_all(int fd, std::string_view bytes) {
  const int failed = write_every_byte(fd, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  if (failed != 0) return std::unexpected(account_unavailable(failed));
  return {};
}

std::mutex& readings_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

// 512 plain letters count as 514 with their quotes and fit; 513 do not. A quote inside the place
// counts as two bytes because it is written escaped.
bool reading_place_fits(std::string_view place) {
  // The written size counts the two quotes around the text.
  return core::json_string_size(place) <= kReadingPlaceLimit + 2;
}

std::int64_t unix_time_now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  return seconds < 0 ? 0 : static_cast<std::int64_t>(seconds);
}

// Does not throw: a path whose status cannot be read counts as absent.
bool file_exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

// The kernel checks and moves in one step, so nothing can appear at the target between the two. If
// something is there the result is EEXIST and both stay.
int move_without_replacing(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) return errno;
  return 0;
}

// Done as far as possible: a failure is ignored, because the names are already changed and only
// their survival of a power loss depends on it.
void sync_folder(const fs::path& folder) {
  const FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

Result<void> write_file_atomically(const fs::path& path, std::string_view bytes) {
  const auto failure = [&path](int error) {
    return account_file_failure("writing " + path.filename().string(), error);
  };
  std::error_code error;
  const fs::path parent = path.parent_path();
  if (!parent.empty()) {
    fs::create_directories(parent, error);
    if (error) return std::unexpected(failure(error.value()));
  }
  // Made in the target's own folder, since rename cannot cross file systems.
  auto made = make_private_temporary(path, kAccountFileMode);
  if (!made) return std::unexpected(failure(made.error()));
  const fs::path temporary = std::move(made->path);
  FileDescriptor fd(made->fd);
  // The steps below run only while written holds no error, so the first failure is the one
  // returned and the rename is reached only with a complete file.
  Result<void> written = write_all(fd.get(), bytes);
  // Synced before the rename; otherwise a crash could leave the final name on a file whose bytes
  // never reached the disk.
  if (written && ::fsync(fd.get()) != 0) written = std::unexpected(failure(errno));
  // Closed by hand because close can still report a failed write, which the destructor could not
  // return.
  if (written && !fd.close()) written = std::unexpected(failure(errno));
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) written = std::unexpected(failure(errno));
  if (!written) {
    ::unlink(temporary.c_str());
    return written;
  }
  // The rename itself lasts once the folder is synced too.
  const FileDescriptor folder(::open(parent.empty() ? "." : parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Not checked: the new file is already in place, so the write counts as done.
  if (folder.get() >= 0) ::fsync(folder.get());
  return {};
}

nlohmann::json load_local_values(const fs::path& folder) {
  const fs::path local = folder / kLocalValuesFile;
  std::error_code error;
  // Tells only whether the entry exists. A local.json with broken content gives fresh false
  // together with empty values.
  const bool fresh = !fs::exists(fs::symlink_status(local, error));
  const bool moved = fs::exists(fs::symlink_status(folder / kMovedMarkFile, error));
  nlohmann::json values = nlohmann::json::object();
  if (const auto text = read_account_file(local)) {
    auto parsed = core::parse_json_value(*text);
    if (parsed && parsed->is_object()) values = std::move(*parsed);
  }
  return nlohmann::json{{"values", std::move(values)}, {"fresh", fresh}, {"moved", moved}};
}

// Treating a bad file as empty does no harm here because nothing is written back; add_readings
// must tell the two apart.
ReadingsMap load_readings_file(const fs::path& folder) {
  const auto text = read_account_file(folder / kReadingsFile);
  if (!text) return {};
  auto readings = wire_read_readings_map_json(*text);
  return readings ? std::move(*readings) : ReadingsMap{};
}

Result<void> add_readings(const fs::path& folder, std::span<const Reading> readings) {
  // Held from the read to the rename, so two callers cannot both start from the same old map and
  // lose one set of readings.
  const std::lock_guard lock(readings_lock());
  const fs::path path = folder / kReadingsFile;
  ReadingsMap map;
  if (file_exists(path)) {
    // Read as empty, such a file would be rewritten with none of its
    // readings.
    const auto unreadable = [] {
      return std::unexpected(new_app_error(kAccountUnavailableCode, "The account's readings cannot be read."));
    };
    const auto text = read_account_file(path);
    if (!text) return unreadable();
    auto read = wire_read_readings_map_json(*text);
    if (!read) return unreadable();
    map = std::move(*read);
  }
  // A place past its bound is not kept: the file must stay one its reader
  // takes, whatever place a caller sends.
  for (const auto& [number, notebook] : readings) {
    // A place that is too long is skipped silently and the call can still succeed. A number
    // already in the map takes the later place.
    if (reading_place_fits(notebook)) map.insert_or_assign(number, notebook);
  }
  while (map.size() > kReadingsLimit) map.erase(map.begin());
  // The trimming above may drop a reading just added, when its number is among the smallest. The
  // replace handler writes invalid UTF-8 as a replacement character, where the default would
  // throw.
  return write_file_atomically(path, readings_to_json_object(std::move(map))
                                   ->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

Result<void> make_private_folder(const fs::path& folder) {
  // Tries to make the folder first and looks only on failure, so two callers at once both succeed.
  if (::mkdir(folder.c_str(), kPrivateFolderMode) == 0) return {};
  const int failed = errno;
  std::error_code error;
  // A link to a folder is not accepted, because symlink_status does not follow it; it is reported
  // as ENOTDIR, like a plain file of that name.
  if (failed == EEXIST && fs::is_directory(fs::symlink_status(folder, error))) return {};
  return std::unexpected(account_unavailable(failed == EEXIST ? ENOTDIR : failed));
}

// Works from the top down, as make_private_folder makes one level only. For data/accounts/acc-1
// that is data, then accounts, then acc-1, and the first failure stops it.
Result<void> make_account_folder(const fs::path& folder) {
  const fs::path accounts = folder.parent_path();
  std::error_code error;
  if (const fs::path data = accounts.parent_path(); !data.empty()) {
    fs::create_directories(data, error);
    if (error) return std::unexpected(account_unavailable(error));
  }
  if (auto made = make_private_folder(accounts); !made) return made;
  return make_private_folder(folder);
}

namespace {

AppError invalid_local(std::string_view message) { return new_app_error(kInvalidLocalCode, message); }

// "kelvra-voz" passes and "voz" does not; the bare prefix is long enough to pass.
bool is_local_value_key(std::string_view key) {
  return key.size() >= kLocalValueKeyPrefix.size() && key.size() <= kLocalValueKeyLimit &&
         key.starts_with(kLocalValueKeyPrefix);
}

}  // namespace

Result<void> write_local_values(const fs::path& folder, const nlohmann::json& changes, bool remove_moved) {
  const std::lock_guard lock(local_values_lock());
  // Read under the lock, so the changes apply to the latest file. They stay in memory until the
  // write, and a bad key or value halfway through leaves the file untouched.
  nlohmann::json values = std::move(load_local_values(folder)["values"]);
  if (changes.is_object()) {
    for (const auto& [key, value] : changes.items()) {
      if (!is_local_value_key(key)) return std::unexpected(invalid_local("This value has no place in an account."));
      if (value.is_null()) {
        values.erase(key);
      } else if (value.is_string()) {
        values[key] = value;
      } else {
        return std::unexpected(invalid_local("An account keeps texts."));
      }
    }
  }
  const std::string text = values.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // Measured after the changes are applied, so a full set of 64 can drop one key and add another
  // in the same call.
  if (values.size() > kLocalValuesCountLimit || text.size() > kLocalValuesTextLimit) {
    return std::unexpected(invalid_local("These values are too many to keep."));
  }
  if (auto written = write_file_atomically(folder / kLocalValuesFile, text); !written) return written;
  // Comes after the write, so a failed write or a crash in between leaves the mark in place.
  if (remove_moved) ::unlink((folder / kMovedMarkFile).c_str());
  return {};
}

Result<void> write_carried_mark(const fs::path& folder, const nlohmann::json& mark) {
  return write_file_atomically(resolve_app_file(folder, kCarriedMarkFile),
                               mark.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// A repeated key gives a repeated pair, which add_readings simply sets again.
std::vector<Reading> pair_keys_with_text(std::span<const std::int64_t> keys, std::string_view text) {
  std::vector<Reading> pairs;
  pairs.reserve(keys.size());
  for (const std::int64_t key : keys) pairs.emplace_back(key, std::string(text));
  return pairs;
}

}  // namespace kelvra::app

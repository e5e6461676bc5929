/*
 * Holds copy files under one private base folder, which the process picks once, and decides what
 * enters, stays and goes there. Whichever of copy_set_base_folder and copy_base_folder first
 * succeeds fixes the folder, so a preferred one must be set before anything asks for it. A copy
 * coming in, by chunks or from an opened file, takes the received-copies mutex, makes room by
 * dropping older ones, and then writes. A copy being made gets its folder from
 * copy_new_copy_folder, which prunes first, and is registered by RunningCopy in a table shared
 * with pruning and cancelling. copy_hand_file answers a finished one after checking where it lies.
 */
#include "app/copy/copies_on_disk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <set>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "app/account/account_files.h"
#include "app/zip/archive_errors.h"
#include "app/file_descriptor.h"
#include "app/document/ids.h"
#include "app/store/store_copy.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

namespace fs = std::filesystem;

constexpr mode_t kBaseFolderMode = 0700;
constexpr mode_t kCopyFileMode = 0600;
constexpr std::string_view kNotRegularFileMessage = "The copy file is not a regular file.";
constexpr std::string_view kForeignFolderMessage = "The copies folder belongs to another user.";
constexpr std::string_view kNotAFolderMessage = "The copies folder is not a folder.";
// Work folders and received copies (and what goes with them) share this
// beginning; the copies folder's own name does not.
constexpr std::string_view kBaseEntryPrefix = "kelvra-copia-";
// Bytes moved per read while taking a file in.
constexpr std::size_t kTakeChunkBytes = 256 * 1024;

// `folder` is empty until a base folder is chosen and is not replaced after that; read and write
// it with `mutex` held.
struct BaseFolderSetting {
  std::mutex mutex;
  std::optional<fs::path> folder;
};

BaseFolderSetting& base_folder_setting() {
  static BaseFolderSetting setting;
  return setting;
}

AppError bad_copy_id() { return new_app_error("invalid_request", kBadCopyIdMessage); }
AppError not_a_made_copy() { return new_app_error("invalid_request", kNotAMadeCopyMessage); }

// ASCII ranges spelled out, so the locale has no say. Neither "." nor "/" passes, which keeps an
// id from naming another folder or one of the files beside a received copy.
bool is_copy_id_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Seconds since the entry's last change, none when it cannot be read.
std::optional<std::int64_t> age_of(const fs::path& path, std::int64_t now) {
  struct stat entry {};
  // lstat reads a link's own times, not those of what it points to.
  if (::lstat(path.c_str(), &entry) != 0) return std::nullopt;
  // A change time ahead of `now` gives a negative age, which counts as young.
  return now - static_cast<std::int64_t>(entry.st_mtim.tv_sec);
}

// Entries for which `keep` answers true are spared. The rest are listed first and removed after
// the walk, so that the folder does not change under its own iterator. A folder that cannot be
// opened, a missing one included, is left as it is.
template <typename Keep>
void prune_entries(const fs::path& folder, std::int64_t now, Keep keep) {
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return;
  std::vector<fs::path> old;
  for (const fs::directory_entry& entry : entries) {
    if (keep(entry)) continue;
    const auto age = age_of(entry.path(), now);
    // Strictly older: an age of 86,400 seconds stays, 86,401 goes. An entry whose age cannot be
    // read stays too.
    if (age && *age > kCopyKeepSeconds) old.push_back(entry.path());
  }
  for (const fs::path& path : old) {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
}

Result<void> write_all(int fd, const std::uint8_t* data, std::size_t size) {
  const int failed = write_every_byte(fd, std::span(data, size));
  if (failed != 0) return std::unexpected(copy_io_error(std::error_code(failed, std::generic_category())));
  return {};
}

// A new private file at `path`, replacing whatever entry had that name (a
// link is removed, never followed); -1 with errno set on failure.
int create_fresh_file(const fs::path& path) {
  // A missing entry is the usual case and no failure.
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
  // O_EXCL makes the open fail if another entry took the name since the unlink, so the descriptor
  // is always that of a file created here.
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kCopyFileMode);
}

Result<void> copy_all_bytes(int from, int to) {
  const int failed = copy_every_byte(from, to, kTakeChunkBytes);
  if (failed != 0) return std::unexpected(copy_io_error(std::error_code(failed, std::generic_category())));
  return {};
}

std::string shown_copy_name(const fs::path& path) {
  const fs::path name = path.filename();
  // A path ending in a slash, such as "/a/b/", has an empty file name and gets the stand-by name
  // too.
  if (name.empty() || name == "." || name == "..") return std::string(kUnnamedCopyName);
  return core::utf8_lossy(name.native());
}

fs::path copies_folder_of(const fs::path& base) { return base / kCopiesFolderName; }

// Shared by the copies being made, the prune and the cancel call, all under `mutex`. The
// transparent std::less<> lets a string_view look up an id without building a string.
struct RunningCopies {
  std::mutex mutex;
  std::map<std::string, CopyCancelFlag, std::less<>> flags;
  // The per-copy folders copies are being made in, once each copy.
  std::multiset<fs::path> folders;
};

RunningCopies& running_copies() {
  static RunningCopies table;
  return table;
}

// Received copies are written one at a time in the process, so that what
// their bound counts is what lies in the base folder.
std::mutex& received_copies_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

AppError copy_no_room_error() { return new_app_error("storage_unwritable", kNoRoomMessage); }

std::optional<std::uint64_t> copy_free_bytes(const fs::path& folder) {
  struct statvfs status {};
  if (::statvfs(folder.c_str(), &status) != 0) return std::nullopt;
  // f_bavail counts what an unprivileged user may still take, in units of f_frsize: 1,000 blocks
  // of 4,096 bytes give 4,096,000. The cast comes first so the product is computed in 64 bits.
  return static_cast<std::uint64_t>(status.f_bavail) * status.f_frsize;
}

bool copy_fits_room(std::optional<std::uint64_t> free_bytes, std::uint64_t adding, std::uint64_t room) {
  // The room is subtracted only once it is known to fit, since these are unsigned and would wrap.
  // With 300 MiB free and a room of 256 MiB, up to 44 MiB may be added.
  return free_bytes && *free_bytes >= room && *free_bytes - room >= adding;
}

bool copy_has_room(const fs::path& folder, std::uint64_t adding, std::uint64_t room) {
  return copy_fits_room(copy_free_bytes(folder), adding, room);
}

Result<fs::path> copy_check_base_folder(const fs::path& folder) {
  std::error_code error;
  // A bare relative name has no parent, and there is nothing to create above it.
  if (folder.has_parent_path()) {
    fs::create_directories(folder.parent_path(), error);
    if (error) return std::unexpected(copy_io_error(error));
  }
  // The last folder is made apart from its parents so that it is private from its first moment.
  // One that exists already is accepted here and judged below.
  if (::mkdir(folder.c_str(), kBaseFolderMode) != 0 && errno != EEXIST) {
    return std::unexpected(copy_io_error_from_errno());
  }
  // The folder is judged through one descriptor that no link can lead to.
  const FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    // A link in the folder's place can fail with either error, so both get the same answer.
    if (errno == ELOOP || errno == ENOTDIR) return std::unexpected(new_app_error(kCopyErrorCode, kNotAFolderMessage));
    return std::unexpected(copy_io_error_from_errno());
  }
  struct stat opened {};
  if (::fstat(fd.get(), &opened) != 0) return std::unexpected(copy_io_error_from_errno());
  // The owner is checked before the mode is touched.
  if (opened.st_uid != ::geteuid()) return std::unexpected(new_app_error(kCopyErrorCode, kForeignFolderMessage));
  // The mask takes in the setuid, setgid and sticky bits, so a folder with mode 01700 or 02700 is
  // brought back to 0700 as well. fchmod acts on the folder just judged, even if its name now
  // leads elsewhere.
  if ((opened.st_mode & 07777) != kBaseFolderMode && ::fchmod(fd.get(), kBaseFolderMode) != 0) {
    return std::unexpected(copy_io_error_from_errno());
  }
  return folder;
}

namespace {

void remove_quietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

}  // namespace

Result<void> copy_set_base_folder(const fs::path& folder) {
  BaseFolderSetting& setting = base_folder_setting();
  fs::path base;
  {
    const std::lock_guard lock(setting.mutex);
    // Success here does not mean `folder` is in use: an earlier choice stands, and the new one is
    // not even checked.
    if (setting.folder) return {};
    auto checked = copy_check_base_folder(folder);
    if (!checked) return std::unexpected(std::move(checked.error()));
    setting.folder = *checked;
    base = std::move(*checked);
  }
  // The pruning runs after the lock is released, so that a caller of copy_base_folder does not
  // wait for files to be deleted.
  const std::int64_t now = unix_time_now();
  copy_prune_base_folder(base, now);
  // Nothing is being removed yet at start: what lies aside for removal is
  // what a process killed during a removal left.
  const std::string removed = std::string(kCopyWorkFolderPrefix) + std::string(kCopyRemovedFolderInfix);
  std::error_code error;
  for (fs::directory_iterator entries(base, error), end; !error && entries != end; entries.increment(error)) {
    if (entries->path().filename().native().starts_with(removed)) remove_quietly(entries->path());
  }
  copy_prune_copies_folder(copies_folder_of(base), now);
  return {};
}

// The lock is held while the folder is made, so two first callers cannot end up with two folders.
// A failure sets nothing, and the next call tries again.
Result<fs::path> copy_base_folder() {
  BaseFolderSetting& setting = base_folder_setting();
  const std::lock_guard lock(setting.mutex);
  if (setting.folder) return *setting.folder;
  std::error_code error;
  const fs::path temporary = fs::temp_directory_path(error);
  if (error) return std::unexpected(copy_io_error(error));
  // mkdtemp writes the final name over the trailing X's, so it needs a string of our own to
  // change; afterwards `pattern` is the real path.
  std::string pattern = (temporary / kPrivateBaseFolderPattern).string();
  // mkdtemp makes the folder with mode 700 under a name nobody could foresee.
  if (::mkdtemp(pattern.data()) == nullptr) return std::unexpected(copy_io_error_from_errno());
  setting.folder = fs::path(pattern);
  return *setting.folder;
}

void copy_prune_base_folder(const fs::path& base, std::int64_t now) {
  // Names without the prefix are kept. The files beside a received copy begin with its name, so
  // they are pruned too, each by its own age.
  prune_entries(base, now, [](const fs::directory_entry& entry) {
    return !entry.path().filename().native().starts_with(kBaseEntryPrefix);
  });
}

namespace {

bool is_copy_folder(const fs::directory_entry& entry) {
  std::error_code error;
  // is_directory follows links, so a link to a folder has to be ruled out separately.
  return entry.is_directory(error) && !entry.is_symlink(error);
}

// A per-copy folder no copy is being made in, as the prune finds it.
struct HeldCopyFolder {
  fs::path path;
  std::int64_t changed = 0;
  std::uint64_t bytes = 0;
  // It still holds the work folder of its copy: the copy never finished.
  bool unfinished = false;
};

// Lists the per-copy folders that are not in the running table, with their change time and size.
// The table is copied first, so its lock is not held during the slow walk of the disk. Folders are
// matched by path text, so a copy must be registered under the path copy_new_copy_folder answered.
std::vector<HeldCopyFolder> held_copy_folders(const fs::path& copies) {
  std::set<fs::path> running;
  {
    RunningCopies& table = running_copies();
    const std::lock_guard lock(table.mutex);
    running.insert(table.folders.begin(), table.folders.end());
  }
  std::vector<HeldCopyFolder> held;
  std::error_code error;
  fs::directory_iterator entries(copies, error);
  if (error) return held;
  for (const fs::directory_entry& entry : entries) {
    if (!is_copy_folder(entry) || running.contains(entry.path())) continue;
    HeldCopyFolder folder{.path = entry.path(), .changed = 0, .bytes = 0, .unfinished = false};
    struct stat status {};
    // When lstat fails `changed` stays 0, which makes the folder look decades old, and the prune
    // tries to remove it.
    if (::lstat(entry.path().c_str(), &status) == 0) folder.changed = static_cast<std::int64_t>(status.st_mtim.tv_sec);
    std::error_code walk_error;
    for (fs::recursive_directory_iterator inside(entry.path(), walk_error), end; !walk_error && inside != end;
         inside.increment(walk_error)) {
      // Depth 0 is what lies directly in the per-copy folder; a like name further down does not
      // mark the copy as unfinished.
      if (inside.depth() == 0 && inside->path().filename().native().starts_with(kCopyWorkFolderPrefix)) {
        folder.unfinished = true;
      }
      std::error_code size_error;
      // A link adds nothing to the size, as its target may lie elsewhere.
      if (inside->is_regular_file(size_error) && !inside->is_symlink(size_error)) {
        const std::uintmax_t size = inside->file_size(size_error);
        if (!size_error) folder.bytes += size;
      }
    }
    held.push_back(std::move(folder));
  }
  return held;
}

}  // namespace

void copy_prune_copies_folder(const fs::path& copies, std::int64_t now) {
  std::vector<HeldCopyFolder> held = held_copy_folders(copies);
  // Newest first: the bound keeps the copies most likely still to be handed.
  std::ranges::sort(held, [](const HeldCopyFolder& a, const HeldCopyFolder& b) { return a.changed > b.changed; });
  std::size_t kept = 0;
  std::uint64_t kept_bytes = 0;
  for (const HeldCopyFolder& folder : held) {
    const bool old = now - folder.changed > kCopyKeepSeconds;
    // A folder that does not fit is passed over without ending the count, so an older, smaller one
    // may still stay. With folders of 400, 500, 300 and 100 MiB, newest first, the first two make
    // 900, the third would make 1,200 and goes, and the fourth makes 1,000 and stays.
    const bool within_bound = kept < kHeldCopiesLimit && kept_bytes + folder.bytes <= kHeldCopiesBytes;
    if (old || folder.unfinished || !within_bound) {
      remove_quietly(folder.path);
      continue;
    }
    ++kept;
    kept_bytes += folder.bytes;
  }
}

void copy_remove_kept_copy(const fs::path& file) {
  // Only a path copy_hand_file accepts leads to a removal.
  auto handed = copy_hand_file(file);
  if (!handed) return;
  auto base = copy_base_folder();
  if (!base) return;
  const fs::path folder = handed->parent_path();
  // Searching the held folders, and not removing `folder` directly, is what spares a copy still
  // being made: those are not in the list.
  for (const HeldCopyFolder& held : held_copy_folders(copies_folder_of(*base))) {
    std::error_code error;
    // `folder` is canonical while the held paths start from the base folder as it was given, so
    // the two may be spelled differently; equivalent compares the folders themselves.
    if (fs::equivalent(held.path, folder, error)) {
      remove_quietly(held.path);
      return;
    }
  }
}

Result<fs::path> copy_new_copy_folder() {
  auto base = copy_base_folder();
  if (!base) return std::unexpected(std::move(base.error()));
  const fs::path copies = copies_folder_of(*base);
  // Pruned before the new folder exists, which therefore is not counted: with four finished copies
  // held, a fifth can lie beside them until the next prune.
  copy_prune_copies_folder(copies, unix_time_now());
  if (::mkdir(copies.c_str(), kBaseFolderMode) != 0 && errno != EEXIST) {
    return std::unexpected(copy_io_error_from_errno());
  }
  fs::path folder = copies / new_uuid_text();
  // Unlike the copies folder above, an existing folder is a failure here, as a copy must start in
  // an empty one.
  if (::mkdir(folder.c_str(), kBaseFolderMode) != 0) return std::unexpected(copy_io_error_from_errno());
  return folder;
}

Result<fs::path> copy_received_path(const fs::path& folder, std::string_view id) {
  // Checked before the id becomes part of a path. An id "a1-b" gives
  // "kelvra-copia-recebida-a1-b.kelvra" in `folder`.
  if (id.empty() || id.size() > kCopyIdMaxChars) return std::unexpected(bad_copy_id());
  for (const char c : id) {
    if (!is_copy_id_char(c)) return std::unexpected(bad_copy_id());
  }
  return folder / (std::string(kReceivedCopyPrefix) + std::string(id) + std::string(kReceivedCopySuffix));
}

Result<fs::path> copy_received_path_in_base(std::string_view id) {
  auto base = copy_base_folder();
  if (!base) return std::unexpected(std::move(base.error()));
  return copy_received_path(*base, id);
}

namespace {

// A received copy in the base folder other than the one being written.
struct ReceivedCopyFile {
  fs::path path;
  timespec changed{};
  std::uint64_t bytes = 0;
  // What it takes of the disk: a sparse file takes less than its length.
  std::uint64_t used = 0;
};

bool is_received_copy_name(std::string_view name) {
  // Strictly longer than both ends together, so at least one character of id lies between them.
  // The ".entered" and ".restored" files fail the suffix and are not counted as copies.
  return name.size() > kReceivedCopyPrefix.size() + kReceivedCopySuffix.size() &&
         name.starts_with(kReceivedCopyPrefix) && name.ends_with(kReceivedCopySuffix);
}

std::vector<ReceivedCopyFile> other_received_copies(const fs::path& base, const fs::path& keep) {
  std::vector<ReceivedCopyFile> found;
  std::error_code error;
  for (fs::directory_iterator entries(base, error), end; !error && entries != end; entries.increment(error)) {
    const fs::path& path = entries->path();
    // `keep` is compared as text, which holds because both paths are built from the same `base`.
    if (path == keep || !is_received_copy_name(path.filename().native())) continue;
    struct stat status {};
    // Links, folders and files that vanished meanwhile are skipped, so the bound neither counts
    // nor removes them.
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    // st_blocks counts units of 512 bytes: a file with 8 of them frees 4,096 bytes, however long
    // it says it is.
    found.push_back(ReceivedCopyFile{.path = path,
                                     .changed = status.st_mtim,
                                     .bytes = static_cast<std::uint64_t>(status.st_size),
                                     .used = static_cast<std::uint64_t>(status.st_blocks) * 512});
  }
  return found;
}

// Latest change first, down to the nanosecond. Equal times fall back to the path, so the order,
// and with it which copy goes, does not depend on how the folder is listed.
bool changed_later(const ReceivedCopyFile& a, const ReceivedCopyFile& b) {
  if (a.changed.tv_sec != b.changed.tv_sec) return a.changed.tv_sec > b.changed.tv_sec;
  if (a.changed.tv_nsec != b.changed.tv_nsec) return a.changed.tv_nsec > b.changed.tv_nsec;
  return a.path < b.path;
}

// Makes room in `base` for the received copy at `keep` to hold `keep_bytes`,
// `adding` of them still to be written, within `bound`: the other received
// copies past the bound go, the least recently changed first (all of them
// when this one alone passes the bytes). When the disk cannot take what is
// still to be written once they are gone, nothing is removed and the copy
// is refused.
Result<void> make_received_room(const fs::path& base, const fs::path& keep, std::uint64_t keep_bytes,
                                std::uint64_t adding, const ReceivedCopiesBound& bound) {
  std::vector<ReceivedCopyFile> others = other_received_copies(base, keep);
  std::ranges::sort(others, changed_later);
  // The copy being written takes the first place, so a limit of 4 leaves 3 for the others.
  std::size_t kept = 1;
  std::uint64_t kept_bytes = keep_bytes;
  std::vector<fs::path> dropped;
  std::uint64_t freed = 0;
  for (const ReceivedCopyFile& other : others) {
    // If `keep_bytes` alone is past the bound, no other copy with anything in it fits. Otherwise a
    // smaller, older copy can still stay after a larger one was dropped.
    if (kept < bound.copies && kept_bytes + other.bytes <= bound.bytes) {
      ++kept;
      kept_bytes += other.bytes;
      continue;
    }
    dropped.push_back(other.path);
    freed += other.used;
  }
  // What the dropped copies take of the disk is set against what is to be written: adding 50 MiB
  // while freeing 30 asks for 20. When more is freed than added the need is 0, as the unsigned
  // difference would wrap. This check comes before the removals, so a refusal costs no copy.
  if (!copy_fits_room(bound.free_bytes(base), adding > freed ? adding - freed : 0, bound.room)) {
    return std::unexpected(copy_no_room_error());
  }
  for (const fs::path& path : dropped) copy_remove_received(path);
  return {};
}

}  // namespace

Result<ReceivedChunk> copy_write_received_chunk(const fs::path& base, std::string_view id,
                                                std::span<const std::uint8_t> bytes, std::uint64_t offset,
                                                const ReceivedCopiesBound& bound) {
  if (bytes.size() > kReceivedChunkLimit) return std::unexpected(new_app_error("invalid_request", kBadChunkMessage));
  auto path = copy_received_path(base, id);
  if (!path) return std::unexpected(std::move(path.error()));
  // Held to the end, so that comparing the length, making room and appending are one step for the
  // other writers in this process.
  const std::lock_guard lock(received_copies_mutex());
  // Offset 0 does not look at an existing file's length: a sender that starts over replaces what
  // it sent before.
  if (offset == 0) {
    // The folder is made again if it went, and judged again before a new file.
    if (auto checked = copy_check_base_folder(base); !checked) return std::unexpected(std::move(checked.error()));
    copy_prune_base_folder(base, unix_time_now());
    // A new file, so that a reader of an earlier one never sees it change;
    // the old file's entered ids and restore are not the new one's.
    if (auto room = make_received_room(base, *path, bytes.size(), bytes.size(), bound); !room) {
      return std::unexpected(std::move(room.error()));
    }
    for (const fs::path& beside : {copy_entered_ids_path(*path), copy_restored_path(*path)}) {
      if (::unlink(beside.c_str()) != 0 && errno != ENOENT) return std::unexpected(copy_io_error_from_errno());
    }
    // The unlink inside gives the name to a new file, while a reader that has the old one open
    // keeps its bytes.
    FileDescriptor fd(create_fresh_file(*path));
    if (fd.get() < 0) return std::unexpected(copy_io_error_from_errno());
    if (auto written = write_all(fd.get(), bytes.data(), bytes.size()); !written) {
      return std::unexpected(std::move(written.error()));
    }
    // Closing is checked because some file systems report a failed write only then.
    if (!fd.close()) return std::unexpected(copy_io_error_from_errno());
    return ReceivedChunk{ReceivedChunkKind::Appended, bytes.size()};
  }
  // Without O_CREAT a missing file shows up as ENOENT below. O_NONBLOCK keeps a named pipe of that
  // name from holding up the open.
  FileDescriptor fd(::open(path->c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    // Nothing received yet: the sender starts again from the beginning.
    if (errno == ENOENT) return ReceivedChunk{ReceivedChunkKind::LengthMismatch, 0};
    return std::unexpected(copy_io_error_from_errno());
  }
  struct stat file {};
  if (::fstat(fd.get(), &file) != 0) return std::unexpected(copy_io_error_from_errno());
  if (!S_ISREG(file.st_mode)) return std::unexpected(new_app_error(kCopyErrorCode, kNotRegularFileMessage));
  const auto length = static_cast<std::uint64_t>(file.st_size);
  // This makes a repeated chunk harmless. If the answer to a chunk sent at 1,048,576 was lost and
  // the file is now 2,097,152 long, sending it again writes nothing and answers 2,097,152, from
  // where the sender goes on.
  if (length != offset) return ReceivedChunk{ReceivedChunkKind::LengthMismatch, length};
  // The whole new length counts towards the bytes bound, but only this chunk is still to be
  // written to the disk.
  if (auto room = make_received_room(base, *path, length + bytes.size(), bytes.size(), bound); !room) {
    return std::unexpected(std::move(room.error()));
  }
  // The file is opened at position 0 and without O_APPEND, so without this step the chunk would
  // overwrite the beginning.
  if (::lseek(fd.get(), 0, SEEK_END) < 0) return std::unexpected(copy_io_error_from_errno());
  // A write that fails midway may leave part of the chunk in the file. The next chunk is then
  // measured against the real length and answered with it.
  if (auto written = write_all(fd.get(), bytes.data(), bytes.size()); !written) {
    return std::unexpected(std::move(written.error()));
  }
  if (!fd.close()) return std::unexpected(copy_io_error_from_errno());
  return ReceivedChunk{ReceivedChunkKind::Appended, offset + bytes.size()};
}

fs::path copy_entered_ids_path(const fs::path& received) {
  fs::path path = received;
  // `+=` adds to the file name itself, giving "….kelvra.entered" beside the copy; `/=` would point
  // inside it.
  path += kEnteredIdsSuffix;
  return path;
}

Result<void> copy_write_entered_ids(const fs::path& received, const std::vector<std::string>& ids) {
  return write_file_atomically(copy_entered_ids_path(received), wire_write_entered_ids_json(ids));
}

std::vector<std::string> copy_read_entered_ids(const fs::path& received) {
  const auto text = read_account_file(copy_entered_ids_path(received));
  if (!text) return {};
  return wire_read_entered_ids_json(*text);
}

void copy_remove_received(const fs::path& received) {
  ::unlink(received.c_str());
  ::unlink(copy_entered_ids_path(received).c_str());
}

fs::path copy_restored_path(const fs::path& received) {
  fs::path path = received;
  path += kRestoredSuffix;
  return path;
}

Result<void> copy_write_restored(const fs::path& received, std::string_view account_id,
                                 const nlohmann::json& answer) {
  return write_file_atomically(copy_restored_path(received), wire_write_restored_json(account_id, answer));
}

std::optional<core::JsonBox> copy_read_restored(const fs::path& received, std::string_view account_id) {
  const auto text = read_account_file(copy_restored_path(received));
  if (!text) return std::nullopt;
  return wire_read_restored_json(*text, account_id);
}

Result<OpenedCopyFile> copy_take_opened_file(const fs::path& path, const ReceivedCopiesBound& bound) {
  // O_NONBLOCK lets a named pipe open at once instead of waiting for a
  // writer; the type is then read from the open file itself, so nothing can
  // be swapped in between the check and the copy.
  const FileDescriptor source(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (source.get() < 0) return std::unexpected(copy_io_error_from_errno());
  struct stat opened {};
  if (::fstat(source.get(), &opened) != 0) return std::unexpected(copy_io_error_from_errno());
  // Settled before the base folder is asked for, so a refused file neither creates one nor drops a
  // copy.
  if (!S_ISREG(opened.st_mode)) return std::unexpected(new_app_error(kCopyErrorCode, kNotRegularFileMessage));

  auto base = copy_base_folder();
  if (!base) return std::unexpected(std::move(base.error()));
  copy_prune_base_folder(*base, unix_time_now());
  std::string id = new_uuid_text();
  auto target = copy_received_path(*base, id);
  if (!target) return std::unexpected(std::move(target.error()));
  const std::lock_guard lock(received_copies_mutex());
  const auto length = static_cast<std::uint64_t>(opened.st_size);
  // Nothing is written yet, so the full length is both what the copy will hold and what is still
  // to be added.
  if (auto room = make_received_room(*base, *target, length, length, bound); !room) {
    return std::unexpected(std::move(room.error()));
  }
  FileDescriptor copy(create_fresh_file(*target));
  if (copy.get() < 0) return std::unexpected(copy_io_error_from_errno());
  Result<void> copied = copy_all_bytes(source.get(), copy.get());
  // Closed only if the copying succeeded, and a failed close counts as a failed copy.
  if (copied && !copy.close()) copied = std::unexpected(copy_io_error_from_errno());
  if (!copied) {
    // A partial copy must not be mistaken for a received one.
    ::unlink(target->c_str());
    return std::unexpected(std::move(copied.error()));
  }
  // The name shown is that of the file the user opened, not of the copy under its fresh id.
  return OpenedCopyFile{.id = std::move(id), .path = std::move(*target), .name = shown_copy_name(path)};
}

Result<fs::path> copy_hand_file(const fs::path& path) {
  std::error_code error;
  // Resolves links and ".." and fails when the file is missing, so the checks below judge the
  // file's real place.
  fs::path canonical = fs::canonical(path, error);
  if (error) return std::unexpected(not_a_made_copy());
  auto base = copy_base_folder();
  if (!base) return std::unexpected(not_a_made_copy());
  // Canonical as well, so that like is compared with like. It fails while no copies folder exists,
  // and then no copy can have been made.
  const fs::path copies = fs::canonical(copies_folder_of(*base), error);
  if (error) return std::unexpected(not_a_made_copy());
  // Exactly two levels up: "copies/<uuid>/x.kelvra" passes, while a file directly in the copies
  // folder or one folder deeper does not.
  if (canonical.parent_path().parent_path() != copies) return std::unexpected(not_a_made_copy());
  // A file named just ".kelvra" has no extension in std::filesystem's terms and is refused.
  if (canonical.extension() != kCopyFileExtension) return std::unexpected(not_a_made_copy());
  if (!fs::is_regular_file(canonical, error)) return std::unexpected(not_a_made_copy());
  return canonical;
}

Copies copy_read_copies_record(const fs::path& account_folder) {
  const auto text = read_account_file(account_folder / kCopiesRecordFile);
  return text ? wire_read_copies_json(*text) : Copies{};
}

Result<void> copy_write_copies_record(const fs::path& account_folder, const Copies& copies) {
  auto text = wire_write_copies_json(copies);
  // Tested before the write, so a record that cannot be put into text leaves the stored one in
  // place.
  if (!text) return std::unexpected(new_app_error("invalid_data", "The notebook command or stored record is invalid."));
  return write_file_atomically(account_folder / kCopiesRecordFile, *text);
}

// When the id is already registered the new flag takes its place, so a cancel by that id then
// reaches the later copy only. An empty folder is not entered, since there is nothing to keep from
// the prune.
RunningCopy::RunningCopy(std::string id, fs::path folder)
    : id_(std::move(id)), folder_(std::move(folder)), flag_(std::make_shared<std::atomic<bool>>(false)) {
  RunningCopies& table = running_copies();
  const std::lock_guard lock(table.mutex);
  table.flags.insert_or_assign(id_, flag_);
  if (!folder_.empty()) table.folders.insert(folder_);
}

RunningCopy::~RunningCopy() {
  RunningCopies& table = running_copies();
  const std::lock_guard lock(table.mutex);
  if (!folder_.empty()) {
    // Erasing through the iterator takes out one entry. Erasing by value would drop all equal ones
    // and expose the folder of another registration still running.
    if (const auto found = table.folders.find(folder_); found != table.folders.end()) table.folders.erase(found);
  }
  // A later copy of the same id keeps its own entry.
  const auto found = table.flags.find(id_);
  // If copy A and then copy B register the same id, the entry holds B's flag when A ends; the
  // flags differ, and B can still be cancelled.
  if (found != table.flags.end() && found->second == flag_) table.flags.erase(found);
}

void copy_cancel_by_id(std::string_view id) {
  CopyCancelFlag flag;
  {
    RunningCopies& table = running_copies();
    const std::lock_guard lock(table.mutex);
    const auto found = table.flags.find(id);
    if (found == table.flags.end()) return;
    // Taking a share of the flag keeps it alive if the copy ends once the lock is released.
    flag = found->second;
  }
  // Set before the wake, so that a watcher it rouses finds the flag already true.
  flag->store(true);
  store_wake_copy_watchers();
}

Result<MadeCopy> copy_make_task(const std::string& id, CopyMakeInputs inputs, const fs::path& account_folder) {
  // The lambda bounds the registration: once it returns, the id can no longer be cancelled and the
  // folder has left the running table, and only then is a failed copy's folder removed.
  Result<MadeCopy> made = [&] {
    // Registered before the readings are loaded, so a cancel arriving during the load already
    // finds its flag and a prune leaves the folder alone.
    const RunningCopy running(id, inputs.copy_folder);
    inputs.readings = readings_to_json_object(load_readings_file(account_folder));
    return copy_make_file(inputs, running.cancel());
  }();
  // `inputs` is needed again here, so the lambda must use it by reference and not move from it.
  if (!made) copy_remove_folder(inputs.copy_folder, inputs.removal_folder, inputs.removal_lane);
  return made;
}

}  // namespace kelvra::app

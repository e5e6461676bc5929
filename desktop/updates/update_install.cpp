/*
 * Unpacks a package into a folder beside the program and, at the next start, trades its program
 * for the installed one. The unpacking syncs the member files and writes the marker after them, so
 * the start-up step can take a readable marker as a sign that unpacking reached its end.
 * run_pending_update drives the start: find the folder through the running executable, swap, exec,
 * and swap back if the exec returns. The two runs pass state to one another through the folders on
 * disk. The argument list is held in memory and has to be remembered before exec_program if the
 * new process is to receive it.
 */
#include "desktop/updates/update_install.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <span>
#include <vector>

#include "app/file_descriptor.h"
#include "app/zip/zip_reader.h"
#include "desktop/updates/update_manifest.h"

namespace kelvra::desktop {

namespace fs = std::filesystem;

namespace {

constexpr mode_t kProgramMode = 0755;
constexpr mode_t kMemberMode = 0644;
constexpr mode_t kFolderMode = 0755;
// One buffer of 1 MiB, made once per package and reused for its members.
constexpr std::size_t kUnpackPiece = 1 << 20;

// Built on first use and alive until the process ends, so the character pointers exec_program
// takes from it stay valid up to the exec.
std::vector<std::string>& remembered_arguments() {
  static std::vector<std::string> arguments;
  return arguments;
}

std::string system_text(int error) { return std::strerror(error); }

// A rename or a new entry is durable once its folder is synced. This is best effort: a folder that
// cannot be opened or synced is passed over.
void sync_descriptor_folder(const fs::path& folder) {
  const app::FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

// The error_code form reports failure without throwing. A path that does not exist counts as
// removed, so callers need not look first.
void remove_tree(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// Member names the folder may hold: plain, visible, and not our marker.
bool acceptable_member_name(std::string_view name) {
  // The test for a leading dot also refuses "." and "..".
  if (name.empty() || name.front() == '.' || name == kReadyMarker) return false;
  for (const char c : name) {
    // The cast matters where char is signed: the bytes of a UTF-8 name would be negative there and
    // count as control characters.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// Works in two passes: the whole member list is checked before anything is made on disk, then the
// files are written. A failure in the second pass leaves a partial folder behind, which
// unpack_update_package removes.
std::expected<void, std::string> unpack_into(const fs::path& package, const fs::path& next, std::string_view version) {
  const app::FileDescriptor archive(::open(package.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (archive.get() < 0) return std::unexpected("the package cannot be opened: " + system_text(errno));
  auto reader = app::ZipReader::open(archive.get());
  if (!reader) return std::unexpected("the package is not a ZIP archive: " + reader.error().message);
  const auto& members = reader->members();
  if (members.size() > kMaxPackageMembers) return std::unexpected(std::string("the package holds too many files"));
  // The views point into the reader's member list, so the set must not outlive the reader.
  std::set<std::string_view> names;
  std::uint64_t total = 0;
  for (const auto& member : members) {
    if (!member.plain || !acceptable_member_name(member.name)) {
      return std::unexpected("the package holds a file it may not: " + member.name);
    }
    if (!names.insert(member.name).second) return std::unexpected("the package holds a file twice: " + member.name);
    // Written as a subtraction so that the sum cannot overflow. The total never passes the limit,
    // so the difference cannot wrap: with 10 bytes left, a member of 11 is refused before it is
    // added.
    if (member.size > kMaxUnpackedBytes - total || member.size > reader->file_size()) {
      return std::unexpected(std::string("the package is too large"));
    }
    total += member.size;
  }
  if (!names.contains(kProgramFileName)) return std::unexpected(std::string("the package holds no program"));

  // mkdir fails when the name exists, so the caller has to clear an earlier try first.
  if (::mkdir(next.c_str(), kFolderMode) != 0) return std::unexpected("the folder cannot be made: " + system_text(errno));
  // The files are created relative to this descriptor, so they land in the folder just opened
  // whatever happens to its path meanwhile.
  const app::FileDescriptor folder(::open(next.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0) return std::unexpected("the folder cannot be opened: " + system_text(errno));
  std::vector<std::uint8_t> buffer(kUnpackPiece);
  for (std::size_t index = 0; index < members.size(); ++index) {
    const auto& member = members[index];
    const mode_t mode = member.name == kProgramFileName ? kProgramMode : kMemberMode;
    app::FileDescriptor out(
        ::openat(folder.get(), member.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (out.get() < 0) return std::unexpected("a file cannot be made: " + system_text(errno));
    auto read = reader->read_member(index, buffer, [&out](std::span<const std::uint8_t> bytes) -> app::Result<void> {
      // A result of zero means that all was written; anything else is an error number, turned here
      // into the error type the reader passes back.
      if (const int failed = app::write_every_byte(out.get(), bytes)) {
        return std::unexpected(app::new_app_error_with_message("install", system_text(failed)));
      }
      return {};
    });
    if (!read) return std::unexpected("a file cannot be unpacked: " + read.error().message);
    // The umask must not take the program's execute bits away.
    if (::fchmod(out.get(), mode) != 0 || ::fsync(out.get()) != 0 || !out.close()) {
      return std::unexpected("a file cannot be written: " + system_text(errno));
    }
  }
  // The marker comes after the members are written and synced. Were it made earlier, a kill
  // halfway could leave a partial folder that the next start takes for a finished one.
  app::FileDescriptor ready(
      ::openat(folder.get(), std::string(kReadyMarker).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               kMemberMode));
  if (ready.get() < 0 ||
      app::write_every_byte(ready.get(), std::span(reinterpret_cast<const std::uint8_t*>(version.data()), version.size())) !=
          0 ||
      ::fsync(ready.get()) != 0 || !ready.close()) {
    return std::unexpected("the new version cannot be marked ready: " + system_text(errno));
  }
  // Syncing a file does not make its name durable; the folder's own sync does that for the members
  // and the marker.
  if (::fsync(folder.get()) != 0) return std::unexpected("the folder cannot be synced: " + system_text(errno));
  return {};
}

// Gives nothing for a marker that cannot be opened or is too long. The buffer has one byte more
// than the limit to tell the two apart: 64 bytes read are accepted, 65 mean the file is longer.
std::optional<std::string> read_ready(int folder) {
  const app::FileDescriptor fd(::openat(folder, std::string(kReadyMarker).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  std::string text(kMaxReadyBytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < text.size()) {
    const ssize_t count = ::read(fd.get(), text.data() + filled, text.size() - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    filled += static_cast<std::size_t>(count);
  }
  if (filled > kMaxReadyBytes) return std::nullopt;
  text.resize(filled);
  return text;
}

// Moves the pending folder aside as the one previous folder kept.
void move_aside(const fs::path& folder) {
  // The old folder must go first, since a rename onto a folder that is not empty fails.
  remove_tree(folder / kPreviousProgramFolder);
  if (::rename((folder / kNextProgramFolder).c_str(), (folder / kPreviousProgramFolder).c_str()) != 0) {
    // If the rename fails the pending folder is dropped, so that the next start does not meet it
    // again.
    remove_tree(folder / kNextProgramFolder);
  }
  sync_descriptor_folder(folder);
}

// The exchange is atomic: the program's name exists in both folders before and after, with the
// files traded. Running it again with the same folders undoes it, which swap_back_update relies
// on.
bool exchange_programs(const fs::path& from_folder, const fs::path& folder) {
  const std::string name(kProgramFileName);
  const app::FileDescriptor from(::open(from_folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  const app::FileDescriptor to(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (from.get() < 0 || to.get() < 0) return false;
  if (::renameat2(from.get(), name.c_str(), to.get(), name.c_str(), RENAME_EXCHANGE) != 0) {
    // ENOENT means that one side has no program. If it is the target, a plain move fills the gap;
    // if it is the source, this second call fails too.
    if (errno != ENOENT || ::renameat2(from.get(), name.c_str(), to.get(), name.c_str(), RENAME_NOREPLACE) != 0) {
      return false;
    }
  }
  ::fsync(from.get());
  ::fsync(to.get());
  return true;
}

}  // namespace

std::optional<fs::path> running_program_path() {
  std::error_code error;
  fs::path path = fs::read_symlink("/proc/self/exe", error);
  if (error || path.empty()) return std::nullopt;
  return path;
}

bool program_folder_writable(const fs::path& folder) {
  struct stat info {};
  // Ownership is asked for besides the access check below, because root passes that check for
  // folders of other users.
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

std::expected<void, std::string> unpack_update_package(const fs::path& package, const fs::path& folder,
                                                       std::string_view version) {
  const fs::path next = folder / kNextProgramFolder;
  remove_tree(next);
  auto unpacked = unpack_into(package, next, version);
  if (!unpacked) {
    remove_tree(next);
    return unpacked;
  }
  // Makes the pending folder's own name durable; unpack_into synced what is inside it.
  sync_descriptor_folder(folder);
  return {};
}

void remove_next_program_folder(const fs::path& folder) {
  remove_tree(folder / kNextProgramFolder);
  sync_descriptor_folder(folder);
}

// Decides from what is on disk, so it can run again after being cut short at any step. Each result
// other than None means that the pending folder was dealt with.
PendingUpdate swap_pending_update(const fs::path& folder, std::string_view running_version) {
  const fs::path next = folder / kNextProgramFolder;
  struct stat info {};
  // lstat does not follow a link, so a link under this name is unlinked below and its target left
  // alone.
  if (::lstat(next.c_str(), &info) != 0) return PendingUpdate::None;
  if (!S_ISDIR(info.st_mode)) {
    ::unlink(next.c_str());
    return PendingUpdate::Removed;
  }
  std::optional<std::string> ready;
  bool program_there = false;
  {
    const app::FileDescriptor fd(::open(next.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() >= 0) {
      ready = read_ready(fd.get());
      struct stat program {};
      program_there = ::fstatat(fd.get(), std::string(kProgramFileName).c_str(), &program, AT_SYMLINK_NOFOLLOW) == 0 &&
                      S_ISREG(program.st_mode);
    }
  }
  // The marker's text must itself be a plain version, so an empty or garbled one is handled like a
  // missing one.
  if (!ready || !read_update_version(*ready)) {
    remove_next_program_folder(folder);
    return PendingUpdate::Removed;
  }
  // Already running it (a restart cut short after the exchange), or older:
  // the folder holds nothing to put in place.
  if (!update_version_newer(*ready, running_version)) {
    move_aside(folder);
    return PendingUpdate::MovedAside;
  }
  if (!program_there || !exchange_programs(next, folder)) {
    remove_next_program_folder(folder);
    return PendingUpdate::Removed;
  }
  // After the exchange the pending folder holds the old program, so moving it aside is what keeps
  // that program for swap_back_update.
  move_aside(folder);
  return PendingUpdate::Swapped;
}

bool swap_back_update(const fs::path& folder) { return exchange_programs(folder / kPreviousProgramFolder, folder); }

void remember_program_arguments(int argc, char** argv) {
  auto& arguments = remembered_arguments();
  arguments.assign(argv, argv + argc);
}

std::string exec_program(const fs::path& program) {
  const auto& arguments = remembered_arguments();
  std::vector<char*> argv;
  std::string program_text = program.string();
  // Without remembered arguments the program's path stands in as argv[0].
  if (arguments.empty()) argv.push_back(program_text.data());
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  // The exec discards this process's memory, and with it any output still waiting in stdio
  // buffers.
  std::fflush(nullptr);
  // Nothing this process holds open goes on into the new program: not the
  // store's lock, a listening socket (a fixed --port could not be bound
  // again) or the connection of the call that asked for the restart (its
  // page would wait for an answer that never comes). The descriptors stay
  // open here, should the start fail.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  ::execv(program.c_str(), argv.data());
  return system_text(errno);
}

void run_pending_update(std::string_view running_version) {
  const auto program = running_program_path();
  if (!program) return;
  const fs::path folder = program->parent_path();
  if (swap_pending_update(folder, running_version) != PendingUpdate::Swapped) return;
  // The path is built from the folder found before the swap. /proc/self/exe now leads to the old
  // program in the previous folder.
  const std::string failure = exec_program(folder / kProgramFileName);
  // Reached when the exec failed. Once the old program is back, this function returns and the
  // running process carries on with its start.
  swap_back_update(folder);
  std::fprintf(stderr, "kelvra: the new version could not be started: %s\n", failure.c_str());
}

}  // namespace kelvra::desktop

#include "app/copy/copy_staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/copy/copy_errors.h"
#include "app/file_descriptor.h"
#include "app/store/ids.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kNotRegularFileMessage = "The copy file is not a regular file.";

// Bytes moved per read while copying; large enough that a copy of a few
// megabytes takes a handful of system calls.
constexpr std::size_t kCopyChunkBytes = 256 * 1024;

struct StagingFolderSetting {
  std::mutex mutex;
  std::optional<std::filesystem::path> folder;
};

StagingFolderSetting& staging_folder_setting() {
  static StagingFolderSetting setting;
  return setting;
}

Result<std::filesystem::path> staging_folder() {
  {
    StagingFolderSetting& setting = staging_folder_setting();
    const std::lock_guard lock(setting.mutex);
    if (setting.folder) return *setting.folder;
  }
  std::error_code error;
  std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
  if (error) return std::unexpected(copy_io_error(error));
  return temporary;
}

std::string copy_name(const std::filesystem::path& path) {
  const std::filesystem::path name = path.filename();
  if (name.empty() || name == "." || name == "..") return std::string(kUnnamedCopyName);
  return core::utf8_lossy(name.native());
}

Result<void> copy_all_bytes(int from, int to) {
  std::vector<char> chunk(kCopyChunkBytes);
  for (;;) {
    const ssize_t count = ::read(from, chunk.data(), chunk.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(copy_io_error_from_errno());
    }
    if (count == 0) return {};
    std::size_t written = 0;
    while (written < static_cast<std::size_t>(count)) {
      const ssize_t step = ::write(to, chunk.data() + written, static_cast<std::size_t>(count) - written);
      if (step < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(copy_io_error_from_errno());
      }
      written += static_cast<std::size_t>(step);
    }
  }
}

}  // namespace

void set_copy_staging_folder(const std::filesystem::path& folder) {
  StagingFolderSetting& setting = staging_folder_setting();
  const std::lock_guard lock(setting.mutex);
  if (!setting.folder) setting.folder = folder;
}

Result<nlohmann::json> stage_opened_copy(const std::filesystem::path& path) {
  // O_NONBLOCK lets a named pipe open at once instead of waiting for a
  // writer; the type is then read from the open file itself, so nothing can
  // be swapped in between the check and the copy.
  const FileDescriptor source(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (source.get() < 0) return std::unexpected(copy_io_error_from_errno());
  struct stat opened {};
  if (::fstat(source.get(), &opened) != 0) return std::unexpected(copy_io_error_from_errno());
  if (!S_ISREG(opened.st_mode)) return std::unexpected(new_app_error(kCopyErrorCode, kNotRegularFileMessage));

  const std::string id = new_uuid_text();
  Result<std::filesystem::path> folder = staging_folder();
  if (!folder) return std::unexpected(std::move(folder.error()));
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (error) return std::unexpected(copy_io_error(error));

  const std::filesystem::path target =
      *folder / (std::string(kStagedCopyPrefix) + id + std::string(kStagedCopySuffix));
  FileDescriptor copy(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  if (copy.get() < 0) return std::unexpected(copy_io_error_from_errno());
  Result<void> copied = copy_all_bytes(source.get(), copy.get());
  if (copied && !copy.close()) copied = std::unexpected(copy_io_error_from_errno());
  if (!copied) {
    // A partial copy must not be mistaken for a received one.
    ::unlink(target.c_str());
    return std::unexpected(std::move(copied.error()));
  }
  return nlohmann::json{{"id", id}, {"name", copy_name(path)}};
}

}  // namespace kelvra::app

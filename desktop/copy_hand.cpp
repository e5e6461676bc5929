#include "desktop/copy_hand.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <utility>
#include <vector>

#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>

#include <nlohmann/json.hpp>

#include "app/copy/copies_on_disk.h"
#include "app/zip/archive_errors.h"
#include "app/file_descriptor.h"
#include "app/document/ids.h"
#include "app/errors.h"
#include "app/json/command_arguments.h"
#include "core/text/utf8.h"
#include "desktop/platform/xdg_folders.h"
#include "desktop/service_commands.h"

namespace kelvra::desktop {

namespace {

namespace fs = std::filesystem;

// A kept copy is the user's own file, readable as their other files are.
constexpr mode_t kKeptFileMode = 0644;
// Bytes moved per read while copying.
constexpr std::size_t kCopyChunkBytes = 256 * 1024;

constexpr std::string_view kEndedWithoutResult = "Saving the copy ended without a result.";
constexpr std::string_view kNoFreeName = "Every name for the copy in the download folder is taken.";

app::AppError copy_error(std::string_view message) {
  return app::new_app_error_with_message(app::kCopyErrorCode, std::string(message));
}

app::Result<void> copy_bytes(int from, int to) {
  const int failed = app::copy_every_byte(from, to, kCopyChunkBytes);
  if (failed != 0) return std::unexpected(app::copy_io_error(std::error_code(failed, std::generic_category())));
  return {};
}

// A copy of the source under a temporary name of its own in a folder, whole
// and flushed, waiting for its final name; removed unless it gets one.
class TemporaryCopy {
 public:
  TemporaryCopy(int folder_fd, std::string name) : folder_fd_(folder_fd), name_(std::move(name)) {}
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;
  ~TemporaryCopy() {
    if (!named_) ::unlinkat(folder_fd_, name_.c_str(), 0);
  }

  const std::string& name() const { return name_; }
  void named() { named_ = true; }

 private:
  int folder_fd_;
  std::string name_;
  bool named_ = false;
};

// Fills a fresh temporary file in the folder with the bytes of `source`.
app::Result<std::unique_ptr<TemporaryCopy>> write_temporary_copy(const fs::path& source, int folder_fd) {
  app::FileDescriptor from(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (from.get() < 0) return std::unexpected(app::copy_io_error_from_errno());
  struct stat opened {};
  if (::fstat(from.get(), &opened) != 0) return std::unexpected(app::copy_io_error_from_errno());
  if (!S_ISREG(opened.st_mode)) return std::unexpected(app::copy_io_error(std::make_error_code(std::errc::is_a_directory)));

  // A hidden name nobody else picks, whatever the length of the final one:
  // the user's folder may hold anything.
  std::string name = ".kelvra-copy-" + app::new_uuid_text() + ".partial";
  app::FileDescriptor to(
      ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kKeptFileMode));
  if (to.get() < 0) return std::unexpected(app::copy_io_error_from_errno());
  auto temporary = std::make_unique<TemporaryCopy>(folder_fd, std::move(name));
  if (auto copied = copy_bytes(from.get(), to.get()); !copied) return std::unexpected(std::move(copied.error()));
  if (::fsync(to.get()) != 0 || !to.close()) return std::unexpected(app::copy_io_error_from_errno());
  return temporary;
}

int open_folder(const fs::path& folder) { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// Waits, without holding a thread, for the host's answer to the question.
app::Task<SavePlaceAnswer> ask_where_to_save(WebHostHandle host, SaveFileQuestion question) {
  auto initiate = [host](auto handler, SaveFileQuestion asked) {
    using Handler = decltype(handler);
    auto executor = boost::asio::get_associated_executor(handler);
    auto waiting = std::make_shared<Handler>(std::move(handler));
    auto answered = std::make_shared<std::atomic<bool>>(false);
    host->ask_save_place(std::move(asked), [waiting, answered, executor](SavePlaceAnswer answer) {
      if (answered->exchange(true)) return;
      boost::asio::post(executor, [waiting, answer = std::move(answer)]() mutable { (*waiting)(std::move(answer)); });
    });
  };
  co_return co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>&, void(SavePlaceAnswer)>(
      initiate, boost::asio::use_awaitable, std::move(question));
}

const nlohmann::json kKept = {{"kept", true}};
const nlohmann::json kNotKept = {{"kept", false}};

}  // namespace

std::string numbered_file_name(std::string_view name, unsigned number) {
  const fs::path path{std::string(name)};
  const std::string extension = path.extension().string();
  const std::string stem = std::string(name.substr(0, name.size() - extension.size()));
  return stem + " (" + std::to_string(number) + ")" + extension;
}

app::Result<void> copy_file_over(const fs::path& source, const fs::path& target) {
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string name = target.filename().string();
  const app::FileDescriptor folder_fd(open_folder(folder));
  if (folder_fd.get() < 0) return std::unexpected(app::copy_io_error_from_errno());
  auto temporary = write_temporary_copy(source, folder_fd.get());
  if (!temporary) return std::unexpected(std::move(temporary.error()));
  // The user confirmed the name in the dialog: a file there is replaced,
  // in one step, so the name never holds half a copy.
  if (::renameat(folder_fd.get(), (*temporary)->name().c_str(), folder_fd.get(), name.c_str()) != 0) {
    return std::unexpected(app::copy_io_error_from_errno());
  }
  (*temporary)->named();
  ::fsync(folder_fd.get());
  return {};
}

app::Result<fs::path> copy_file_under_free_name(const fs::path& source, const fs::path& folder, std::string_view name) {
  const app::FileDescriptor folder_fd(open_folder(folder));
  if (folder_fd.get() < 0) return std::unexpected(app::copy_io_error_from_errno());
  auto temporary = write_temporary_copy(source, folder_fd.get());
  if (!temporary) return std::unexpected(std::move(temporary.error()));
  for (unsigned number = 0; number <= kMaxDownloadNameNumber; ++number) {
    const std::string candidate = number == 0 ? std::string(name) : numbered_file_name(name, number);
    // A rename that refuses to replace: whatever appears under the name
    // meanwhile stays, and this copy takes the next number.
    if (::renameat2(folder_fd.get(), (*temporary)->name().c_str(), folder_fd.get(), candidate.c_str(),
                    RENAME_NOREPLACE) == 0) {
      (*temporary)->named();
      ::fsync(folder_fd.get());
      return folder / candidate;
    }
    if (errno != EEXIST) return std::unexpected(app::copy_io_error_from_errno());
  }
  return std::unexpected(copy_error(kNoFreeName));
}

app::Task<app::Result<nlohmann::json>> save_copy_file_as(CopyHandContext context, fs::path source,
                                                         std::string suggested_name) {
  SaveFileQuestion question{.suggested_name = suggested_name,
                            .filter_name = std::string(kCopyFilterName),
                            .filter_extension = std::string(kCopyFilterExtension)};
  const SavePlaceAnswer place = co_await ask_where_to_save(context.host, std::move(question));
  if (!place) co_return std::unexpected(copy_error(place.error()));
  if (place->kind == SavePlaceKind::Declined) co_return kNotKept;

  auto job = [place = *place, source = std::move(source), name = std::move(suggested_name),
              download_folder = context.download_folder]() -> app::Result<nlohmann::json> {
    if (place.kind == SavePlaceKind::ChosenPath) {
      auto copied = copy_file_over(source, place.path);
      if (!copied) return std::unexpected(std::move(copied.error()));
      return kKept;
    }
    auto folder = ensure_download_folder(download_folder);
    // The folder's refusal is the export's; a copy's failures are copy errors.
    if (!folder) return std::unexpected(copy_error(folder.error().message));
    auto saved = copy_file_under_free_name(source, *folder, name);
    if (!saved) return std::unexpected(std::move(saved.error()));
    return kKept;
  };
  auto outcome = co_await app::run_on_blocking_pool(context.run_time->blocking(), std::move(job));
  if (!outcome) co_return std::unexpected(copy_error(kEndedWithoutResult));
  co_return std::move(*outcome);
}

app::Task<IpcReply> copy_hand(CopyHandContext context, nlohmann::json payload) {
  // Unlike the service's commands, a call without `args` is not read as an
  // empty one.
  const auto args = payload.is_object() ? payload.find("args") : payload.end();
  if (!payload.is_object() || args == payload.end()) {
    co_return ipc_reply(std::unexpected(app::invalid_request_error("command copy_hand missing required key args")));
  }
  // An empty path names nothing, so it is refused with the rest.
  auto path = app::read_path_member(*args, "path", app::kNotAMadeCopyMessage);
  if (!path) co_return ipc_reply(std::unexpected(std::move(path.error())));
  auto checked = app::copy_hand_file(*path);
  if (!checked) co_return ipc_reply(std::unexpected(std::move(checked.error())));
  const fs::path file_name = checked->filename();
  std::string suggested = file_name.empty() ? std::string(app::kUnnamedCopyName) : core::utf8_lossy(file_name.native());
  co_return ipc_reply(co_await save_copy_file_as(std::move(context), std::move(*checked), std::move(suggested)));
}

}  // namespace kelvra::desktop

#include "desktop/export.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/file_descriptor.h"
#include "app/service/notebook_service.h"
#include "app/copy/copy_file.h"
#include "app/store/notebook_state.h"
#include "core/text/utf8.h"
#include "desktop/copy_hand.h"
#include "desktop/platform/xdg_folders.h"

namespace kelvra::desktop {

namespace {

constexpr std::size_t kNotebookIdLength = 36;
constexpr std::string_view kExportEnding = ".kelvra";
constexpr std::string_view kUntitledExport = "Kelvra";

constexpr std::string_view kNameInvalid = "The export file name is invalid.";
constexpr std::string_view kNameTaken = "An export with this name already exists. It has been preserved.";
constexpr std::string_view kNotFinished = "The export could not finish writing. No final export was published.";
constexpr std::string_view kUnsynced =
    "The complete export is available, but its directory synchronization could not be confirmed.";

app::AppError export_error(std::string message) {
  return app::new_app_error_with_message("export_error", std::move(message));
}

app::AppError tracking_unavailable() { return app::new_app_error("export_error", "Export tracking is unavailable."); }

bool is_notebook_id_text(const nlohmann::json& value) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return text.size() == kNotebookIdLength && std::ranges::all_of(text, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '-';
         });
}

const nlohmann::json* member(const nlohmann::json& args, const char* key) {
  if (!args.is_object()) return nullptr;
  const auto found = args.find(key);
  return found == args.end() ? nullptr : &*found;
}

bool sync_folder(int folder_fd) { return ::fsync(folder_fd) == 0; }

// Once the temporary file is gone or never made, the folder is flushed so
// that what stays is what the user sees after a crash. An unnamed file has
// no name to remove: it goes when it is closed.
app::AppError failed_publication(int folder_fd, const std::optional<std::string>& temporary_name,
                                 const std::filesystem::path& temporary_path, bool name_taken) {
  std::string message(name_taken ? kNameTaken : kNotFinished);
  if (temporary_name && ::unlinkat(folder_fd, temporary_name->c_str(), 0) != 0 && errno != ENOENT) {
    message += " A temporary file remains at " + temporary_path.string() + ".";
  }
  return export_error(std::move(message));
}

// The archive is written into a file of the folder that has no name until
// it is published: a process killed while writing leaves nothing in the
// student's folder. A file system without unnamed files gets the hidden
// name instead.
struct ArchiveFileOpening {
  int fd = -1;                                // negative when no file could be made
  std::optional<std::string> temporary_name;  // none: unnamed
};

ArchiveFileOpening open_archive_file(int folder_fd, const std::string& temporary_name) {
  const int unnamed = ::openat(folder_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
  if (unnamed >= 0) return ArchiveFileOpening{unnamed, std::nullopt};
  return ArchiveFileOpening{
      ::openat(folder_fd, temporary_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644),
      temporary_name};
}

// Gives the written file the name `candidate`, never replacing a file that
// holds it (EEXIST then).
bool name_archive_file(int folder_fd, int fd, const std::optional<std::string>& temporary_name,
                       const std::string& candidate) {
  if (temporary_name) {
    return ::renameat2(folder_fd, temporary_name->c_str(), folder_fd, candidate.c_str(), RENAME_NOREPLACE) == 0;
  }
  // A link through /proc needs no privilege, where AT_EMPTY_PATH does.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), folder_fd, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

namespace {

// Whether the bytes at `at` of valid UTF-8 begin a character no file name
// should hold, and how many bytes it takes.
std::size_t refused_character_length(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x20 || byte == 0x7F || std::string_view(R"(<>:"/\|?*)").find(text[at]) != std::string_view::npos) {
    return 1;
  }
  // U+202A to U+202E and U+2066 to U+2069 would make the name read in
  // another order than it is written.
  if (byte == 0xE2 && at + 2 < text.size()) {
    const auto second = static_cast<unsigned char>(text[at + 1]);
    const auto third = static_cast<unsigned char>(text[at + 2]);
    if ((second == 0x80 && third >= 0xAA && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9)) {
      return 3;
    }
  }
  return 0;
}

std::string_view without_dots_or_spaces_around(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '.')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '.')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string export_file_name(std::string_view title, std::string_view day) {
  const std::string text = core::utf8_lossy(title);
  std::string spaced;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t refused = refused_character_length(text, at);
    const bool blank = refused > 0 || text[at] == ' ';
    if (blank) {
      if (!spaced.empty() && spaced.back() != ' ') spaced += ' ';
      at += refused > 0 ? refused : 1;
      continue;
    }
    spaced += text[at++];
  }
  std::string_view kept = without_dots_or_spaces_around(spaced);
  if (kept.size() > kExportTitleBytes) {
    std::size_t end = kExportTitleBytes;
    // A cut falls between characters, never inside one.
    while (end > 0 && (static_cast<unsigned char>(kept[end]) & 0xC0) == 0x80) --end;
    kept = without_dots_or_spaces_around(kept.substr(0, end));
  }
  std::string name = kept.empty() ? std::string(kUntitledExport) : std::string(kept);
  const std::string shown_day = app::file_name_day(day);
  if (!shown_day.empty()) name += "-" + shown_day;
  return name + std::string(kExportEnding);
}

bool ExportSettlement::claim_cancel() {
  int open = kOpen;
  return claim_.compare_exchange_strong(open, kCanceled) || open == kCanceled;
}

bool ExportSettlement::claim_publication() {
  int open = kOpen;
  return claim_.compare_exchange_strong(open, kPublishing) || open == kPublishing;
}

app::Result<nlohmann::json> publish_export_archive(const std::filesystem::path& folder, std::string_view final_name,
                                                   app::ExportSnapshot snapshot, ExportSettlement* settlement) {
  const std::filesystem::path name_path(final_name);
  if (final_name.empty() || name_path.filename() != name_path || final_name == "." || final_name == "..") {
    return std::unexpected(export_error(std::string(kNameInvalid)));
  }
  const std::string temporary_name = "." + std::string(final_name) + ".partial";
  const std::filesystem::path final_path = folder / name_path;
  const std::filesystem::path temporary_path = folder / temporary_name;

  app::FileDescriptor folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder_fd.get() < 0) return std::unexpected(export_error(std::string(app::kExportNotCreatedMessage)));
  const ArchiveFileOpening opened = open_archive_file(folder_fd.get(), temporary_name);
  app::FileDescriptor file(opened.fd);
  if (file.get() < 0) return std::unexpected(export_error(std::string(app::kExportNotCreatedMessage)));

  // The writer's own message is not passed on: the page shows one sentence
  // for every way the writing can fail.
  auto written = app::store_write_notebook_archive(std::move(snapshot), file.get());
  bool name_taken = false;
  bool published = false;
  std::filesystem::path published_path = final_path;
  const auto claimed = [&] { return settlement == nullptr || settlement->claim_publication(); };
  if (written && ::fsync(file.get()) == 0 && claimed()) {
    // A naming that refuses to replace: an existing file is never touched,
    // and the export takes the next numbered name instead.
    for (unsigned number = 0; number <= kMaxDownloadNameNumber && !published; ++number) {
      const std::string candidate = number == 0 ? std::string(final_name) : numbered_file_name(final_name, number);
      if (name_archive_file(folder_fd.get(), file.get(), opened.temporary_name, candidate)) {
        published = true;
        published_path = folder / candidate;
      } else if (errno != EEXIST) {
        break;
      } else {
        name_taken = true;
      }
    }
    if (published) name_taken = false;
  }
  file.close();
  if (!published) {
    auto failure = failed_publication(folder_fd.get(), opened.temporary_name, temporary_path, name_taken);
    sync_folder(folder_fd.get());
    return std::unexpected(std::move(failure));
  }

  std::vector<std::string> warnings;
  const bool synced = sync_folder(folder_fd.get());
  if (!synced) warnings.emplace_back(kUnsynced);
  std::string joined;
  for (const auto& warning : warnings) joined += (joined.empty() ? "" : " ") + warning;
  return nlohmann::json{{"durability", synced ? "synced" : "unconfirmed"},
                        {"path", core::utf8_lossy(published_path.string())},
                        {"publication", "complete"},
                        {"warning", warnings.empty() ? nlohmann::json() : nlohmann::json(joined)}};
}

app::Task<app::Result<nlohmann::json>> save_export_notebook(ExportContext context, nlohmann::json args) {
  auto service = slot_service_handle(*context.runtime);
  if (!service) co_return std::unexpected(std::move(service.error()));
  const nlohmann::json* notebook_id = member(args, "notebookId");
  if (notebook_id == nullptr || !is_notebook_id_text(*notebook_id)) {
    co_return std::unexpected(app::invalid_request_error("Choose a notebook to export."));
  }
  const nlohmann::json* export_id = member(args, "exportId");
  if (export_id == nullptr || !export_id->is_string()) {
    co_return std::unexpected(app::invalid_request_error("Supply the export identity."));
  }
  const std::string notebook = notebook_id->get<std::string>();
  const std::string id = export_id->get<std::string>();

  auto cancel = std::make_shared<std::atomic<bool>>(false);
  auto settlement = std::make_shared<ExportSettlement>();
  auto snapshot = app::begin_notebook_export(**service, notebook, cancel, context.state);
  if (!snapshot) co_return std::unexpected(std::move(snapshot.error()));
  auto folder = ensure_download_folder(context.download_folder);
  if (!folder) co_return std::unexpected(std::move(folder.error()));
  // The name is the notebook's title as the archive holds it, and the day
  // the window says it is where the student is.
  auto title = app::store_read_notebook(snapshot->view.connection(), notebook);
  if (!title) co_return std::unexpected(std::move(title.error()));
  const nlohmann::json* day = member(args, "day");
  const std::string final_name =
      export_file_name(title->title, day != nullptr && day->is_string() ? day->get_ref<const std::string&>() : "");

  {
    auto exports = context.state->exports.lock();
    if (!exports) co_return std::unexpected(tracking_unavailable());
    if (!(*exports)->empty()) {
      co_return std::unexpected(app::new_app_error("export_busy", "An export is already being written."));
    }
    (*exports)->emplace(id, ExportEntry{notebook, cancel, settlement});
  }

  auto job = [folder = std::move(*folder), final_name, snapshot = std::move(*snapshot), settlement]() mutable {
    return publish_export_archive(folder, final_name, std::move(snapshot), settlement.get());
  };
  auto outcome = co_await app::run_on_blocking_pool(context.run_time->blocking(), std::move(job));

  if (auto exports = context.state->exports.lock()) (*exports)->erase(id);
  if (!outcome) co_return std::unexpected(export_error("Export publication was interrupted."));
  if (!*outcome && cancel->load()) {
    co_return std::unexpected(app::new_app_error("export_canceled", "Export canceled. No final archive was published."));
  }
  co_return std::move(*outcome);
}

app::Result<nlohmann::json> cancel_export_notebook(ExportState& state, const nlohmann::json& args) {
  auto exports = state.exports.lock();
  if (!exports) return std::unexpected(tracking_unavailable());
  const nlohmann::json* export_id = member(args, "exportId");
  const std::string id = export_id != nullptr && export_id->is_string() ? export_id->get<std::string>() : "";
  const auto found = (*exports)->find(id);
  if (found != (*exports)->end()) {
    const nlohmann::json* notebook_id = member(args, "notebookId");
    if (notebook_id == nullptr || !notebook_id->is_string() ||
        notebook_id->get_ref<const std::string&>() != found->second.notebook_id) {
      return std::unexpected(app::invalid_request_error("This export belongs to another notebook."));
    }
    // An export already publishing is not stopped by raising its flag.
    if (found->second.settlement->claim_cancel()) {
      found->second.cancel->store(true);
      return nlohmann::json{{"canceled", true}};
    }
  }
  return nlohmann::json{{"canceled", false}};
}

}  // namespace kelvra::desktop

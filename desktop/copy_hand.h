#pragma once

// Handing a copy file the program made to the user: the made copy is
// checked, the host asks where to keep it (the window's save dialog, or the
// download folder under the loopback host, as its browser would), and the
// file is copied there on the blocking pool. The source is never moved or
// removed, and the place gets the copy whole or not at all: the bytes go to
// a temporary name beside it, flushed, and only then take the final name.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/run_time/run_time.h"
#include "desktop/platform/web_host.h"

namespace kelvra::desktop {

inline constexpr std::string_view kCopyHandCommand = "copy_hand";
// The one kind of file the save dialog offers.
inline constexpr std::string_view kCopyFilterName = "Kelvra copy";
inline constexpr std::string_view kCopyFilterExtension = "kelvra";
// Names tried in a download folder before the save gives up: the name
// itself, then "name (1)" up to this number, as browsers do.
inline constexpr unsigned kMaxDownloadNameNumber = 100;

// What handing a copy needs of the shell.
struct CopyHandContext {
  WebHostHandle host;
  app::ServiceRunTime* run_time = nullptr;
  // Where the user's download folder is; made when missing at the moment of
  // a save into it.
  std::optional<std::filesystem::path> download_folder;
};

// "name (n).ext": the number goes before the last extension.
std::string numbered_file_name(std::string_view name, unsigned number);

// Copies `source` to `target`, replacing a file there. Blocking.
app::Result<void> copy_file_over(const std::filesystem::path& source, const std::filesystem::path& target);

// Copies `source` into `folder` under `name`, or the first numbered form of
// it that no entry has; never replaces anything. Answers the path. Blocking.
app::Result<std::filesystem::path> copy_file_under_free_name(const std::filesystem::path& source,
                                                             const std::filesystem::path& folder,
                                                             std::string_view name);

// Asks the host where to save the copy at `source` under `suggested_name`
// and copies it there: {"kept": true}, or {"kept": false} when the user
// declined. Failures are "copy_error".
app::Task<app::Result<nlohmann::json>> save_copy_file_as(CopyHandContext context, std::filesystem::path source,
                                                         std::string suggested_name);

// `copy_hand` {path}: `payload` is the call's whole payload, whose `args`
// must be there (null is an object without `path`).
app::Task<IpcReply> copy_hand(CopyHandContext context, nlohmann::json payload);

}  // namespace kelvra::desktop

#pragma once

// Where the application keeps its files on a Linux desktop, following the
// XDG base directory rules: roaming data under $XDG_DATA_HOME, staging and
// caches under $XDG_CACHE_HOME, each with the application identifier as the
// last component; and the user's Downloads folder, XDG_DOWNLOAD_DIR as
// xdg-user-dirs records it in $XDG_CONFIG_HOME/user-dirs.dirs (or
// ~/.config/user-dirs.dirs), else ~/Downloads.

#include <filesystem>
#include <optional>
#include <string_view>

#include "app/errors.h"
#include "desktop/notebook_runtime.h"

namespace kelvra::desktop {

// $XDG_DATA_HOME/<identifier>, or ~/.local/share/<identifier>; none when
// neither an absolute XDG_DATA_HOME nor an absolute HOME is set.
std::optional<std::filesystem::path> application_data_folder(std::string_view identifier,
                                                             const EnvironmentLookup& environment);

// $XDG_CACHE_HOME/<identifier>, or ~/.cache/<identifier>, under the same rules.
std::optional<std::filesystem::path> local_data_folder(std::string_view identifier,
                                                       const EnvironmentLookup& environment);

// The folder's path, read from the settings file when it names one; none
// without an absolute HOME (the settings' "$HOME/..." and the fallback both
// need it) unless the file names an absolute folder. Nothing is created.
std::optional<std::filesystem::path> download_folder_location(const EnvironmentLookup& environment);

// The value of XDG_DOWNLOAD_DIR in the text of a user-dirs.dirs file, with a
// leading "$HOME" replaced by `home`; none when the line is missing, not
// quoted, relative, or needs a HOME that is not there.
std::optional<std::filesystem::path> read_download_dir_setting(std::string_view settings,
                                                               const std::optional<std::filesystem::path>& home);

// The folder made when missing (one level, as a file manager would); the
// export's "Your Downloads folder is unavailable." when there is none or it
// cannot be made or is not a folder.
app::Result<std::filesystem::path> ensure_download_folder(const std::optional<std::filesystem::path>& location);

}  // namespace kelvra::desktop

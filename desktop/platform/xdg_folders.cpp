/*
 * Turns environment variables into per-user folder paths, reading them only through the lookup
 * passed in. The two data folders share one helper that tries an XDG variable and then HOME. The
 * download folder takes two steps: download_folder_location picks a path without creating
 * anything, and ensure_download_folder takes that result and makes the directory if needed. A
 * missing folder travels as an empty optional until that last step turns it into an error.
 */
#include "desktop/platform/xdg_folders.h"

#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>

namespace kelvra::desktop {

namespace {

// The '=' is part of the key, so a longer variable name that starts the same does not match.
constexpr std::string_view kDownloadDirKey = "XDG_DOWNLOAD_DIR=";
constexpr std::string_view kHomePrefix = "$HOME";
// The settings file is a few lines; anything larger is not one.
constexpr std::size_t kSettingsMaxBytes = 64 * 1024;

// A relative value is ignored, as the base directory rules require: it
// would name a folder that moves with the working directory.
std::optional<std::filesystem::path> absolute_variable(const EnvironmentLookup& environment, std::string_view name) {
  auto value = environment(name);
  // The empty test must come before front(), which is undefined on an empty string.
  if (!value || value->empty() || value->front() != '/') return std::nullopt;
  return std::filesystem::path(*value);
}

std::optional<std::filesystem::path> xdg_folder(std::string_view variable, std::string_view home_fallback,
                                                std::string_view identifier, const EnvironmentLookup& environment) {
  auto base = absolute_variable(environment, variable);
  if (!base) {
    auto home = absolute_variable(environment, "HOME");
    if (!home) return std::nullopt;
    base = *home / home_fallback;
  }
  return *base / std::string(identifier);
}

std::optional<std::string> read_small_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  // One byte beyond the limit is requested so that an oversized file shows itself: 65536 bytes are
  // accepted, 65537 are refused rather than cut short.
  std::string text(kSettingsMaxBytes + 1, '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));
  if (text.size() > kSettingsMaxBytes) return std::nullopt;
  return text;
}

}  // namespace

std::optional<std::filesystem::path> application_data_folder(std::string_view identifier,
                                                             const EnvironmentLookup& environment) {
  return xdg_folder("XDG_DATA_HOME", ".local/share", identifier, environment);
}

std::optional<std::filesystem::path> local_data_folder(std::string_view identifier,
                                                       const EnvironmentLookup& environment) {
  return xdg_folder("XDG_CACHE_HOME", ".cache", identifier, environment);
}

std::optional<std::filesystem::path> read_download_dir_setting(std::string_view settings,
                                                               const std::optional<std::filesystem::path>& home) {
  std::optional<std::filesystem::path> found;
  std::istringstream lines{std::string(settings)};
  for (std::string line; std::getline(lines, line);) {
    const auto start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, kDownloadDirKey.size(), kDownloadDirKey) != 0) continue;
    std::string_view value = std::string_view(line).substr(start + kDownloadDirKey.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
      value.remove_suffix(1);
    }
    // The last assignment wins, as when a shell reads the file, so even a malformed later line
    // cancels an earlier good one.
    found.reset();
    // The size test stops a lone quote from counting as both the opening and the closing one.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
    value = value.substr(1, value.size() - 2);
    // "$HOME" must end the value or be followed by '/'; "$HOMES/x" fails both branches and yields
    // none.
    if (value.starts_with(kHomePrefix) && (value.size() == kHomePrefix.size() || value[kHomePrefix.size()] == '/')) {
      if (!home) continue;
      const std::string_view rest = value.substr(kHomePrefix.size());
      // The slash is dropped because joining an absolute path would discard home: with /home/ada,
      // "$HOME/Files" gives /home/ada/Files.
      found = rest.empty() ? *home : *home / std::filesystem::path(rest.substr(1));
    } else if (value.starts_with('/')) {
      found = std::filesystem::path(value);
    }
  }
  return found;
}

std::optional<std::filesystem::path> download_folder_location(const EnvironmentLookup& environment) {
  const auto home = absolute_variable(environment, "HOME");
  auto config = absolute_variable(environment, "XDG_CONFIG_HOME");
  if (!config && home) config = *home / ".config";
  if (config) {
    if (const auto settings = read_small_file(*config / "user-dirs.dirs")) {
      // An unusable setting falls through to the default below.
      if (auto named = read_download_dir_setting(*settings, home)) return named;
    }
  }
  if (!home) return std::nullopt;
  return *home / "Downloads";
}

app::Result<std::filesystem::path> ensure_download_folder(const std::optional<std::filesystem::path>& location) {
  const auto unavailable = [] {
    return std::unexpected(app::new_app_error("export_error", "Your Downloads folder is unavailable."));
  };
  if (!location) return unavailable();
  if (::mkdir(location->c_str(), 0755) != 0 && errno != EEXIST) return unavailable();
  struct stat info{};
  // EEXIST also covers a plain file, so the type is checked here; stat follows links, so a link to
  // a directory passes.
  if (::stat(location->c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return unavailable();
  return *location;
}

}  // namespace kelvra::desktop

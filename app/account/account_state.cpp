#include "app/account/account_state.h"

#include <array>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

namespace kelvra::app {

namespace {

namespace fs = std::filesystem;

struct EarlierName {
  std::string_view name;
  std::string_view earlier;
};

// Account files that were once known by another name.
constexpr std::array<EarlierName, 1> kEarlierNames = {{{kCarryQuestionFile, "levar-perguntar"}}};

bool file_exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

AccountState open_account_state(const fs::path& data_folder, AccountFiles files) {
  return AccountState(data_folder, files);
}

nlohmann::json account_state_value(const AccountState& account) {
  return nlohmann::json{{"account", account.name()}, {"shown", ""}};
}

AccountSnapshot account_snapshot_state(const AccountState&) { return {}; }

std::optional<fs::path> current_account_folder(const AccountState& account) { return account.folder(); }

fs::path resolve_app_file(const fs::path& folder, std::string_view name) {
  fs::path path = folder / name;
  for (const EarlierName& known : kEarlierNames) {
    if (known.name != name || file_exists(path)) continue;
    std::error_code ignored;
    if (file_exists(folder / known.earlier)) fs::rename(folder / known.earlier, path, ignored);
  }
  return path;
}

bool has_carried_mark(const AccountState& account) {
  if (account.kind() != AccountKind::Device || account.files() == AccountFiles::None) return false;
  const auto folder = current_account_folder(account);
  return folder && file_exists(resolve_app_file(*folder, kCarriedMarkFile));
}

bool is_carry_pending(const AccountState&) { return false; }

bool has_carry_question(const std::optional<fs::path>& folder) {
  return folder && file_exists(resolve_app_file(*folder, kCarryQuestionFile));
}

Result<CopyPlace> copy_account_context(const AccountState& account, const fs::path& base_folder) {
  if (account.kind() == AccountKind::Named) {
    const std::string& name = account.name();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
      return std::unexpected(new_app_error("storage_unwritable", "There is no room for the copy."));
    }
    fs::path folder = base_folder / kNamedCopyPlacesFolder / account.name();
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return std::unexpected(new_app_error("storage_unwritable", "There is no room for the copy."));
    return CopyPlace{.account = account.name(), .shown = {}, .folder = std::move(folder)};
  }
  const nlohmann::json value = account_state_value(account);
  const auto folder = current_account_folder(account);
  if (!folder) return std::unexpected(new_app_error("signed_out", "No account is open on this device."));
  const auto text_of = [&value](const char* key) {
    const auto found = value.find(key);
    return found != value.end() && found->is_string() ? found->get<std::string>() : std::string();
  };
  return CopyPlace{.account = text_of("account"), .shown = text_of("shown"), .folder = *folder};
}

void run_carry_up(const AccountState&) {}

void follow_service_events(const AccountState&, const EventSink&) {}

void purge_kept_store(const fs::path&) {}

bool is_device_command(std::string_view name) {
  constexpr std::string_view kAccountPrefix = "account_";
  if (name.size() >= kAccountPrefix.size() && name.starts_with(kAccountPrefix)) return true;
  constexpr std::array<std::string_view, 5> kDeviceCommands = {"book_work", "copy_make", "copy_hand",
                                                               "copy_opened", "voice_clip"};
  for (const auto command : kDeviceCommands) {
    if (name == command) return true;
  }
  return false;
}

}  // namespace kelvra::app

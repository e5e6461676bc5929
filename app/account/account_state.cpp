#include "app/account/account_state.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

#include "app/account/account_files.h"
#include "app/account/contact.h"
#include "app/account/device_key.h"
#include "app/account/known_accounts.h"
#include "app/file_descriptor.h"
#include "app/store/notebook_store.h"
#include "core/json/codec_value.h"

namespace kelvra::app {

namespace {

namespace fs = std::filesystem;

struct EarlierName {
  std::string_view name;
  std::string_view earlier;
};

// Account files that were once known by another name.
constexpr std::array<EarlierName, 1> kEarlierNames = {{{kCarryQuestionFile, "levar-perguntar"}}};

constexpr std::string_view kWriteAheadSuffix = "-wal";
constexpr std::string_view kSharedMemorySuffix = "-shm";

AppError account_unavailable_error() { return new_app_error(kAccountUnavailableCode, "The account is unavailable."); }

AppError account_error_of(int error) { return account_file_failure("account folder", error); }

fs::path with_suffix(fs::path path, std::string_view suffix) {
  path += suffix;
  return path;
}

Result<void> write_kept_file(const fs::path& folder, const Kept& kept) {
  return write_file_atomically(folder / kAccountFile, wire_write_kept_json(kept));
}

// The kept state of the current folder after `change`, written to its
// account.json and then taken into the state. Only with a service is there
// an account.json to keep.
template <typename Change>
Result<void> change_kept_state(AccountState& account, Change change) {
  std::optional<fs::path> folder;
  Kept kept;
  {
    auto guard = account.inner().lock();
    if (!guard) return std::unexpected(account_unavailable_error());
    folder = (*guard)->folder;
    kept = (*guard)->kept;
  }
  change(kept);
  if (account.service_origin() && folder) {
    if (auto written = write_kept_file(*folder, kept); !written) return written;
  }
  auto guard = account.inner().lock();
  if (!guard) return std::unexpected(account_unavailable_error());
  if ((*guard)->folder == folder) (*guard)->kept = std::move(kept);
  return {};
}

// Readies the device store in the data folder to move: its folder's lock
// is taken, to be held until the file has moved so that no other program
// opens it half-way, and the store is opened and closed so that nothing of
// it is left in a write-ahead log.
Result<NotebookLock> quiet_device_store(const fs::path& data) {
  const fs::path store = data / kNotebookDatabaseFileName;
  auto lock = open_notebook_lock(data);
  if (!lock) return std::unexpected(std::move(lock.error()));
  if (!store_fold_write_ahead_log(store.string())) return std::unexpected(account_unavailable_error());
  if (file_exists(with_suffix(store, kWriteAheadSuffix))) return std::unexpected(account_unavailable_error());
  return lock;
}

// Moves the quiet device store into the account's folder. The marks come
// first, so a store that has moved always finds them: a crash in between
// leaves marks beside no store, and entering again writes them anew and
// moves the store.
Result<void> hand_over_device_store(const fs::path& data, const fs::path& folder) {
  const fs::path store = data / kNotebookDatabaseFileName;
  for (const std::string_view mark : {kMovedMarkFile, kCarryQuestionFile}) {
    if (auto written = write_file_atomically(folder / mark, ""); !written) return written;
  }
  if (const int failed = move_without_replacing(store, folder / kNotebookDatabaseFileName); failed != 0) {
    return std::unexpected(account_error_of(failed));
  }
  sync_folder(folder);
  sync_folder(data);
  ::unlink(with_suffix(store, kSharedMemorySuffix).c_str());
  return {};
}

}  // namespace

AppError signed_out_error() { return new_app_error("signed_out", "Enter your account to open your pages."); }

AccountState open_account_state(const fs::path& data_folder, AccountFiles files) {
  return AccountState(data_folder, files);
}

AccountState open_account_state(const fs::path& data_folder, std::optional<std::string> service_origin,
                                AccountFiles files) {
  if (!service_origin) return AccountState(data_folder, files);
  AccountState state = AccountState::with_service(data_folder, std::move(*service_origin), files);
  AccountInner inner;
  Known known = load_known_accounts(data_folder);
  if (known.current) {
    if (auto folder = known_account_folder(data_folder, *known.current)) {
      inner.folder = std::move(*folder);
      inner.id = *known.current;
      inner.carry = true;
      inner.kept = account_read_kept_file(*inner.folder / kAccountFile).value_or(Kept{});
      for (const KnownAccount& row : known.accounts) {
        if (row.id == *known.current) inner.shown = row.shown;
      }
    }
  }
  **state.inner().lock() = std::move(inner);
  return state;
}

const std::optional<std::string>& account_service_origin(const AccountState& account) {
  return account.service_origin();
}

nlohmann::json account_state_value(const AccountState& account) {
  if (account.kind() == AccountKind::Named || !account.service_origin()) {
    return nlohmann::json{{"account", account.name()}, {"shown", ""}};
  }
  auto guard = account.inner().lock();
  if (!guard) return nlohmann::json{{"account", ""}, {"shown", ""}};
  return nlohmann::json{{"account", (*guard)->id.value_or("")}, {"shown", (*guard)->shown}};
}

AccountSnapshot account_snapshot_state(const AccountState& account) {
  auto guard = account.inner().lock();
  if (!guard) return {};
  const AccountInner& inner = **guard;
  return AccountSnapshot{.session_token = inner.kept.session,
                         .contact = inner.kept.contact,
                         .locale = inner.kept.locale,
                         .account = inner.id,
                         .folder = inner.folder};
}

std::optional<fs::path> current_account_folder(const AccountState& account) {
  auto guard = account.inner().lock();
  if (!guard) return std::nullopt;
  return (*guard)->folder;
}

std::optional<std::string> current_account_id(const AccountState& account) {
  if (!account.service_origin()) return std::nullopt;
  auto guard = account.inner().lock();
  if (!guard) return std::nullopt;
  return (*guard)->id;
}

nlohmann::json account_status_answer(const AccountState& account) {
  if (!account.service_origin()) return nlohmann::json{{"service", false}};
  const AccountSnapshot snapshot = account_snapshot_state(account);
  if (!snapshot.session_token) return nlohmann::json{{"service", true}, {"signedIn", false}};
  const auto or_null = [](const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
  };
  return nlohmann::json{{"service", true},
                        {"signedIn", true},
                        {"account", or_null(snapshot.account)},
                        {"contact", or_null(snapshot.contact)},
                        {"shown", snapshot.contact ? or_null(shown_contact(*snapshot.contact)) : nullptr},
                        {"locale", or_null(snapshot.locale)}};
}

fs::path device_key_path(const AccountState& account, std::string_view contact) {
  const fs::path& data = account.folder();
  const Known known = load_known_accounts(data);
  if (const KnownAccount* row = find_known_account_by_digest(known.accounts, known_contact_digest(contact))) {
    if (const auto folder = known_account_folder(data, row->id); folder && file_exists(*folder / kDeviceKeyFile)) {
      return *folder / kDeviceKeyFile;
    }
  }
  return data / kDeviceKeyFile;
}

Result<void> enter_account(AccountState& account, const AccountEntry& entry) {
  // The listening of the account left behind ends, whatever follows.
  (void)account.listen_streams().remove_all();
  const fs::path& data = account.folder();
  const auto folder = known_account_folder(data, entry.id);
  if (!folder) return std::unexpected(new_app_error(kAccountUnavailableCode, "The account's name is not one."));
  // A device that works on its own has no accounts to enter.
  if (!account.service_origin()) return std::unexpected(account_unavailable_error());
  if (auto made = make_account_folder(*folder); !made) return made;

  const bool first_store =
      file_exists(data / kNotebookDatabaseFileName) && !file_exists(*folder / kNotebookDatabaseFileName);
  NotebookLock device_store_lock;
  if (first_store) {
    auto lock = quiet_device_store(data);
    if (!lock) return std::unexpected(std::move(lock.error()));
    device_store_lock = std::move(*lock);
  }
  // One key per account: the key the sign-in used goes with the account
  // when its folder has none yet.
  const fs::path key = *folder / kDeviceKeyFile;
  if (!file_exists(key) && entry.key_path != key && file_exists(entry.key_path)) {
    if (const int failed = move_without_replacing(entry.key_path, key); failed != 0 && failed != EEXIST) {
      return std::unexpected(account_error_of(failed));
    }
    sync_folder(*folder);
  }
  if (first_store) {
    if (auto moved = hand_over_device_store(data, *folder); !moved) return moved;
    device_store_lock.release();
  }

  Kept kept;
  kept.session = entry.session;
  kept.contact = entry.contact;
  kept.locale = entry.locale;
  if (auto written = write_kept_file(*folder, kept); !written) return written;

  std::string shown;
  auto saved = change_known_accounts(data, [&entry, &shown](Known& known) {
    KnownAccount* row = nullptr;
    for (KnownAccount& candidate : known.accounts) {
      if (candidate.id == entry.id) row = &candidate;
    }
    if (row == nullptr) {
      row = &known.accounts.emplace_back();
      row->id = entry.id;
    }
    set_contact_shown_and_digest(entry.contact, *row);
    row->used = unix_time_now();
    known.current = entry.id;
    shown = row->shown;
    return true;
  });
  if (!saved) return saved;

  auto guard = account.inner().lock();
  if (!guard) return std::unexpected(account_unavailable_error());
  AccountInner& inner = **guard;
  inner = AccountInner{};
  inner.folder = *folder;
  inner.id = entry.id;
  inner.carry = true;
  inner.shown = std::move(shown);
  inner.kept = std::move(kept);
  return {};
}

Result<void> account_forget_session(AccountState& account) {
  // The session's listening ends with it, even when a file below cannot be
  // written.
  (void)account.listen_streams().remove_all();
  if (auto dropped = change_kept_state(account, [](Kept& kept) { kept.session.reset(); }); !dropped) return dropped;
  // Without a service there is no current account to leave.
  if (!account.service_origin()) return {};
  auto left = change_known_accounts(account.folder(), [](Known& known) {
    if (!known.current) return false;
    known.current.reset();
    return true;
  });
  if (!left) return left;
  auto guard = account.inner().lock();
  if (!guard) return std::unexpected(account_unavailable_error());
  **guard = AccountInner{};
  return {};
}

Result<void> account_set_locale(AccountState& account, std::string locale) {
  return change_kept_state(account, [&locale](Kept& kept) { kept.locale = std::move(locale); });
}

Result<void> account_set_contact(AccountState& account, std::string contact) {
  return change_kept_state(account, [&contact](Kept& kept) { kept.contact = std::move(contact); });
}

void account_keep_view_locale(AccountState& account, const nlohmann::json& account_reply) {
  if (!account_reply.is_object()) return;
  const auto locale = account_reply.find("locale");
  if (locale == account_reply.end() || !locale->is_string()) return;
  (void)account_set_locale(account, locale->get<std::string>());
}

void known_account_set_contact(AccountState& account, std::string_view contact) {
  const auto id = current_account_id(account);
  if (!id) return;
  std::optional<std::string> shown;
  const auto saved = change_known_accounts(account.folder(), [&](Known& known) {
    for (KnownAccount& row : known.accounts) {
      if (row.id != *id) continue;
      set_contact_shown_and_digest(std::string(contact), row);
      shown = row.shown;
      return true;
    }
    return false;
  });
  if (!saved || !shown) return;
  auto guard = account.inner().lock();
  if (guard && (*guard)->id == id) (*guard)->shown = std::move(*shown);
}

Result<void> record_account_marking_count(AccountState& account, std::uint64_t count) {
  if (account.inner().is_broken()) return std::unexpected(account_unavailable_error());
  const auto id = current_account_id(account);
  if (!id) return {};
  return change_known_accounts(account.folder(), [&id, count](Known& known) {
    for (KnownAccount& row : known.accounts) {
      if (row.id != *id) continue;
      if (row.pages == count) return false;
      row.pages = count;
      return true;
    }
    return false;
  });
}

Result<nlohmann::json> forget_known_account(AccountState& account, std::string_view id) {
  const auto refused = [](std::string_view why) { return nlohmann::json{{"ok", false}, {"refused", why}}; };
  if (!account.service_origin()) return refused("open");
  if (account.inner().is_broken()) return std::unexpected(account_unavailable_error());
  if (const auto current = current_account_id(account); current && *current == id) return refused("open");
  const fs::path& data = account.folder();
  const auto folder = known_account_folder(data, id);
  if (!folder) return refused("account");

  std::error_code error;
  const fs::file_status status = fs::symlink_status(*folder, error);
  if (fs::is_symlink(status)) {
    // A link planted in place of a folder goes as a link; what it points
    // to is not ours to remove.
    if (::unlink(folder->c_str()) != 0) return std::unexpected(account_error_of(errno));
  } else if (fs::exists(status)) {
    fs::remove_all(*folder, error);
    if (error) return std::unexpected(account_error_of(error.value()));
  }

  auto saved = change_known_accounts(data, [id](Known& known) {
    return std::erase_if(known.accounts, [id](const KnownAccount& row) { return row.id == id; }) != 0;
  });
  if (!saved) return std::unexpected(std::move(saved.error()));
  nlohmann::json answer = core::write_json_value(account_list_answer(data));
  answer["status"] = account_status_answer(account);
  return answer;
}

nlohmann::json account_local_answer(const AccountState& account) {
  const AccountSnapshot snapshot = account_snapshot_state(account);
  if (!snapshot.folder || !snapshot.account || !account.service_origin()) {
    return nlohmann::json{{"fresh", false}, {"moved", false}, {"none", true}, {"values", nlohmann::json::object()}};
  }
  nlohmann::json answer = load_local_values(*snapshot.folder);
  answer["account"] = *snapshot.account;
  return answer;
}

Result<void> record_readings(const AccountState& account, std::span<const std::int64_t> numbers,
                             std::string_view place) {
  if (numbers.empty() || place.empty() || !account.service_origin()) return {};
  const auto folder = current_account_folder(account);
  if (!folder) return {};
  return add_readings(*folder, pair_keys_with_text(numbers, place));
}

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
  std::optional<fs::path> folder;
  {
    auto guard = account.inner().lock();
    if (!guard) return false;
    const AccountInner& inner = **guard;
    if (!account.service_origin() || !inner.kept.session || !inner.carry) return false;
    folder = inner.folder;
  }
  return folder && file_exists(resolve_app_file(*folder, kCarriedMarkFile));
}

bool is_carry_pending(const AccountState& account) {
  if (account.kind() != AccountKind::Device || account.files() == AccountFiles::None) return false;
  if (!account.service_origin()) return false;
  std::optional<fs::path> folder;
  {
    auto guard = account.inner().lock();
    if (!guard) return false;
    const AccountInner& inner = **guard;
    if (!inner.carry || !inner.kept.session) return false;
    folder = inner.folder;
  }
  return folder && !file_exists(resolve_app_file(*folder, kCarriedMarkFile));
}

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

bool is_device_command(std::string_view name) {
  constexpr std::string_view kAccountPrefix = "account_";
  if (name.size() >= kAccountPrefix.size() && name.starts_with(kAccountPrefix)) return true;
  constexpr std::array<std::string_view, 6> kDeviceCommands = {"book_work", "run_tool",    "copy_make",
                                                               "copy_hand", "copy_opened", "voice_clip"};
  for (const auto command : kDeviceCommands) {
    if (name == command) return true;
  }
  return false;
}

}  // namespace kelvra::app

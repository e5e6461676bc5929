#pragma once

// The account side of the notebook service. Without a product service the
// device's state is the application data folder itself, with no account id
// and no session, and nothing waits for a carry-up. With one, each account
// that entered here has a folder of its own under "accounts" (see
// known_accounts.h) and the current one's folder is the store's; with no
// current account there is no folder and the sign-in is shown. A named
// state belongs to a store of its own, known by its name.
//
// The kept state (the current folder, its id and the account.json record)
// is shared by every copy of an AccountState behind one lock, which is held
// only to read or change it: files are read and written outside it.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/account/listen_streams.h"
#include "app/json/account_json.h"
#include "app/run_time/breakable_mutex.h"
#include "app/run_time/event_sink.h"

namespace kelvra::app {

enum class AccountKind { Device, Named };

// Whether the state looks at the account files of its folder (the carry-up
// mark and question). A state over a folder that holds a store alone (the
// account service's stores a test relay keeps) has no account files, and
// checking them on every command would only cost the file system a lookup.
enum class AccountFiles { Read, None };

// What the lock of an AccountState guards.
struct AccountInner {
  std::optional<std::filesystem::path> folder;
  std::optional<std::string> id;  // with a service: the current account's id
  std::string shown;              // its row's shown form in known.json
  Kept kept;
  // Set while the folder is a signed-in account's: its store is to go up to
  // the account, and once it has (the carried mark) the account's service
  // answers its notebook commands.
  bool carry = false;
};

class AccountState {
 public:
  // The device's state over its data folder.
  explicit AccountState(std::filesystem::path folder, AccountFiles files = AccountFiles::Read)
      : folder_(std::move(folder)),
        files_(files),
        inner_(std::make_shared<BreakableMutex<AccountInner>>()),
        listen_(std::make_shared<ListenStreams>()) {
    inner_->lock().value()->folder = folder_;
  }
  // A state with a name of its own over the store in `folder`.
  static AccountState named(std::string name, std::filesystem::path folder) {
    AccountState state(std::move(folder));
    state.kind_ = AccountKind::Named;
    state.name_ = std::move(name);
    return state;
  }

  AccountKind kind() const { return kind_; }
  AccountFiles files() const { return files_; }
  // The data folder (a named state's own folder).
  const std::filesystem::path& folder() const { return folder_; }
  // Empty for the device's state.
  const std::string& name() const { return name_; }
  // The device's state with the product service at `origin`; its current
  // account is set by whoever opens it.
  static AccountState with_service(std::filesystem::path data, std::string origin, AccountFiles files) {
    AccountState state(std::move(data), files);
    state.origin_ = std::move(origin);
    return state;
  }
  // The product service's origin; none on a device that works on its own.
  const std::optional<std::string>& service_origin() const { return origin_; }
  BreakableMutex<AccountInner>& inner() const { return *inner_; }
  // The open account's listening streams, emptied whenever the account is
  // left.
  ListenStreams& listen_streams() const { return *listen_; }
  std::shared_ptr<ListenStreams> listen_streams_handle() const { return listen_; }

 private:
  AccountKind kind_ = AccountKind::Device;
  std::filesystem::path folder_;
  AccountFiles files_ = AccountFiles::Read;
  std::string name_;
  std::optional<std::string> origin_;
  std::shared_ptr<BreakableMutex<AccountInner>> inner_;
  std::shared_ptr<ListenStreams> listen_;
};

// A copy of the kept state: all absent when no account is open or the lock
// is broken. `account` is the current account's id.
struct AccountSnapshot {
  std::optional<std::string> session_token, contact, locale, account;
  std::optional<std::filesystem::path> folder;
};

// Where an account's copy records live and whose copies are accepted.
struct CopyPlace {
  std::string account;
  std::string shown;
  std::filesystem::path folder;
  bool operator==(const CopyPlace&) const = default;
};

inline constexpr std::string_view kCarriedMarkFile = "carried.json";
inline constexpr std::string_view kCarryQuestionFile = "carry-ask";
// The folder, under the copies' base folder, of named states' copy records.
inline constexpr std::string_view kNamedCopyPlacesFolder = "kelvra-contas";

// The account state over the application data folder; with
// AccountFiles::None, over a folder whose account files are never looked at.
AccountState open_account_state(const std::filesystem::path& data_folder, AccountFiles files = AccountFiles::Read);
// With a service origin, the current account is known.json's current when
// it is an account id (its kept state read from its account.json), else
// there is none; without one, as above.
AccountState open_account_state(const std::filesystem::path& data_folder, std::optional<std::string> service_origin,
                                AccountFiles files = AccountFiles::Read);
const std::optional<std::string>& account_service_origin(const AccountState& account);

// The state as a JSON object: "account" (the account's id) and "shown" (its
// shown name), both empty texts on the device; a named state's "account" is
// its name.
nlohmann::json account_state_value(const AccountState& account);

// What every command that needs an open account answers without one.
AppError signed_out_error();

// A copy of the kept state, taken under the lock.
AccountSnapshot account_snapshot_state(const AccountState& account);

// The folder whose store the service opens, or none (also when the lock is
// broken).
std::optional<std::filesystem::path> current_account_folder(const AccountState& account);
// The current account's id: only with a service, for a folder in
// "accounts".
std::optional<std::string> current_account_id(const AccountState& account);

// {"service": false} without a service; {"service": true, "signedIn": false}
// without a session; else also "account", "contact", "shown" (the masked
// normal form of the contact) and "locale", each null when absent.
nlohmann::json account_status_answer(const AccountState& account);

// The device key a sign-in with `contact` uses: the one in the folder of the
// known account with that contact's digest when it holds one, else the data
// folder's, which moves into the account's folder when it first enters.
std::filesystem::path device_key_path(const AccountState& account, std::string_view contact);

// What a sign-in brings: the account's id, the session, the contact it was
// entered with, its locale and the device key file the sign-in used.
struct AccountEntry {
  std::string id, session, contact;
  std::optional<std::string> locale;
  std::filesystem::path key_path;
};

// Makes the entered account the current one: its folder (mode 700), its
// device key, at the first sign-in over a device store that store with the
// "moved" and "carry-ask" marks, its account.json, and known.json with
// `current` written last, then the kept state. The store must be closed by
// the caller first. A crash at any point leaves the store whole in one
// folder, and entering again finishes the work. Errors: "account_unavailable"
// "The account's name is not one." for an id that is no folder name (nothing
// touched), "already_running" when the device store is held elsewhere,
// "account_unavailable" "The account is unavailable." when it still has a
// write-ahead log, and the system's text of a failed file step.
Result<void> enter_account(AccountState& account, const AccountEntry& entry);

// Signs the device out here: the session is dropped and account.json
// rewritten; with a service, known.json's current becomes null and there is
// no folder. "account_unavailable" "The account is unavailable." for a
// broken lock, or the system's text of a failed write.
Result<void> account_forget_session(AccountState& account);
// Keep a new locale or contact and rewrite account.json; errors as above.
Result<void> account_set_locale(AccountState& account, std::string locale);
Result<void> account_set_contact(AccountState& account, std::string contact);
// Keeps the "locale" text of an account reply; failures are dropped.
void account_keep_view_locale(AccountState& account, const nlohmann::json& account_reply);
// The current row's shown form and digest follow a new contact (so that the
// next sign-in with it finds the account's key); failures are dropped.
void known_account_set_contact(AccountState& account, std::string_view contact);
// Sets the current row's page count; nothing without a current account.
Result<void> record_account_marking_count(AccountState& account, std::uint64_t count);
// Removes an account from the device: {"ok": false, "refused": "open"}
// without a service or for the current account, {"ok": false, "refused":
// "account"} for an id that is no folder name; else its folder goes whole
// (a link as a link, never followed), then its row, and the answer is
// account_list_answer with "status" added. The caller closes the store
// first.
Result<nlohmann::json> forget_known_account(AccountState& account, std::string_view id);

// {"account", "fresh", "moved", "values"} of the current account's
// local.json, or {"fresh": false, "moved": false, "none": true, "values": {}}
// without a current account.
nlohmann::json account_local_answer(const AccountState& account);

// Records that the page readings `numbers` belong to `place`; nothing
// without numbers, a place, a folder or a service.
Result<void> record_readings(const AccountState& account, std::span<const std::int64_t> numbers,
                             std::string_view place);

// The path of an account file in `folder`. A file that was known by an
// earlier name and is missing under its own is first moved into place
// (failures ignored).
std::filesystem::path resolve_app_file(const std::filesystem::path& folder, std::string_view name);

// Whether the device's folder holds the mark of a store carried up from this
// device ("carried.json"): only with a service, a session, a folder and the
// state's carry flag; never for a named state.
bool has_carried_mark(const AccountState& account);

// Whether an open account still waits for this device's store: a service,
// a session, a folder, the carry flag, and no "carried.json" in the folder.
bool is_carry_pending(const AccountState& account);

// Whether the question about carrying this device's pages up is still to be
// answered in the folder (the file "carry-ask" exists there).
bool has_carry_question(const std::optional<std::filesystem::path>& folder);

// Whose store a copy works on and the folder of its records. The device's
// state answers its own texts and folder; a named state the folder
// "kelvra-contas"/name under `base_folder` (the copies' base folder), made
// when missing ("storage_unwritable" "There is no room for the copy." when it
// cannot be), with the name as the account and no shown name.
Result<CopyPlace> copy_account_context(const AccountState& account, const std::filesystem::path& base_folder);
// The copy commands' name for the same answer.
inline Result<CopyPlace> resolve_copy_place(const AccountState& account, const std::filesystem::path& base_folder) {
  return copy_account_context(account, base_folder);
}


// Commands that never use the notebook store and never wait for a carry-up:
// every name of at least 8 characters beginning with "account_", and the
// device's own commands.
bool is_device_command(std::string_view name);

}  // namespace kelvra::app

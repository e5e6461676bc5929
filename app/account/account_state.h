#pragma once

// The account side of the notebook service. This build has no sign-in: the
// device's state is the application data folder itself, with no account id
// and no session, and nothing waits for a carry-up. A named state belongs to
// a store of its own (a scratch store), known by its name.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/run_time/event_sink.h"

namespace kelvra::app {

enum class AccountKind { Device, Named };

// Whether the state looks at the account files of its folder (the carry-up
// mark and question). A scratch store's state has no account files: its
// folder is the scratch folder itself, and checking them on every command
// would only cost the file system a lookup.
enum class AccountFiles { Read, None };

class AccountState {
 public:
  // The device's state over its data folder.
  explicit AccountState(std::filesystem::path folder, AccountFiles files = AccountFiles::Read)
      : folder_(std::move(folder)), files_(files) {}
  // A state with a name of its own over the store in `folder`.
  static AccountState named(std::string name, std::filesystem::path folder) {
    AccountState state(std::move(folder));
    state.kind_ = AccountKind::Named;
    state.name_ = std::move(name);
    return state;
  }

  AccountKind kind() const { return kind_; }
  AccountFiles files() const { return files_; }
  const std::filesystem::path& folder() const { return folder_; }
  // Empty for the device's state.
  const std::string& name() const { return name_; }

 private:
  AccountKind kind_ = AccountKind::Device;
  std::filesystem::path folder_;
  AccountFiles files_ = AccountFiles::Read;
  std::string name_;
};

// The kept state of the open account; the device keeps no session.
struct AccountSnapshot {
  std::optional<std::string> session_token;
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
// AccountFiles::None, over a scratch folder whose account files are never
// looked at.
AccountState open_account_state(const std::filesystem::path& data_folder, AccountFiles files = AccountFiles::Read);

// The state as a JSON object: "account" (the account's id) and "shown" (its
// shown name), both empty texts on the device; a named state's "account" is
// its name.
nlohmann::json account_state_value(const AccountState& account);

// A copy of the kept state; without sign-in, no token.
AccountSnapshot account_snapshot_state(const AccountState& account);

// The folder whose store the service opens, or none.
std::optional<std::filesystem::path> current_account_folder(const AccountState& account);

// The path of an account file in `folder`. A file that was known by an
// earlier name and is missing under its own is first moved into place
// (failures ignored).
std::filesystem::path resolve_app_file(const std::filesystem::path& folder, std::string_view name);

// Whether the device's folder holds the mark of a store carried up from this
// device ("carried.json"); never for a named state.
bool has_carried_mark(const AccountState& account);

// Whether an open account still waits for this device's store; never,
// without sign-in.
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

// Carries this device's store up into the open account; without accounts
// there is none to carry into, so it ends at once.
void run_carry_up(const AccountState& account);
// Follows the product service's notebook events while the store lives
// there; without a carried store it ends at once.
void follow_service_events(const AccountState& account, const EventSink& events);
// Removes the store copy kept after a carry-up once its keeping time has
// passed; without a carry-up there is none.
void purge_kept_store(const std::filesystem::path& folder);

// Commands that never use the notebook store and never wait for a carry-up:
// every name of at least 8 characters beginning with "account_", and the
// device's own commands.
bool is_device_command(std::string_view name);

}  // namespace kelvra::app

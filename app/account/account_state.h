#pragma once

// The device's account state. This build has no sign-in: the store folder is
// the application data folder itself, no store is ever carried up into an
// account, and nothing waits for a carry-up.

#include <filesystem>
#include <optional>
#include <string_view>

#include "app/run_time/event_sink.h"

namespace kelvra::app {

class AccountState {
 public:
  explicit AccountState(std::filesystem::path folder) : folder_(std::move(folder)) {}
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

// The account state over the application data folder.
AccountState open_account_state(const std::filesystem::path& data_folder);

// The folder whose store the service opens, or none.
std::optional<std::filesystem::path> current_account_folder(const AccountState& account);

// Whether the open account's folder holds the mark of a store carried up
// from this device; never, without accounts.
bool has_carried_mark(const AccountState& account);

// Whether an open account still waits for this device's store; never,
// without accounts.
bool is_carry_pending(const AccountState& account);

// Whether the question about carrying this device's pages up is still to be
// answered in the folder (the file "carry-ask" exists there).
bool has_carry_question(const std::optional<std::filesystem::path>& folder);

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

#pragma once

// The accounts known on this machine: the folder "accounts" of the data
// folder holds known.json (which accounts have entered here, and which is
// current) and one folder per account, named by its id, with its
// account.json, device key, notebook store and other files.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/errors.h"
#include "app/json/account_json.h"

namespace kelvra::app {

inline constexpr std::string_view kAccountsFolder = "accounts", kKnownAccountsFile = "known.json",
                                  kAccountFile = "account.json";

// accounts/<id> of the data folder; none for an id that is no folder name
// (is_account_id), checked before any path is built.
std::optional<std::filesystem::path> known_account_folder(const std::filesystem::path& data, std::string_view id);
// known.json; a missing or unreadable file, or one that does not read as a
// Known, is no current account and an empty list.
Known load_known_accounts(const std::filesystem::path& data);
// Rewrites known.json whole (the accounts folder made at mode 700 first).
Result<void> save_known_accounts(const std::filesystem::path& data, const Known& known);
// Under one process-wide lock, so that no change made meanwhile is lost:
// reads known.json again, applies `change` and rewrites the file when
// `change` answers true.
Result<void> change_known_accounts(const std::filesystem::path& data, const std::function<bool(Known&)>& change);
// An account.json read whole as a Kept; none when it is missing, cannot be
// read or does not read.
std::optional<Kept> account_read_kept_file(const std::filesystem::path& account_json);
// The contact kept in a known account's account.json, normalised when it
// has a normal form; none when there is no such file or contact.
std::optional<std::string> known_account_contact(const std::filesystem::path& data, std::string_view id);
// With a contact, the entry's `shown` and `digest` follow it: both are made
// from its normal form, or from the contact trimmed when it has none.
void set_contact_shown_and_digest(const std::optional<std::string>& contact, KnownAccount& entry);
// The digest set_contact_shown_and_digest gives a contact.
std::string known_contact_digest(std::string_view contact);
// The first entry with that digest, or none.
const KnownAccount* find_known_account_by_digest(std::span<const KnownAccount> accounts, std::string_view digest);
// The current account first, then the one entered last.
bool known_account_order(const KnownAccount& a, const KnownAccount& b, const std::optional<std::string>& current);
// A stable sort by known_account_order.
void order_known_accounts(std::vector<KnownAccount>& accounts, const std::optional<std::string>& current);
// One entry of the account list.
AccountListEntry account_list_entry(const KnownAccount& account, const std::optional<std::string>& current,
                                    const std::filesystem::path& data);
// The account list, its entries in known_account_order.
AccountList account_list_answer(const std::filesystem::path& data);

}  // namespace kelvra::app

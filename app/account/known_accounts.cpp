/*
 * Keeps the list of known accounts in known.json and builds the account list from it. Nothing is
 * cached between calls: a change reads the file, edits that copy and writes it whole, while a
 * listing reads, sorts and adds what each account's folder shows. Contacts are brought to one form
 * before they are masked or digested, so that different spellings of one contact meet at the same
 * digest. Only change_known_accounts takes the lock; a separate load and save are not covered by
 * it.
 */
#include "app/account/known_accounts.h"

#include <algorithm>
#include <mutex>
#include <system_error>
#include <utility>

#include "app/account/account_files.h"
#include "app/account/account_state.h"
#include "app/account/contact.h"
#include "core/text/trim.h"

namespace kelvra::app {

namespace fs = std::filesystem;

std::optional<fs::path> known_account_folder(const fs::path& data, std::string_view id) {
  // Joining an absolute path would replace everything to its left, and ".." would climb out of the
  // accounts folder, so the check has to come before the join.
  if (!is_account_id(id)) return std::nullopt;
  return data / kAccountsFolder / id;
}

Known load_known_accounts(const fs::path& data) {
  const auto text = read_account_file(data / kAccountsFolder / kKnownAccountsFile);
  if (!text) return {};
  auto known = wire_read_known_json(*text);
  return known ? std::move(*known) : Known{};
}

Result<void> save_known_accounts(const fs::path& data, const Known& known) {
  if (auto made = make_private_folder(data / kAccountsFolder); !made) return made;
  std::string text;
  wire_write_known_json(known, text);
  return write_file_atomically(data / kAccountsFolder / kKnownAccountsFile, text);
}

Result<void> change_known_accounts(const fs::path& data, const std::function<bool(Known&)>& change) {
  // One lock for all data folders, held while `change` runs. It is not recursive, so `change` must
  // not call change_known_accounts itself.
  static std::mutex lock;
  const std::lock_guard guard(lock);
  Known known = load_known_accounts(data);
  // Answering false also drops any edits made to the copy, and the call still counts as a success.
  if (!change(known)) return {};
  return save_known_accounts(data, known);
}

std::optional<Kept> account_read_kept_file(const fs::path& account_json) {
  const auto text = read_account_file(account_json);
  if (!text) return std::nullopt;
  auto kept = wire_read_kept_json(*text);
  if (!kept) return std::nullopt;
  return std::move(*kept);
}

std::optional<std::string> known_account_contact(const fs::path& data, std::string_view id) {
  const auto folder = known_account_folder(data, id);
  if (!folder) return std::nullopt;
  auto kept = account_read_kept_file(*folder / kAccountFile);
  if (!kept || !kept->contact) return std::nullopt;
  if (auto normal = normalize_contact(*kept->contact)) return normal;
  // Without a normal form the contact goes back just as it was stored, not trimmed.
  return std::move(kept->contact);
}

namespace {

std::string contact_normal_or_trimmed(std::string_view contact) {
  if (auto normal = normalize_contact(contact)) return std::move(*normal);
  return core::trimmed_utf8(contact);
}

}  // namespace

std::string known_contact_digest(std::string_view contact) {
  return contact_digest(contact_normal_or_trimmed(contact));
}

void set_contact_shown_and_digest(const std::optional<std::string>& contact, KnownAccount& entry) {
  // No contact means nothing new is known, so the earlier values stay.
  if (!contact) return;
  const std::string normal = contact_normal_or_trimmed(*contact);
  entry.shown = mask_contact(normal);
  entry.digest = contact_digest(normal);
}

const KnownAccount* find_known_account_by_digest(std::span<const KnownAccount> accounts, std::string_view digest) {
  const auto found = std::find_if(accounts.begin(), accounts.end(),
                                  [digest](const KnownAccount& account) { return account.digest == digest; });
  // Points into the caller's own list, so it is good only while that list stays in place.
  return found == accounts.end() ? nullptr : &*found;
}

bool known_account_order(const KnownAccount& a, const KnownAccount& b, const std::optional<std::string>& current) {
  if (current) {
    const bool a_current = a.id == *current;
    const bool b_current = b.id == *current;
    if (a_current != b_current) return a_current;
  }
  // Strictly greater: equal times answer false both ways, which the sort requires of its
  // comparison and which leaves ties in file order.
  return a.used > b.used;
}

void order_known_accounts(std::vector<KnownAccount>& accounts, const std::optional<std::string>& current) {
  std::stable_sort(accounts.begin(), accounts.end(), [&current](const KnownAccount& a, const KnownAccount& b) {
    return known_account_order(a, b, current);
  });
}

AccountListEntry account_list_entry(const KnownAccount& account, const std::optional<std::string>& current,
                                    const fs::path& data) {
  const auto folder = known_account_folder(data, account.id);
  std::error_code error;
  // symlink_status looks at the mark itself, so even a link with no target counts as one. An id
  // that gives no folder is still listed, as not carried.
  const bool carried = folder && fs::exists(fs::symlink_status(resolve_app_file(*folder, kCarriedMarkFile), error));
  return AccountListEntry{.carried = carried,
                          .current = current.has_value() && *current == account.id,
                          .id = account.id,
                          .initial = contact_initial(account.shown),
                          .pages = account.pages,
                          .shown = account.shown};
}

AccountList account_list_answer(const fs::path& data) {
  Known known = load_known_accounts(data);
  // Sorts only the copy just read; the order in known.json does not change.
  order_known_accounts(known.accounts, known.current);
  AccountList list;
  list.accounts.reserve(known.accounts.size());
  for (const KnownAccount& account : known.accounts) {
    list.accounts.push_back(account_list_entry(account, known.current, data));
  }
  return list;
}

}  // namespace kelvra::app

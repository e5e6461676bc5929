#pragma once

// Account records: the kept state of one account (account.json in its
// folder), the accounts known on this machine (known.json in the accounts
// folder) and the proof that tells the product's service this device is
// gone, and the account list the sign-in screen shows. A device proof goes
// out as a generic value (keys sorted: account, at, device_key, proof), and
// so does the account list; a known account is written straight into text
// in its declared order: id, shown, digest, pages (when counted), used.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/json/codec.h"

namespace kelvra::app {

// Tells the service that this device is gone; `proof` is the signature made
// with the device key over what the signing routine covers.
struct DeviceProof {
  std::string account;
  std::string device_key;
  std::int64_t at = 0;
  std::string proof;
  bool operator==(const DeviceProof&) const = default;
};

// One entry of the known-accounts file. `pages` is how many page markings
// were listed for the account when they were last listed; `used` when it
// was last entered on this device, in whole seconds since 1970.
struct KnownAccount {
  std::string id;
  std::string shown;
  std::string digest;
  std::optional<std::uint64_t> pages;
  std::int64_t used = 0;
  bool operator==(const KnownAccount&) const = default;
};

// The kept state of one account: the session the service issued, the
// contact it was entered with and its locale.
struct Kept {
  std::optional<std::string> session;
  std::optional<std::string> contact;
  std::optional<std::string> locale;
  bool operator==(const Kept&) const = default;
};

// The accounts known on this machine and the one in use.
struct Known {
  std::optional<std::string> current;
  std::vector<KnownAccount> accounts;
  bool operator==(const Known&) const = default;
};

// One known account as the account list shows it: whether its store was
// carried up from this device, whether it is current, its contact's
// initial and its page count (null when not counted).
struct AccountListEntry {
  bool carried = false;
  bool current = false;
  std::string id;
  std::string initial;
  std::optional<std::uint64_t> pages;
  std::string shown;
};

// The account list: its entries, and "ok": true.
struct AccountList {
  std::vector<AccountListEntry> accounts;
  bool ok = true;
};

const core::JsonRecord<DeviceProof>& json_record(core::JsonType<DeviceProof>);
const core::JsonRecord<KnownAccount>& json_record(core::JsonType<KnownAccount>);
const core::JsonRecord<Kept>& json_record(core::JsonType<Kept>);
const core::JsonRecord<Known>& json_record(core::JsonType<Known>);
const core::JsonRecord<AccountListEntry>& json_record(core::JsonType<AccountListEntry>);
const core::JsonRecord<AccountList>& json_record(core::JsonType<AccountList>);

// The position of a key of the kept state in declared order (session 0,
// contact 1, locale 2); any other key is skipped and answers
// kAccountStateOtherField.
inline constexpr std::size_t kAccountStateOtherField = 3;
std::size_t wire_read_account_state_field(std::string_view key);

// Whole texts: only white space may follow the record.
core::JsonResult<Kept> wire_read_kept_json(std::string_view whole_text);
core::JsonResult<Known> wire_read_known_json(std::string_view whole_text);
core::JsonResult<KnownAccount> wire_read_known_account_json(std::string_view whole_text);

// Appends one entry as compact text in declared order to `out`.
void wire_write_known_account_json(const KnownAccount& account, std::string& out);
// Appends {"current":id or null,"accounts":[entries]} to `out`.
void wire_write_known_json(const Known& known, std::string& out);
// The kept state as compact text, absent members left out.
std::string wire_write_kept_json(const Kept& kept);
// The proof as the body the service receives.
nlohmann::json wire_write_device_proof_value(const DeviceProof& proof);

}  // namespace kelvra::app

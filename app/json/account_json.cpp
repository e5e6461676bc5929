/*
 * Ties the fields of the account records to their JSON keys and wraps the shared codec in named
 * functions that read and write whole texts. Each json_record overload builds its declaration
 * once, in a local static, and the codec picks the overload by the JsonType argument. Text output
 * follows the order in which the fields are listed here, so moving a line changes the files
 * written. The writers for known accounts append to the caller's string, while the one for the
 * kept state returns a new string.
 */
#include "app/json/account_json.h"

#include <utility>

#include "core/json/codec_value.h"
#include "core/json/name_match.h"

namespace kelvra::app {

using core::JsonUnknownKeys;
using core::json_field;

const core::JsonRecord<DeviceProof>& json_record(core::JsonType<DeviceProof>) {
  static const core::JsonRecord<DeviceProof> record(
      "DeviceProof", JsonUnknownKeys::Skip,
      {json_field<&DeviceProof::account>("account"), json_field<&DeviceProof::device_key>("device_key"),
       json_field<&DeviceProof::at>("at"), json_field<&DeviceProof::proof>("proof")});
  return record;
}

// Only `id` is required: {"id":"a"} reads with empty texts, no page count and `used` 0. A
// defaulted key may be missing but not null, so {"id":"a","shown":null} is refused.
const core::JsonRecord<KnownAccount>& json_record(core::JsonType<KnownAccount>) {
  static const core::JsonRecord<KnownAccount> record(
      "KnownAccount", JsonUnknownKeys::Skip,
      {json_field<&KnownAccount::id>("id"), json_field<&KnownAccount::shown>("shown", core::kJsonDefaulted),
       json_field<&KnownAccount::digest>("digest", core::kJsonDefaulted),
       json_field<&KnownAccount::pages>("pages", core::kJsonLeftOutWhenAbsent),
       json_field<&KnownAccount::used>("used", core::kJsonDefaulted)});
  return record;
}

// The position of each field here is what wire_read_account_state_field answers, so reordering
// them changes its results. In the list form `locale` may be missing, but `session` and `contact`
// need a place: ["s","c"] reads and ["s"] does not.
const core::JsonRecord<Kept>& json_record(core::JsonType<Kept>) {
  static const core::JsonRecord<Kept> record("Kept", JsonUnknownKeys::Skip,
                                             {json_field<&Kept::session>("session", core::kJsonNullablePresent),
                                              json_field<&Kept::contact>("contact", core::kJsonNullablePresent),
                                              json_field<&Kept::locale>("locale", core::kJsonLeftOutWhenAbsent)});
  return record;
}

// `current` carries no marker, yet a text without it still reads, as none; on writing, none
// becomes null instead of dropping the key.
const core::JsonRecord<Known>& json_record(core::JsonType<Known>) {
  static const core::JsonRecord<Known> record(
      "Known", JsonUnknownKeys::Skip,
      {json_field<&Known::current>("current"), json_field<&Known::accounts>("accounts", core::kJsonDefaulted)});
  return record;
}

// `pages` has no marker here, unlike in KnownAccount, so an uncounted account shows null in the
// list.
const core::JsonRecord<AccountListEntry>& json_record(core::JsonType<AccountListEntry>) {
  using E = AccountListEntry;
  static const core::JsonRecord<E> record(
      "AccountListEntry", JsonUnknownKeys::Skip,
      {json_field<&E::carried>("carried"), json_field<&E::current>("current"), json_field<&E::id>("id"),
       json_field<&E::initial>("initial"), json_field<&E::pages>("pages"), json_field<&E::shown>("shown")});
  return record;
}

const core::JsonRecord<AccountList>& json_record(core::JsonType<AccountList>) {
  static const core::JsonRecord<AccountList> record(
      "AccountList", JsonUnknownKeys::Skip,
      {json_field<&AccountList::accounts>("accounts"), json_field<&AccountList::ok>("ok")});
  return record;
}

// Names match exactly: "locale" gives 2, "Session" gives 3. The constant 3 is one past the last
// declared position, so a fourth field would collide with it unless the constant moves too.
std::size_t wire_read_account_state_field(std::string_view key) {
  // The record skips unknown keys, so the matcher always answers a position.
  return core::match_json_record_field<Kept>(key).value_or(kAccountStateOtherField);
}

core::JsonResult<Kept> wire_read_kept_json(std::string_view whole_text) {
  return core::read_json_text<Kept>(whole_text);
}

core::JsonResult<Known> wire_read_known_json(std::string_view whole_text) {
  return core::read_json_text<Known>(whole_text);
}

core::JsonResult<KnownAccount> wire_read_known_account_json(std::string_view whole_text) {
  return core::read_json_text<KnownAccount>(whole_text);
}

// Adds the entry alone; a comma or closing bracket around it is the caller's to write.
void wire_write_known_account_json(const KnownAccount& account, std::string& out) {
  core::JsonTextWriter writer;
  core::JsonCodec<KnownAccount>::write_text(account, writer);
  // A flat record of texts and numbers never reaches the nesting limit.
  out += std::move(writer).take();
}

void wire_write_known_json(const Known& known, std::string& out) {
  core::JsonTextWriter writer;
  core::JsonCodec<Known>::write_text(known, writer);
  // Two levels below the record: far from the nesting limit.
  out += std::move(writer).take();
}

std::string wire_write_kept_json(const Kept& kept) {
  core::JsonTextWriter writer;
  core::JsonCodec<Kept>::write_text(kept, writer);
  return std::move(writer).take();
}

nlohmann::json wire_write_device_proof_value(const DeviceProof& proof) { return core::write_json_value(proof); }

}  // namespace kelvra::app

#include "app/json/account_json.h"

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

const core::JsonRecord<KnownAccount>& json_record(core::JsonType<KnownAccount>) {
  static const core::JsonRecord<KnownAccount> record(
      "KnownAccount", JsonUnknownKeys::Skip,
      {json_field<&KnownAccount::id>("id"), json_field<&KnownAccount::shown>("shown"),
       json_field<&KnownAccount::digest>("digest")});
  return record;
}

void wire_write_known_account_json(const KnownAccount& account, std::string& out) {
  core::JsonTextWriter writer;
  core::JsonCodec<KnownAccount>::write_text(account, writer);
  // A flat record of three texts never reaches the nesting limit.
  out += std::move(writer).take();
}

}  // namespace kelvra::app

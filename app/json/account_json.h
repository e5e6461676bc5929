#pragma once

// Account records sent to the product's service and kept in known.json.
// A device proof goes out as a generic value (keys sorted: account, at,
// device_key, proof); a known account is written straight into text in its
// declared order: id, shown, digest.

#include <cstdint>
#include <string>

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

// One entry of the known-accounts file.
struct KnownAccount {
  std::string id;
  std::string shown;
  std::string digest;
  bool operator==(const KnownAccount&) const = default;
};

const core::JsonRecord<DeviceProof>& json_record(core::JsonType<DeviceProof>);
const core::JsonRecord<KnownAccount>& json_record(core::JsonType<KnownAccount>);

// Appends one entry as compact text in declared order to `out`.
void wire_write_known_account_json(const KnownAccount& account, std::string& out);

}  // namespace kelvra::app

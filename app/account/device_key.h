#pragma once

// The device key: an Ed25519 seed kept in a file of its own, one per
// account folder. The service knows a device by the key's public half, and
// a device that lets an account go proves it with a signature. A key is
// made only when none is there and is never replaced: a key that cannot be
// read is an error, since writing a new one would lose the device's
// identity at the service.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "app/errors.h"
#include "app/json/account_json.h"

namespace kelvra::app {

inline constexpr std::string_view kDeviceKeyFile = "device.key";
// Put before what a device-gone proof signs, so that the signature proves
// nothing else.
inline constexpr std::string_view kDeviceGonePurpose = "kelvra-device-gone-v1\n";
inline constexpr std::size_t kDeviceSeedBytes = 32;

// A key pair held in memory that is locked, guarded and zeroed when freed.
// One guarded block holds the secret key and, while the key is made, the
// seed it is made from: a guarded block costs the system several calls.
class DeviceKey {
 public:
  static Result<DeviceKey> from_seed(std::span<const std::uint8_t, kDeviceSeedBytes> seed);
  DeviceKey(DeviceKey&& other) noexcept;
  DeviceKey& operator=(DeviceKey&& other) noexcept;
  DeviceKey(const DeviceKey&) = delete;
  DeviceKey& operator=(const DeviceKey&) = delete;
  ~DeviceKey();

  // The public key in URL-safe base64 without padding (43 characters).
  const std::string& public_text() const { return public_text_; }
  // The detached signature of `message`, in the same encoding.
  std::string sign(std::string_view message) const;

 private:
  friend Result<DeviceKey> load_device_key(const std::filesystem::path& path);
  DeviceKey(unsigned char* secret, std::string public_text) : secret_(secret), public_text_(std::move(public_text)) {}
  // A guarded block with room for the seed after the secret key; null when
  // none can be had.
  static unsigned char* new_block();
  static unsigned char* seed_in(unsigned char* block);
  // Makes the key pair from the seed in `block`, which it takes, and zeroes
  // the seed.
  static Result<DeviceKey> from_block(unsigned char* block);
  // The key of an open key file of exactly the seed's size.
  static Result<DeviceKey> from_file(int fd);
  unsigned char* secret_ = nullptr;
  std::string public_text_;
};

// The key of `path`, made there when the file is absent (never through a
// link, mode 600, synced with its folder). A file that is not exactly the
// seed's bytes, or cannot be read, is "account_unavailable" "The device key
// cannot be read." and stays as it is.
Result<DeviceKey> load_device_key(const std::filesystem::path& path);

// What a device-gone proof signs: the purpose, then the account, the key
// text and the time in decimal, each ending in a line feed.
std::string device_gone_message(std::string_view account, std::string_view key_text, std::int64_t at);
DeviceProof make_device_proof(const DeviceKey& key, std::string account, std::int64_t at);
// Whether the proof's signature holds for its own key, account and time.
bool verify_device_proof(const DeviceProof& proof);

}  // namespace kelvra::app

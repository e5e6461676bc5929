#include "app/store/ids.h"

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/text/hex.h"

namespace kelvra::app {

namespace {

// 128 bits, of which 122 are random once the version and variant are set.
constexpr std::size_t kUuidBytes = 16;
constexpr std::array<std::size_t, 5> kUuidGroupBytes{4, 2, 2, 2, 6};

void ensure_random_source() {
  // sodium_init is safe to call from several threads and answers 1 once it
  // has run; only -1 means the random source is unusable.
  static const bool ready = sodium_init() >= 0;
  if (!ready) std::abort();
}

}  // namespace

std::string new_uuid_text() {
  ensure_random_source();
  std::array<std::uint8_t, kUuidBytes> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant

  // 8-4-4-4-12 digits.
  std::string text;
  text.reserve(36);
  std::size_t from = 0;
  for (const std::size_t group : kUuidGroupBytes) {
    if (from > 0) text.push_back('-');
    core::hex_text_of_bytes(std::span(bytes).subspan(from, group), text);
    from += group;
  }
  return text;
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
  // sodium_init is idempotent and SHA-256 needs nothing from it; its outcome
  // does not matter here.
  static const int sodium_ready = sodium_init();
  (void)sodium_ready;
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), bytes.data(), bytes.size());
  std::string hex;
  core::hex_text_of_bytes(digest, hex);
  return hex;
}

std::string sha256_hex(std::string_view text) {
  return sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

static_assert(sizeof(crypto_hash_sha256_state) <= 128 && alignof(crypto_hash_sha256_state) <= 16);

Sha256Stream::Sha256Stream() {
  crypto_hash_sha256_init(reinterpret_cast<crypto_hash_sha256_state*>(state_));
}

void Sha256Stream::add(std::span<const std::uint8_t> bytes) {
  crypto_hash_sha256_update(reinterpret_cast<crypto_hash_sha256_state*>(state_), bytes.data(), bytes.size());
}

std::string Sha256Stream::finish() {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(reinterpret_cast<crypto_hash_sha256_state*>(state_), digest.data());
  std::string hex;
  core::hex_text_of_bytes(digest, hex);
  return hex;
}

std::string base64_text(std::span<const std::uint8_t> bytes) {
  std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.pop_back();  // the terminating NUL
  return text;
}

std::optional<std::vector<std::uint8_t>> base64_bytes(std::string_view text) {
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

}  // namespace kelvra::app

#pragma once

// SHA-256 (FIPS 180-4): content hashes, cursor fingerprints and the byte
// streams of simulated trials all take this one digest.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The hashing library's state, declared only, so its header stays out of
// here.
struct evp_md_ctx_st;

namespace kelvra::core {

inline constexpr std::size_t kSha256DigestBytes = 32;

// The 32 digest bytes of the bytes.
std::array<std::uint8_t, kSha256DigestBytes> sha256_digest(std::span<const std::uint8_t> bytes);

// Lower-case hexadecimal SHA-256 of the bytes.
std::string sha256_hex(std::span<const std::uint8_t> bytes);
std::string sha256_hex(std::string_view text);

// SHA-256 over bytes that arrive in pieces, for files too large to hold.
class Sha256Stream {
 public:
  Sha256Stream();
  ~Sha256Stream();
  Sha256Stream(const Sha256Stream&) = delete;
  Sha256Stream& operator=(const Sha256Stream&) = delete;
  void add(std::span<const std::uint8_t> bytes);
  // Lower-case hexadecimal, as sha256_hex; the stream is spent afterwards.
  std::string finish();

 private:
  ::evp_md_ctx_st* context_;
};

}  // namespace kelvra::core

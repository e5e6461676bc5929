#pragma once

// Identifiers the store gives the records it creates, the hashes it keeps to
// recognise content it has seen before, and the text form of stored bytes.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>

// The hashing library's state, declared only, so its header stays out of
// here.
struct evp_md_ctx_st;

namespace kelvra::app {

// A fresh random version-4 UUID in lower-case hexadecimal, grouped 8-4-4-4-12
// with hyphens. It cannot fail: without a working random source no id could
// be trusted to be unique, so the program stops instead.
std::string new_uuid_text();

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

// Standard Base64 (RFC 4648) with padding.
std::string base64_text(std::span<const std::uint8_t> bytes);
// The bytes of a standard Base64 text with its padding and no stray bits in
// the last digit, so every byte string has exactly one text; nothing for any
// other text.
std::optional<std::vector<std::uint8_t>> base64_bytes(std::string_view text);

}  // namespace kelvra::app

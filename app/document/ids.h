#pragma once

// Identifiers given to the records the program creates and the text form of
// stored bytes (the hashes it keeps live in core/text/sha256.h).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>

namespace kelvra::app {

// A fresh random version-4 UUID in lower-case hexadecimal, grouped 8-4-4-4-12
// with hyphens. It cannot fail: without a working random source no id could
// be trusted to be unique, so the program stops instead.
std::string new_uuid_text();

// Standard Base64 (RFC 4648) with padding.
std::string base64_text(std::span<const std::uint8_t> bytes);
// The bytes of a standard Base64 text with its padding and no stray bits in
// the last digit, so every byte string has exactly one text; nothing for any
// other text.
std::optional<std::vector<std::uint8_t>> base64_bytes(std::string_view text);

}  // namespace kelvra::app

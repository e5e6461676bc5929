#pragma once

// Bytes written as hexadecimal text: digests, signatures, random tokens and
// identifiers all take this one form.

#include <cstdint>
#include <span>
#include <string>

namespace kelvra::core {

// Appends two lowercase hexadecimal digits per byte, in byte order.
void hex_text_of_bytes(std::span<const std::uint8_t> bytes, std::string& out);

// The value 0-15 of an ASCII hexadecimal digit of either case, or -1.
inline int hex_digit_value(char32_t c) {
  if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
  return -1;
}

}  // namespace kelvra::core

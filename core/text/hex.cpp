/*
 * Appends each byte as two lookups in a digit table, high half first, so 0xA7 becomes "a7".
 */
#include "core/text/hex.h"

namespace kelvra::core {

void hex_text_of_bytes(std::span<const std::uint8_t> bytes, std::string& out) {
  static constexpr char kHexDigits[] = "0123456789abcdef";
  out.reserve(out.size() + bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0x0F]);
  }
}

}  // namespace kelvra::core

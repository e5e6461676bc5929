#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelvra::core {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes with every ill-formed sequence replaced by U+FFFD, one
// replacement for each maximal ill-formed subpart, as Unicode recommends.
std::string utf8_lossy(std::string_view bytes);

// How many scalar values well-formed UTF-8 text holds: every scalar starts
// with exactly one byte that is not a continuation byte.
inline std::size_t utf8_scalar_count(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) {
    if ((static_cast<unsigned char>(byte) & 0xC0U) != 0x80U) ++count;
  }
  return count;
}

}  // namespace kelvra::core

#pragma once

#include <string>
#include <string_view>

namespace kelvra::core {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes with every ill-formed sequence replaced by U+FFFD, one
// replacement for each maximal ill-formed subpart, as Unicode recommends.
std::string utf8_lossy(std::string_view bytes);

}  // namespace kelvra::core

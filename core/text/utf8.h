#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra::core {

// True when the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool is_valid_utf8(std::string_view bytes);

// The bytes with every ill-formed sequence replaced by U+FFFD, one
// replacement for each maximal ill-formed subpart, as Unicode recommends.
std::string utf8_lossy(std::string_view bytes);

// The number of characters (Unicode scalar values) of the text, as limits
// given in characters count them. Each ill-formed subpart counts as the one
// replacement character it would become.
std::size_t count_scalars(std::string_view bytes);

// The first `count` characters of well-formed UTF-8, the whole text when it
// is shorter.
std::string_view first_scalars(std::string_view bytes, std::size_t count);

// The longest start of well-formed UTF-8 that takes at most `max_bytes`
// bytes and ends between two characters: how a text is cut to a byte limit.
std::string_view first_bytes_of_whole_scalars(std::string_view bytes, std::size_t max_bytes);

// The scalar value of the first character; none for an empty text or one
// that begins with an ill-formed sequence.
std::optional<char32_t> first_scalar_value(std::string_view bytes);

// The last `count` characters of well-formed UTF-8, the whole text when it
// is shorter.
std::string_view last_scalars(std::string_view bytes, std::size_t count);

}  // namespace kelvra::core

#pragma once

// Trimming of Unicode text by the White_Space property.

#include <string>
#include <string_view>

#include "core/text/unicode_classes.h"
#include "core/text/utf8.h"

namespace kelvra::core {

// The scalars without the White_Space characters at either end.
inline std::u32string_view trim_unicode_white_space(std::u32string_view scalars) {
  while (!scalars.empty() && is_unicode_white_space(scalars.front())) scalars.remove_prefix(1);
  while (!scalars.empty() && is_unicode_white_space(scalars.back())) scalars.remove_suffix(1);
  return scalars;
}

// The scalars trimmed, written as UTF-8.
inline std::string trimmed_utf8(std::u32string_view scalars) {
  return scalars_to_utf8(trim_unicode_white_space(scalars));
}

// UTF-8 text without the White_Space characters at either end. Ends in
// ASCII are trimmed in place; only text that ends outside ASCII, or is not
// well-formed (its faults become U+FFFD), is decoded.
inline std::string trimmed_utf8(std::string_view text) {
  const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
  while (!text.empty() && ascii(text.front()) && is_unicode_white_space(static_cast<char32_t>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && ascii(text.back()) && is_unicode_white_space(static_cast<char32_t>(text.back()))) {
    text.remove_suffix(1);
  }
  if ((text.empty() || (ascii(text.front()) && ascii(text.back()))) && is_valid_utf8(text)) return std::string(text);
  return trimmed_utf8(utf8_to_scalars(text));
}

}  // namespace kelvra::core

#pragma once

// Trimming of Unicode text by the White_Space property.

#include <string>
#include <string_view>

#include "core/text/unicode_classes.h"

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

// UTF-8 text without the White_Space characters at either end.
inline std::string trimmed_utf8(std::string_view text) { return trimmed_utf8(utf8_to_scalars(text)); }

}  // namespace kelvra::core

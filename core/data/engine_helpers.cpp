#include "core/data/engine_helpers.h"

#include "core/text/unicode_classes.h"

namespace kelvra::core {

std::string remove_spaces_between_digits(std::u32string_view characters) {
  std::string out;
  out.reserve(characters.size());
  for (std::size_t at = 0; at < characters.size(); ++at) {
    const bool between_digits = at > 0 && at + 1 < characters.size() && is_ascii_digit(characters[at - 1]) &&
                                is_ascii_digit(characters[at + 1]);
    if (between_digits && is_unicode_white_space(characters[at])) continue;
    append_utf8(out, characters[at]);
  }
  return out;
}

}  // namespace kelvra::core

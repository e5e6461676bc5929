/*
 * Drops single white-space characters between digits and turns a two-letter code into a test on
 * the order of two rationals.
 */
#include "core/data/engine_helpers.h"

#include "core/text/unicode_classes.h"

namespace kelvra::core {

std::string remove_spaces_between_digits(std::u32string_view characters) {
  std::string out;
  out.reserve(characters.size());
  for (std::size_t at = 0; at < characters.size(); ++at) {
    // Neighbours are read from the input, not from `out`, so one removal never affects the next:
    // "1 2 3" gives "123". The bounds tests come first, so neither end reads outside the view.
    const bool between_digits = at > 0 && at + 1 < characters.size() && is_ascii_digit(characters[at - 1]) &&
                                is_ascii_digit(characters[at + 1]);
    if (between_digits && is_unicode_white_space(characters[at])) continue;
    append_utf8(out, characters[at]);
  }
  return out;
}

MathOutcome<bool> probability_compare_values(const BoundedRational& left, const BoundedRational& right,
                                             std::string_view comparison) {
  const auto order = rational_compare(left, right);
  if (comparison == "eq") return order == 0;
  if (comparison == "ne") return order != 0;
  if (comparison == "lt") return order < 0;
  if (comparison == "le") return order <= 0;
  if (comparison == "gt") return order > 0;
  if (comparison == "ge") return order >= 0;
  // Codes match exactly, so "EQ" or an empty code ends here.
  return std::unexpected(math_error_with_code("invalid_probability", "Choose a numeric comparison."));
}

}  // namespace kelvra::core

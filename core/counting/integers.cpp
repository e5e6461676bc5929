/*
 * Turns decimal text into exact integers for the counting engine. The strict parser accepts bare
 * digits only; the typed variant first lets the integers engine normalize the notation, then
 * applies the strict parser, which also removes leading zeros.
 */
#include "core/counting/integers.h"

#include <algorithm>
#include <utility>

#include "core/counting/limits.h"
#include "core/integers/integer_text.h"

namespace kelvra::core {

MathOutcome<mpz_class> counting_parse_nonnegative_integer(std::string_view text) {
  // Checked by hand first: GMP's reader would skip white space.
  const bool digits_only = std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
  // The empty check is needed because all_of holds for empty text.
  if (text.empty() || text.size() > kCountingIntegerDigitLimit || !digits_only) {
    return std::unexpected(
        math_error_with_code("nonnegative_integer_required", "Use an exact nonnegative decimal integer."));
  }
  mpz_class value;
  if (value.set_str(std::string(text), 10) != 0) {
    return std::unexpected(math_error_with_code("invalid_counting", "Use an integer."));
  }
  // The digit limit alone is not enough: 78 nines pass it but need 260 bits.
  if (mpz_sizeinbase(value.get_mpz_t(), 2) > kCountingIntegerBitLimit) {
    return std::unexpected(math_error_with_code(kCodeComputationLimit, "The integer exceeds 256 bits."));
  }
  return value;
}

MathOutcome<std::string> counting_canonical_integer_text(std::string_view typed) {
  auto decimal = integers_parse_integer(typed);
  if (!decimal) return std::unexpected(std::move(decimal.error()));
  auto value = counting_parse_nonnegative_integer(*decimal);
  if (!value) return std::unexpected(std::move(value.error()));
  return value->get_str();
}

}  // namespace kelvra::core

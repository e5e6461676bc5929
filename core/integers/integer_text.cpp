/*
 * Converts between decimal text and GMP integers of limited size. The lenient parser normalises
 * typed notation, evaluates it as a bounded rational and hands a whole numerator to the strict
 * reader, which checks the form, converts the digits and applies the 256-bit limit. Whatever
 * either reader accepts has therefore passed the same bound. The writer goes the other way and
 * builds the canonical text directly in the string it returns.
 */
#include "core/integers/integer_text.h"

#include <algorithm>
#include <utility>

#include "core/rational.h"
#include "core/text/replace.h"
#include "core/text/trim.h"

namespace kelvra::core {
namespace {

constexpr std::string_view kCodeIntegerRequired = "integer_required";

MathError integer_literal_error(std::string_view message) {
  return math_error_with_code(kCodeIntegerRequired, message);
}

MathError signed_decimal_error() { return integer_literal_error("Supply a signed decimal integer."); }

bool integer_text_digit(char c) { return c >= '0' && c <= '9'; }

bool integer_magnitude_within(const mpz_class& value, std::size_t bits) {
  // Whole limbs within the limit settle it without counting bits.
  if (mpz_size(value.get_mpz_t()) * GMP_NUMB_BITS <= bits) return true;
  // For base 2 the count is exact and ignores the sign. With 64-bit limbs 2^256 takes five limbs,
  // so it gets past the shortcut at limit 256 and is refused here with 257 bits.
  return mpz_sizeinbase(value.get_mpz_t(), 2) <= bits;
}

// Removes one math wrapper, if the text opens with one.
MathOutcome<void> strip_math_wrapper(std::string_view& text) {
  std::string_view open;
  std::string_view close;
  // "$$" has to be tried before "$", which would match it as well. "$$5$" thus opens with "$$" and
  // fails for want of the same closer.
  if (text.starts_with("$$")) {
    open = close = "$$";
  } else if (text.starts_with("$")) {
    open = close = "$";
  } else if (text.starts_with("\\(")) {
    open = "\\(";
    close = "\\)";
  } else if (text.starts_with("\\[")) {
    open = "\\[";
    close = "\\]";
  } else {
    return {};
  }
  // The size test keeps an opener from serving as its own closer: "$" alone has one byte where two
  // are needed.
  if (text.size() < open.size() + close.size() || !text.ends_with(close)) {
    return std::unexpected(integer_literal_error("Close the notation wrapper."));
  }
  text.remove_prefix(open.size());
  text.remove_suffix(close.size());
  return {};
}

// The exact value of a \frac{..}{..} or \dfrac{..}{..} literal whose opener
// has already been matched; `rest` follows the opening brace.
MathOutcome<BoundedRational> read_fraction_literal(std::string_view rest) {
  const std::size_t middle = rest.find("}{");
  if (middle == std::string_view::npos) {
    return std::unexpected(integer_literal_error("Review this rational literal."));
  }
  if (middle + 2 == rest.size() || !rest.ends_with("}")) {
    return std::unexpected(integer_literal_error("Close the rational literal."));
  }
  // The 3 stands for the "}{" in the middle and the last brace. For "24}{2}" the size is 6 and
  // middle is 2, so the denominator starts at 4 and has 6 - 2 - 3 = 1 byte.
  return rational_from_parts(rest.substr(0, middle), rest.substr(middle + 2, rest.size() - middle - 3));
}

}  // namespace

MathOutcome<std::string> integers_parse_integer(std::string_view typed) {
  if (typed.size() > kIntegerTextByteLimit) {
    return std::unexpected(math_error_with_code("input_limit", "Keep an integer literal within 1,024 bytes."));
  }
  std::string cleaned = trimmed_utf8(typed);
  replace_every(cleaned, "\u2212", "-");
  // Only tabs and blanks are dropped from the inside, so "- 12" becomes "-12" while a line break
  // between digits stays and gets the text refused.
  std::erase_if(cleaned, [](char c) { return c == '\t' || c == ' '; });
  replace_every(cleaned, "\\left", "");
  replace_every(cleaned, "\\right", "");

  // A view into `cleaned`, which must not change from here on.
  std::string_view text = cleaned;
  if (auto wrapper = strip_math_wrapper(text); !wrapper) return std::unexpected(std::move(wrapper.error()));
  // One pair goes per turn, so "((-12))" takes two. The size test stops a lone "(" from being cut
  // as if it were a pair.
  while (text.starts_with("(")) {
    if (text.size() < 2 || !text.ends_with(")")) {
      return std::unexpected(integer_literal_error("Close the integer literal."));
    }
    text = text.substr(1, text.size() - 2);
  }

  const bool has_sign = text.starts_with("+") || text.starts_with("-");
  const bool negative = text.starts_with("-");
  const std::string_view unsigned_part = has_sign ? text.substr(1) : text;
  // A placeholder error; each branch below assigns the real outcome.
  MathOutcome<BoundedRational> value = std::unexpected(MathError{});
  if (unsigned_part.starts_with("\\frac{")) {
    value = read_fraction_literal(unsigned_part.substr(6));
    // The fraction reader sees only what follows the opener, so a leading minus is applied
    // afterwards: "-\frac{-24}{2}" reads as -12 and becomes 12. The slash and decimal branches
    // pass their sign along in the text.
    if (value && negative) value = rational_negate(*value);
  } else if (unsigned_part.starts_with("\\dfrac{")) {
    value = read_fraction_literal(unsigned_part.substr(7));
    if (value && negative) value = rational_negate(*value);
  } else if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    value = rational_from_parts(text.substr(0, slash), text.substr(slash + 1));
  } else {
    value = rational_from_decimal_text(text);
  }
  if (!value) return std::unexpected(std::move(value.error()));
  // Relies on the rational being in lowest terms: 24/2 arrives as 12 over 1, 5/2 keeps its 2 and
  // is refused.
  if (value->denominator() != 1) {
    return std::unexpected(integer_literal_error("This exact value is not an integer."));
  }
  auto integer = require_integer_value(value->numerator().get_str());
  if (!integer) return std::unexpected(std::move(integer.error()));
  return integer->get_str();
}

std::string integer_signed_text(const mpz_class& value, int sign) {
  if (sign == 0 || sgn(value) == 0) return "0";
  // The two signs cancel when both are negative; only the sign of `sign` counts, not its size.
  const bool negative = (sgn(value) < 0) != (sign < 0);
  // mpz_sizeinbase may count one digit too many; the trailing nul marks
  // where the digits end.
  std::string text(mpz_sizeinbase(value.get_mpz_t(), 10) + 2, '\0');
  char* digits = text.data() + (negative ? 1 : 0);
  if (negative) text[0] = '-';
  // The magnitude read in place: a read-only view of the value's limbs.
  mpz_t magnitude;
  // mpz_roinit_n borrows the limbs under a positive size, so GMP writes no minus of its own. The
  // view owns nothing and must not be cleared.
  mpz_get_str(digits, 10,
              mpz_roinit_n(magnitude, mpz_limbs_read(value.get_mpz_t()),
                           static_cast<mp_size_t>(mpz_size(value.get_mpz_t()))));
  // Cuts the unused tail. For -9 with an estimate of two digits the buffer has 4 bytes, the digits
  // start at 1 with length 1, and the text ends up 2 long.
  text.resize(static_cast<std::size_t>(digits - text.data()) + std::char_traits<char>::length(digits));
  return text;
}

MathOutcome<mpz_class> require_integer_value(std::string_view text) {
  if (text.empty() || text.size() > kIntegerTextByteLimit) return std::unexpected(signed_decimal_error());
  // The index of the first other character equals the number of leading signs: "--5" gives 2 and
  // is refused, "-" gives npos. Past this test at least one character follows the sign.
  const std::size_t signs = text.find_first_not_of("+-");
  if (signs == std::string_view::npos || signs > 1) return std::unexpected(signed_decimal_error());
  const std::string_view digits = text.substr(signs);
  if (!std::ranges::all_of(digits, integer_text_digit)) return std::unexpected(signed_decimal_error());
  // mpz_set_str wants a terminated string; the byte limit keeps it on the
  // stack.
  char buffer[kIntegerTextByteLimit + 1];
  std::ranges::copy(digits, buffer);
  buffer[digits.size()] = '\0';
  mpz_class value;
  // Base 10 is given outright so that leading zeros do not select octal.
  if (mpz_set_str(value.get_mpz_t(), buffer, 10) != 0) {
    broken_invariant("integer text", "validated digits were refused by mpz_set_str");
  }
  if (text.front() == '-') value = -value;
  // The bound is tested on the number, since leading zeros make the text length no measure of its
  // size.
  return check_integer_result_bound(std::move(value));
}

bool integer_within_result_bound(const mpz_class& value) {
  return integer_magnitude_within(value, kIntegerResultBitLimit);
}

bool integer_within_intermediate_bound(const mpz_class& value) {
  return integer_magnitude_within(value, kIntegerIntermediateBitLimit);
}

// Taken by value so that a caller can move its integer in and get it back without a copy of the
// limbs.
MathOutcome<mpz_class> check_integer_result_bound(mpz_class value) {
  if (!integer_within_result_bound(value)) {
    return std::unexpected(math_error_with_code(kCodeComputationLimit, "The exact result exceeds 256 bits."));
  }
  return value;
}

MathOutcome<mpz_class> check_integer_intermediate_bound(mpz_class value) {
  if (!integer_within_intermediate_bound(value)) {
    return std::unexpected(math_error_with_code(kCodeComputationLimit, "The intermediate exceeds 512 bits."));
  }
  return value;
}

}  // namespace kelvra::core

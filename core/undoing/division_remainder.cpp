/*
 * Reads a line that claims a quotient and a remainder, judges such a claim, and works out the
 * digits and steps of whole-number division around it. The remainder word splits the line: the
 * digits after it give the remainder, and the text before its comma splits at the last equals sign
 * into a division and a quotient. The verdict and the division helpers turn each bounded rational
 * into a GMP integer through rational_as_natural, so fractions and negative values drop out before
 * any arithmetic. The verdict on a lost zero compares the written quotient with the list from
 * quotient_zero_candidates.
 */
#include "core/undoing/division_remainder.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include "core/data/engine_helpers.h"
#include "core/expression/plain_text.h"
#include "core/parser/word_lists.h"
#include "core/text/trim.h"
#include "core/text/unicode_classes.h"

namespace kelvra::core {

namespace {

// Only ASCII letters are folded: the remainder words are ASCII, and a
// Unicode lower case may change a text's length, so positions found in the
// folded line would no longer name the same characters of the line.
std::u32string fold_ascii_letters(std::u32string_view line) {
  std::u32string folded(line);
  for (char32_t& c : folded) {
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
  }
  return folded;
}

// The earliest remainder word in the folded line; at one position the word
// first in the sorted list. (position, length) or none.
std::optional<std::pair<std::size_t, std::size_t>> find_remainder_word(std::u32string_view folded) {
  std::optional<std::pair<std::size_t, std::size_t>> found;
  for (const std::string& word : remainder_words()) {
    const std::u32string wide = utf8_to_scalars(word);
    const std::size_t at = folded.find(wide);
    // A later word wins only by starting strictly earlier, which settles ties by list order. The
    // length is counted in scalars, not bytes, because the caller uses it as an offset into the
    // UTF-32 line.
    if (at != std::u32string_view::npos && (!found || at < found->first)) found = std::pair{at, wide.size()};
  }
  return found;
}

// Both division signs become a slash in a private copy, and grouping spaces go, so "1 015 : 5"
// reaches the expression reader as 1015 over 5. A text that reads as another operation, such as 23
// + 5, is refused by its kind.
std::optional<NumberOperation> read_written_division(std::u32string_view text) {
  std::u32string division(text);
  std::ranges::replace(division, U':', U'/');
  std::ranges::replace(division, U'÷', U'/');
  auto operation = read_number_operation_text(remove_spaces_between_digits(division));
  if (!operation || operation->op != OperationKind::Divide) return std::nullopt;
  return operation;
}

// The result is unwrapped without a test, so callers may pass only numbers obtained by dividing
// bounded values.
BoundedRational natural_rational(mpz_class value) {
  // A quotient or remainder of bounded values stays within the bound.
  return rational_check_bound(mpq_class(std::move(value))).value();
}

}  // namespace

std::optional<mpz_class> rational_as_natural(const BoundedRational& value) {
  if (value.denominator() != 1 || rational_is_negative(value)) return std::nullopt;
  return value.numerator();
}

std::optional<BoundedRational> read_natural_text(std::string_view text) {
  std::string digits;
  for (const char32_t c : utf8_to_scalars(text)) {
    if (is_unicode_white_space(c)) continue;
    if (!is_ascii_digit(c)) return std::nullopt;
    // The digit test above makes this narrowing lossless.
    digits.push_back(static_cast<char>(c));
  }
  if (digits.empty()) return std::nullopt;
  // A numeral past the bound of the rationals yields none here, as a hundred nines do.
  auto value = rational_from_parts(digits, "1");
  if (!value) return std::nullopt;
  return std::move(*value);
}

std::optional<RemainderClaim> read_remainder_claim(std::string_view line) {
  const std::u32string scalars = utf8_to_scalars(line);
  const std::u32string_view text(scalars);
  // The folded copy is a temporary. Only a position and a length outlive this statement, and they
  // fit the unfolded text because folding keeps the length.
  const auto word = find_remainder_word(fold_ascii_letters(text));
  if (!word) return std::nullopt;

  std::u32string_view before = text.substr(0, word->first);
  while (!before.empty() && is_unicode_white_space(before.back())) before.remove_suffix(1);
  // Only the earliest remainder word is tried: when no comma stands before it, the line is refused
  // without looking for a later one.
  if (!before.ends_with(U',')) return std::nullopt;
  const std::u32string_view claim = trim_unicode_white_space(before.substr(0, before.size() - 1));

  std::u32string_view after = text.substr(word->first + word->second);
  // Plain spaces, colons and equals signs may follow the word in any number and order. Other white
  // space ends this loop but is skipped by read_natural_text, which refuses anything else, such as
  // a final full stop.
  while (!after.empty() && (after.front() == U' ' || after.front() == U':' || after.front() == U'=')) {
    after.remove_prefix(1);
  }
  auto remainder = read_natural_text(scalars_to_utf8(after));
  if (!remainder) return std::nullopt;

  std::optional<NumberOperation> division;
  std::u32string_view quotient_text = claim;
  if (const std::size_t equals = claim.rfind(U'='); equals != std::u32string_view::npos) {
    const std::u32string_view division_text = claim.substr(0, equals);
    quotient_text = claim.substr(equals + 1);
    // An empty left side, as in "= 4, resto 3", leaves the division none. A left side that is
    // there but is no division refuses the whole line instead of passing as a bare result.
    if (!trim_unicode_white_space(division_text).empty()) {
      division = read_written_division(division_text);
      if (!division) return std::nullopt;
    }
  }
  auto quotient = read_natural_text(scalars_to_utf8(quotient_text));
  if (!quotient) return std::nullopt;
  return RemainderClaim{std::move(division), std::move(*quotient), std::move(*remainder)};
}

DivisionVerdict check_division_with_remainder(const BoundedRational& dividend, const BoundedRational& divisor,
                                              const BoundedRational& quotient, const BoundedRational& remainder) {
  const auto a = rational_as_natural(dividend);
  const auto b = rational_as_natural(divisor);
  const auto q = rational_as_natural(quotient);
  const auto r = rational_as_natural(remainder);
  if (!a || !b || !q || !r || *b == 0) return division_verdict::NotApplicable{};
  if (*b * *q + *r == *a) {
    // For 23 ÷ 5, quotient 3 with remainder 8 satisfies 15 + 8 = 23, but 8 is not below 5.
    if (*r < *b) return division_verdict::Correct{};
    return division_verdict::RemainderNotSmaller{};
  }
  mpz_class right_quotient;
  mpz_class right_remainder;
  mpz_fdiv_qr(right_quotient.get_mpz_t(), right_remainder.get_mpz_t(), a->get_mpz_t(), b->get_mpz_t());
  // A lost zero is named only when the remainder is already right, so the quotient is the one
  // mistake. For 1015 ÷ 5 written as 23 remainder 0, the right quotient 203 without its zero is
  // 23.
  if (*r != right_remainder) return division_verdict::NotApplicable{};
  const auto variants = quotient_zero_candidates(right_quotient);
  if (std::ranges::find(variants, *q) != variants.end()) {
    return division_verdict::QuotientZero{std::move(right_quotient)};
  }
  return division_verdict::NotApplicable{};
}

std::optional<QuotientWithRemainder> divide_with_remainder(const BoundedRational& dividend,
                                                           const BoundedRational& divisor) {
  const auto a = rational_as_natural(dividend);
  const auto b = rational_as_natural(divisor);
  // The zero test must come before the GMP call, which raises a division-by-zero error.
  if (!a || !b || *b == 0) return std::nullopt;
  mpz_class quotient;
  mpz_class remainder;
  mpz_fdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), a->get_mpz_t(), b->get_mpz_t());
  return QuotientWithRemainder{natural_rational(std::move(quotient)), natural_rational(std::move(remainder))};
}

// Long division digit by digit, for operands that are not negative. In 1015 ÷ 5, 1 gives digit 0
// before the quotient has started, 10 gives 2 and leaves 0, and bringing down 1 gives 0 again, so
// the answer is "10" and "1".
std::optional<ZeroDigitStep> first_zero_quotient_digit(const mpz_class& dividend, const mpz_class& divisor) {
  if (divisor == 0 || dividend < divisor) return std::nullopt;
  const std::string digits = dividend.get_str();
  mpz_class current = 0;
  bool started = false;
  for (std::size_t at = 0; at < digits.size(); ++at) {
    current = current * 10 + (digits[at] - '0');
    const mpz_class digit = current / divisor;
    if (started && digit == 0) return ZeroDigitStep{digits.substr(0, at), current.get_str()};
    if (digit != 0) started = true;
    // After each turn the carried value is below the divisor, so the next quotient digit is a
    // single digit.
    current -= digit * divisor;
  }
  return std::nullopt;
}

std::optional<ZeroDigitStep> first_zero_quotient_digit_of(const BoundedRational& dividend,
                                                          const BoundedRational& divisor) {
  const auto n = rational_as_natural(dividend);
  const auto d = rational_as_natural(divisor);
  if (!n || !d) return std::nullopt;
  return first_zero_quotient_digit(*n, *d);
}

void add_written_quotient(const mpz_class& quotient, std::vector<mpz_class>& candidates, std::string_view text) {
  auto candidate = read_bounded_integer_text(text);
  if (!candidate || *candidate == 0 || *candidate == quotient) return;
  if (std::ranges::find(candidates, *candidate) != candidates.end()) return;
  candidates.push_back(std::move(*candidate));
}

std::vector<mpz_class> quotient_zero_candidates(const mpz_class& quotient) {
  std::vector<mpz_class> candidates;
  const std::string digits = quotient.get_str();
  // Erasing the only digit of 0 would leave an empty text, so one-digit quotients stop here.
  if (digits.size() <= 1) return candidates;
  for (std::size_t at = 0; at < digits.size(); ++at) {
    if (digits[at] != '0') continue;
    // Each erasure works on a fresh copy. 1002 gives 102 twice, and the second is dropped as a
    // duplicate.
    add_written_quotient(quotient, candidates, std::string(digits).erase(at, 1));
  }
  std::string without_zeros = digits;
  std::erase(without_zeros, '0');
  // With no zero in the quotient this text is the quotient itself, which is refused, so 25 gives
  // an empty list.
  add_written_quotient(quotient, candidates, without_zeros);
  return candidates;
}

mpz_class natural_remainder_small(const mpz_class& n, unsigned long p) {
  return mpz_class(mpz_fdiv_ui(n.get_mpz_t(), p));
}

std::string rational_to_decimal_text(const BoundedRational& value, const Notation& row) {
  const mpz_class& denominator = value.denominator();
  const bool negative = rational_is_negative(value);
  const mpz_class magnitude = abs(value.numerator());
  if (denominator == 1) return write_decimal_digits(magnitude, 0, negative, row.decimal);

  // The expansion ends when 2 and 5 are the only prime factors of the
  // denominator; it then needs as many places as the larger of their powers.
  mpz_class rest = denominator;
  std::array<std::size_t, 2> powers{};
  const std::array<unsigned long, 2> primes{2, 5};
  for (std::size_t k = 0; k < primes.size(); ++k) {
    // The loop ends because a denominator is never zero. For 20 it counts two 2s and one 5, so two
    // places are needed.
    while (natural_remainder_small(rest, primes[k]) == 0) {
      rest /= primes[k];
      ++powers[k];
    }
  }
  if (rest != 1) return value.numerator().get_str() + "/" + denominator.get_str();

  // Whole-number arithmetic rather than scaling the bounded value: 1/2^200
  // needs 5^200 as its digits, past the bound of the rationals.
  const std::size_t places = std::max(powers[0], powers[1]);
  mpz_class scale;
  mpz_ui_pow_ui(scale.get_mpz_t(), 10, places);
  // Multiplying before dividing keeps the division exact, since the denominator divides the scale.
  // 1/20 becomes 1 × 100 / 20 = 5, written with two places as 0,05.
  const mpz_class digits = magnitude * scale / denominator;
  return write_decimal_digits(digits, places, negative, row.decimal);
}

}  // namespace kelvra::core

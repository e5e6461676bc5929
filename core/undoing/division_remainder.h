#pragma once

// A written division of whole numbers followed step by step: the claim
// "23 ÷ 5 = 4, resto 3" in any language of the notation table, the verdict on
// a quotient and remainder (a quotient that lost a zero digit is named), the
// step of a long division whose quotient digit is 0, the quotients written
// with a zero left out, and a value written as a decimal numeral in the
// page's notation. Nothing reports an error: a line
// that does not fit answers none or NotApplicable.

#include <gmpxx.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/notation.h"
#include "core/rational.h"
#include "core/undoing/undoing.h"

namespace kelvra::core {

// A line claiming a quotient and a remainder, with the division it states
// (none when the line states only the result).
struct RemainderClaim {
  std::optional<NumberOperation> division;
  BoundedRational quotient;
  BoundedRational remainder;
  friend bool operator==(const RemainderClaim&, const RemainderClaim&) = default;
};

namespace division_verdict {
// dividend = divisor × quotient + remainder and remainder < divisor.
struct Correct {
  friend bool operator==(const Correct&, const Correct&) = default;
};
// The equality holds but the remainder is not smaller than the divisor.
struct RemainderNotSmaller {
  friend bool operator==(const RemainderNotSmaller&, const RemainderNotSmaller&) = default;
};
// The written quotient is the right one with a zero digit left out, and the
// remainder is right.
struct QuotientZero {
  mpz_class quotient;  // the right quotient
  friend bool operator==(const QuotientZero& a, const QuotientZero& b) { return a.quotient == b.quotient; }
};
// Not whole numbers, a zero divisor, or some other mistake.
struct NotApplicable {
  friend bool operator==(const NotApplicable&, const NotApplicable&) = default;
};
}  // namespace division_verdict

using DivisionVerdict = std::variant<division_verdict::Correct, division_verdict::RemainderNotSmaller,
                                     division_verdict::QuotientZero, division_verdict::NotApplicable>;

// The step of a long division whose partial dividend, formed by bringing a
// digit down, is smaller than the divisor.
struct ZeroDigitStep {
  std::string before;  // the dividend's digits before the digit brought down
  std::string small;   // the partial dividend
  friend bool operator==(const ZeroDigitStep&, const ZeroDigitStep&) = default;
};

// The numerator of a whole value that is not negative; none otherwise.
std::optional<mpz_class> rational_as_natural(const BoundedRational& value);

// Digits 0-9 with white space anywhere among them (1 015 is 1015); none for
// anything else or an empty text.
std::optional<BoundedRational> read_natural_text(std::string_view text);

// "23 ÷ 5 = 4, resto 3", "23 : 5 = 4, Resto: 3", "4, reste = 3": the
// remainder word of any notation row, in any letter case, after a comma.
std::optional<RemainderClaim> read_remainder_claim(std::string_view line);

DivisionVerdict check_division_with_remainder(const BoundedRational& dividend, const BoundedRational& divisor,
                                              const BoundedRational& quotient, const BoundedRational& remainder);

// The whole quotient and remainder of two whole numbers; none for a zero
// divisor or a value that is not a whole number.
std::optional<QuotientWithRemainder> divide_with_remainder(const BoundedRational& dividend,
                                                           const BoundedRational& divisor);

// In the long division of n by d, the first digit brought down after the
// first nonzero quotient digit whose quotient digit is 0: 1015 ÷ 5 gives
// ("10", "1"). None when d is 0, n < d, or there is no such digit.
std::optional<ZeroDigitStep> first_zero_quotient_digit(const mpz_class& dividend, const mpz_class& divisor);
std::optional<ZeroDigitStep> first_zero_quotient_digit_of(const BoundedRational& dividend,
                                                          const BoundedRational& divisor);

// Appends the whole number the text reads as (an optional sign, then digits)
// unless it does not read, is 0, equals the true quotient or is listed.
void add_written_quotient(const mpz_class& quotient, std::vector<mpz_class>& candidates, std::string_view text);

// The quotients written with a zero left out: q's decimal text without each
// "0" in turn, then without every "0"; distinct, none equal to q. Empty for
// a one-digit q.
std::vector<mpz_class> quotient_zero_candidates(const mpz_class& quotient);

// n mod p, for a divisor p > 0.
mpz_class natural_remainder_small(const mpz_class& n, unsigned long p);

// A terminating decimal with the row's decimal mark (5/2 is 2,5 with ","),
// an integer as its digits, any other value as n/d.
std::string rational_to_decimal_text(const BoundedRational& value, const Notation& row);

}  // namespace kelvra::core

#pragma once

#include <gmpxx.h>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.h"

namespace kelvra::core {

// Numerator and denominator of every exact value stay within this many bits.
// Enough for any value a student can write or reach in a few lines of working,
// and small enough that every operation stays a few limbs of work. A value of
// exactly 256 bits is allowed.
inline constexpr std::size_t kRationalBitLimit = 256;

// Longest integer text read, sign and leading zeros included. 2^256 - 1 has 78
// decimal digits; 80 leaves room for a sign and a leading zero, while a longer
// text is refused before GMP is asked to parse it.
inline constexpr std::size_t kRationalInputByteLimit = 80;

namespace detail {
struct RationalAccess;
}  // namespace detail

// The exact number of the core: a fraction in lowest terms with a positive
// denominator (zero is 0/1), numerator and denominator each within
// kRationalBitLimit bits. Values are only made by the functions below, which
// keep those invariants, and operations never change their operands.
class BoundedRational {
 public:
  // Zero, so that containers and records can hold a value before filling it.
  BoundedRational() = default;

  const mpz_class& numerator() const { return value_.get_num(); }
  const mpz_class& denominator() const { return value_.get_den(); }
  // Read-only view for engines that do intermediate work in raw GMP and come
  // back through rational_check_bound.
  const mpq_class& as_mpq() const { return value_; }

  friend bool operator==(const BoundedRational& a, const BoundedRational& b) {
    return mpq_equal(a.value_.get_mpq_t(), b.value_.get_mpq_t()) != 0;
  }
  friend std::strong_ordering operator<=>(const BoundedRational& a, const BoundedRational& b) {
    return mpq_cmp(a.value_.get_mpq_t(), b.value_.get_mpq_t()) <=> 0;
  }

 private:
  friend struct detail::RationalAccess;
  mpq_class value_;
};

inline bool rational_is_zero(const BoundedRational& value) { return sgn(value.numerator()) == 0; }
// −1, 0 or 1.
inline int rational_sign(const BoundedRational& value) { return sgn(value.numerator()); }

// Construction.
BoundedRational rational_zero();
BoundedRational rational_one();
// Every 64-bit integer fits the bound, so this cannot fail.
BoundedRational rational_from_integer(std::int64_t value);
// Two integer texts (see read_bounded_integer_text), the denominator nonzero;
// the fraction is reduced, the sign moved to the numerator: "4" over "-6" is
// -2/3.
MathOutcome<BoundedRational> rational_from_parts(std::string_view numerator,
                                                 std::string_view denominator);
// A decimal literal: "12", "3.25", ".5", "-1.5", "3.". The digits on both
// sides of the point are read as one integer over 10^k, k the number of bytes
// after the point.
MathOutcome<BoundedRational> rational_from_decimal_text(std::string_view text);
// One signed decimal integer: an optional "+" or "-", then ASCII digits only
// (no spaces, separators, points or exponents), at most
// kRationalInputByteLimit bytes and kRationalBitLimit bits.
MathOutcome<mpz_class> read_bounded_integer_text(std::string_view text);

// Arithmetic: the exact result, or "invalid_expression" when it leaves the
// bound (and, for division, when the divisor is zero).
MathOutcome<BoundedRational> rational_add(const BoundedRational& a, const BoundedRational& b);
MathOutcome<BoundedRational> rational_subtract(const BoundedRational& a, const BoundedRational& b);
MathOutcome<BoundedRational> rational_multiply(const BoundedRational& a, const BoundedRational& b);
MathOutcome<BoundedRational> rational_divide(const BoundedRational& a, const BoundedRational& b);
// dividend / |divisor|, with the errors of the bounded division.
MathOutcome<BoundedRational> rational_divide_by_magnitude(BoundedRational dividend, const BoundedRational& divisor);
// base^exponent by square-and-multiply: at most about 2·64 products, however
// large the exponent. 0, 1 and -1 keep their size under any power and are
// answered at once; every other base leaves the bound within a few squarings
// of a large exponent, which is then refused like any other product. A
// negative exponent takes the reciprocal (a zero base then fails as a
// division by zero); exponent 0 gives 1. The exponent is 64-bit so that the
// negation of any 32-bit exponent a tree carries fits.
MathOutcome<BoundedRational> rational_power(const BoundedRational& base, std::int64_t exponent);
// Neither can leave the bound.
BoundedRational rational_negate(const BoundedRational& a);
BoundedRational rational_abs(const BoundedRational& a);

// The same arithmetic written into `out`, whose storage is reused, so a loop
// that computes many values of one size allocates nothing after its first
// pass. `out` may be an operand. On failure `out` is left zero.
MathOutcome<void> rational_add_into(BoundedRational& out, const BoundedRational& a, const BoundedRational& b);
MathOutcome<void> rational_multiply_into(BoundedRational& out, const BoundedRational& a, const BoundedRational& b);
MathOutcome<void> rational_divide_into(BoundedRational& out, const BoundedRational& a, const BoundedRational& b);
void rational_negate_into(BoundedRational& out, const BoundedRational& a);
void rational_assign_integer(BoundedRational& out, std::int64_t value);

// The gate from raw GMP into BoundedRational: the value is brought to lowest
// terms with a positive denominator, then refused when a part exceeds
// kRationalBitLimit bits. A zero denominator is a broken invariant of the
// caller and stops the program.
MathOutcome<BoundedRational> rational_check_bound(mpq_class value);

// Tests.
bool rational_is_negative(const BoundedRational& a);
bool rational_is_one(const BoundedRational& a);
// Inline: comparisons sit in the inner loops of sorting and root isolation,
// where an extra call costs as much as GMP's own comparison of small values.
inline std::strong_ordering rational_compare(const BoundedRational& a, const BoundedRational& b) {
  return a <=> b;
}

// Conversions.
// The exact square root, or none for a negative value or a non-square.
std::optional<BoundedRational> rational_exact_sqrt(const BoundedRational& a);
// The nearest double, ties to even. Within the bound every value is a normal
// double, so the conversion never overflows, never goes subnormal and never
// fails. The unbounded form takes any reduced value with a positive
// denominator and is exact in the same way within about 2^±1000 (beyond the
// double range it is infinite), for the data engine's 512-bit values.
double rational_to_f64(const BoundedRational& a);
double rational_to_f64(const mpq_class& value);
// "12", "-7", "\frac{5}{2}", "-\frac{3}{4}": the minus stands outside the
// fraction.
std::string rational_to_latex(const BoundedRational& a);
// The plain text of an exact value: the numerator's digits, with "/" and the
// denominator's digits when the denominator is not 1: -3, 3/4, -1/2. The
// unbounded form serves intermediates that were never bounded.
std::string format_fraction_text(const BoundedRational& value);
std::string format_fraction_text(const mpq_class& value);

// "n/d", or "n" for an integer, for logs and test failure output.
std::ostream& operator<<(std::ostream& out, const BoundedRational& value);

}  // namespace kelvra::core

#pragma once

// Exact numbers of data tables: reading them from the texts of cells and
// keeping them within the size bound of data arithmetic.

#include <gmpxx.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/errors.h"

namespace kelvra::core::data {

// A number read from a cell has at most this many bits in numerator and
// denominator, the same bound as the core's exact rationals.
inline constexpr std::size_t kDataInputBitLimit = 256;
// Results of data arithmetic may grow to twice the input bound; beyond it a
// statistic is refused rather than computed with huge integers.
inline constexpr std::size_t kDataArithmeticBitLimit = 512;
// Longest cell text read as a number, checked before anything is scanned.
inline constexpr std::size_t kDataNumberTextByteLimit = 512;
// Most digits one signed integer of a number may have (about 532 bits), so
// no text makes GMP parse an unbounded integer.
inline constexpr std::size_t kDataIntegerDigitLimit = 160;
// Exponents of written numbers stay within ±32, and the decimal scale within
// ±160, so 10^scale stays a few hundred bits.
inline constexpr long kDataExponentLimit = 32;
inline constexpr long kDataScaleLimit = 160;

// An exact number of a data table: reduced, denominator positive (zero is
// 0/1), each part within kDataArithmeticBitLimit bits. Values come from
// data_parse_exact_number and data_bound_rational, which keep that.
struct DataRational {
  mpq_class value;

  friend bool operator==(const DataRational& a, const DataRational& b) {
    return mpq_equal(a.value.get_mpq_t(), b.value.get_mpq_t()) != 0;
  }
};

// One signed decimal integer: an optional "+" or "-", then 1 to 160 ASCII
// digits. Fails with "invalid_number".
MathOutcome<mpz_class> data_parse_signed_integer(std::string_view text);

// A written number of a cell with the given decimal mark ("." or ","): an
// integer, a decimal, a fraction a/b or a mantissa with an e/E exponent.
// The text is never trimmed. Fails with "invalid_number".
MathOutcome<DataRational> data_parse_exact_number(std::string_view text, std::string_view decimal_mark);
// The same reading into `out`, for a caller that keeps the number where it
// is made (moving a rational allocates for what it leaves behind); after a
// failure `out` holds no meaningful value.
MathOutcome<void> data_read_exact_number(std::string_view text, std::string_view decimal_mark, DataRational& out);

// Whether the numerator and the denominator of a reduced value each have at
// most `bit_limit` bits (zero has none).
bool data_rational_fits(const mpq_class& value, std::size_t bit_limit);
// Whether the magnitude of an integer has at most `bit_limit` bits.
bool data_integer_fits(const mpz_class& value, std::size_t bit_limit);

// A double that orders as `value` does wherever two of them differ: GMP
// truncates toward zero, which keeps order, so two finite hints that differ
// decide a comparison without the exact one (sorting thousands of values
// otherwise spends most of its time in the rational comparison).
double data_order_hint(const mpq_class& value);
// -1 or 1 when two hints decide the order of their values, else 0 (equal
// hints, or one not finite): the exact comparison decides. Inline: the
// walks that use it compare thousands of hints.
inline int data_compare_order_hints(double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b) || a == b) return 0;
  return a < b ? -1 : 1;
}

// The value, reduced, when each part fits kDataArithmeticBitLimit bits; else
// "arithmetic_limit".
MathOutcome<DataRational> data_bound_rational(mpq_class value);

// The arithmetic of statistics. Each result is bounded on its own, so a
// chain of operations stops at its first step past the bound even when a
// later step would bring the value back under it.
MathOutcome<DataRational> data_add(const DataRational& a, const DataRational& b);
MathOutcome<DataRational> data_subtract(const DataRational& a, const DataRational& b);
MathOutcome<DataRational> data_multiply(const DataRational& a, const DataRational& b);
// The same sum, difference and product written into `out`, which may be an
// operand, for a loop that folds many values and reuses its storage; the
// same bound and failure (after which `out` holds no meaningful value).
MathOutcome<void> data_add_into(DataRational& out, const DataRational& a, const DataRational& b);
MathOutcome<void> data_subtract_into(DataRational& out, const DataRational& a, const DataRational& b);
MathOutcome<void> data_multiply_into(DataRational& out, const DataRational& a, const DataRational& b);
// A zero divisor fails with "undefined" "Division by zero.", whatever the
// dividend.
MathOutcome<DataRational> data_divide(const DataRational& dividend, const DataRational& divisor);
// The same quotient written into `out`, as the forms above; `out` is left
// as it was when the divisor is zero.
MathOutcome<void> data_divide_into(DataRational& out, const DataRational& dividend, const DataRational& divisor);

// A count or position as a data number; 64 bits are far inside the bound.
DataRational rational_from_i64(std::int64_t value);

// The square root of a value: `exact` when numerator and denominator are
// both perfect squares, else `radicand`, the value itself (negative values
// included). `approximate` is the double square root of the nearest double,
// not finite for a negative value (written as null).
struct DataSquareRoot {
  double approximate = 0;
  std::optional<DataRational> exact;
  std::optional<DataRational> radicand;
};

DataSquareRoot data_square_root(const DataRational& value);

}  // namespace kelvra::core::data

#include "core/rational.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <ostream>
#include <utility>

#include "core/errors.h"

namespace kelvra::core {
namespace detail {

// The one door to a value's insides, kept to this file so that every value
// outside it went through a function that keeps the invariants.
struct RationalAccess {
  static mpq_ptr raw(BoundedRational& value) { return value.value_.get_mpq_t(); }
};

}  // namespace detail

namespace {

using detail::RationalAccess;

mpq_srcptr raw(const BoundedRational& value) { return value.as_mpq().get_mpq_t(); }

MathError not_decimal_integers_error() {
  return math_error_with_code(kCodeInvalidExpression,
                              "A rational numerator and denominator must be decimal integers.");
}

MathError input_limit_error() {
  return math_error_with_code(kCodeInvalidExpression,
                              "The integer exceeds the 256-bit input limit.");
}

MathError division_by_zero_error() {
  return math_error_with_code(kCodeInvalidExpression, "Division by zero is undefined.");
}

MathError operation_limit_error() {
  return math_error_with_code(kCodeInvalidExpression,
                              "This operation exceeds the 256-bit exact integer limit.");
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool fits_bound(mpz_srcptr x) {
  // Whole limbs within the limit settle it without counting bits, which is
  // every value of everyday size.
  if (mpz_size(x) * GMP_NUMB_BITS <= kRationalBitLimit) {
    return true;
  }
  return mpz_sizeinbase(x, 2) <= kRationalBitLimit;
}

bool fits_bound(mpq_srcptr q) { return fits_bound(mpq_numref(q)) && fits_bound(mpq_denref(q)); }

bool is_integer(const BoundedRational& value) {
  // The denominator is positive, so "one limb holding 1" is exactly "is 1";
  // both calls are inline, unlike mpz_cmp_ui.
  mpz_srcptr den = mpq_denref(raw(value));
  return mpz_size(den) == 1 && mpz_getlimbn(den, 0) == 1;
}

// Reads `text` into `out` by the rules of read_bounded_integer_text.
MathOutcome<void> read_integer_into(std::string_view text, mpz_ptr out) {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  // Validated here because mpz_set_str would skip white space and refuses a
  // leading "+", neither of which matches what the student may type.
  if (digits.empty() || !std::ranges::all_of(digits, is_ascii_digit)) {
    return std::unexpected(not_decimal_integers_error());
  }
  if (text.size() > kRationalInputByteLimit) {
    return std::unexpected(input_limit_error());
  }
  // mpz_set_str wants a terminated string; the length limit lets it live on
  // the stack.
  std::array<char, kRationalInputByteLimit + 1> buffer;
  std::ranges::copy(digits, buffer.begin());
  buffer[digits.size()] = '\0';
  if (mpz_set_str(out, buffer.data(), 10) != 0) {
    broken_invariant("exact rationals", "validated digits were refused by mpz_set_str");
  }
  if (negative) {
    mpz_neg(out, out);
  }
  if (!fits_bound(out)) {
    return std::unexpected(input_limit_error());
  }
  return {};
}

// Appends the decimal digits of `value`, with its "-" unless `magnitude`:
// the text mpz_get_str writes. Most integers of a text fit a machine word,
// and those are written without GMP's conversion, which allocates the text
// it writes for the caller to copy.
void append_integer_text(std::string& out, mpz_srcptr value, bool magnitude) {
  if (mpz_fits_slong_p(value) != 0) {
    const long word = mpz_get_si(value);
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, word).ptr;
    const char* start = magnitude && word < 0 ? digits + 1 : digits;
    out.append(start, end);
    return;
  }
  // mpz_sizeinbase may count one digit too many; the sign and the
  // terminator take the other two bytes.
  const std::size_t at = out.size();
  out.resize(at + mpz_sizeinbase(value, 10) + 2);
  mpz_get_str(out.data() + at, 10, value);
  out.resize(at + std::char_traits<char>::length(out.data() + at));
  if (magnitude && out[at] == '-') out.erase(at, 1);
}

// Shared body of add, subtract and multiply. The result is built in place in
// the returned object: moving an mpq_class allocates (the moved-from value is
// re-initialised), which would cost as much as the arithmetic itself.
template <auto IntegerOp, auto RationalOp>
MathOutcome<BoundedRational> bounded_arithmetic(const BoundedRational& a,
                                                const BoundedRational& b) {
  MathOutcome<BoundedRational> result(std::in_place);
  mpq_ptr out = RationalAccess::raw(*result);
  if (is_integer(a) && is_integer(b)) {
    // Integers need no common-divisor reduction, and a fresh value already
    // has denominator 1.
    IntegerOp(mpq_numref(out), mpq_numref(raw(a)), mpq_numref(raw(b)));
  } else {
    RationalOp(out, raw(a), raw(b));
  }
  if (!fits_bound(out)) {
    result = std::unexpected(operation_limit_error());
  }
  return result;
}

// The in-place form of bounded_arithmetic. The integer path writes the
// numerator only, so the denominator is set first: `out` may hold a fraction.
template <auto IntegerOp, auto RationalOp>
MathOutcome<void> bounded_arithmetic_into(BoundedRational& result, const BoundedRational& a,
                                          const BoundedRational& b) {
  mpq_ptr out = RationalAccess::raw(result);
  if (is_integer(a) && is_integer(b)) {
    IntegerOp(mpq_numref(out), mpq_numref(raw(a)), mpq_numref(raw(b)));
    mpz_set_ui(mpq_denref(out), 1);
  } else {
    RationalOp(out, raw(a), raw(b));
  }
  if (!fits_bound(out)) {
    mpq_set_ui(out, 0, 1);
    return std::unexpected(operation_limit_error());
  }
  return {};
}

}  // namespace

BoundedRational rational_zero() { return BoundedRational(); }

BoundedRational rational_one() {
  BoundedRational one;
  mpq_set_ui(RationalAccess::raw(one), 1, 1);
  return one;
}

BoundedRational rational_from_integer(std::int64_t value) {
  // Straight into the numerator rather than through decimal text: the value
  // is the same and no 64-bit integer comes near the bound.
  static_assert(sizeof(long) >= sizeof(std::int64_t), "mpz_set_si must take a 64-bit value");
  BoundedRational result;
  mpz_set_si(mpq_numref(RationalAccess::raw(result)), static_cast<long>(value));
  return result;
}

MathOutcome<mpz_class> read_bounded_integer_text(std::string_view text) {
  mpz_class value;
  if (auto read = read_integer_into(text, value.get_mpz_t()); !read) {
    return std::unexpected(std::move(read.error()));
  }
  return value;
}

MathOutcome<BoundedRational> rational_from_parts(std::string_view numerator,
                                                 std::string_view denominator) {
  mpq_class value;
  if (auto read = read_integer_into(numerator, mpq_numref(value.get_mpq_t())); !read) {
    return std::unexpected(std::move(read.error()));
  }
  if (auto read = read_integer_into(denominator, mpq_denref(value.get_mpq_t())); !read) {
    return std::unexpected(std::move(read.error()));
  }
  if (mpz_sgn(mpq_denref(value.get_mpq_t())) == 0) {
    return std::unexpected(
        math_error_with_code(kCodeInvalidExpression, "A rational denominator must be nonzero."));
  }
  return rational_check_bound(std::move(value));
}

MathOutcome<BoundedRational> rational_from_decimal_text(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) {
    return rational_from_parts(text, "1");
  }
  std::string_view integer_part = text.substr(0, point);
  if (integer_part.empty()) {
    integer_part = "0";
  }
  const std::string_view fraction_part = text.substr(point + 1);
  // Joined without a separator, so a second point or a sign after the point
  // is refused by the integer reader, and its length limits apply to the
  // whole literal.
  std::string digits;
  digits.reserve(integer_part.size() + fraction_part.size());
  digits.append(integer_part).append(fraction_part);

  mpq_class value;
  if (auto read = read_integer_into(digits, mpq_numref(value.get_mpq_t())); !read) {
    return std::unexpected(std::move(read.error()));
  }
  // The integer reader caps the digits at kRationalInputByteLimit, so the
  // power stays small even when it is about to be refused.
  mpz_ptr denominator = mpq_denref(value.get_mpq_t());
  mpz_ui_pow_ui(denominator, 10, fraction_part.size());
  if (!fits_bound(denominator)) {
    return std::unexpected(math_error_with_code(
        kCodeInvalidExpression, "The decimal denominator exceeds the 256-bit integer limit."));
  }
  return rational_check_bound(std::move(value));
}

MathOutcome<BoundedRational> rational_add(const BoundedRational& a, const BoundedRational& b) {
  return bounded_arithmetic<mpz_add, mpq_add>(a, b);
}

MathOutcome<BoundedRational> rational_subtract(const BoundedRational& a, const BoundedRational& b) {
  return bounded_arithmetic<mpz_sub, mpq_sub>(a, b);
}

MathOutcome<BoundedRational> rational_multiply(const BoundedRational& a, const BoundedRational& b) {
  return bounded_arithmetic<mpz_mul, mpq_mul>(a, b);
}

MathOutcome<BoundedRational> rational_divide(const BoundedRational& a, const BoundedRational& b) {
  MathOutcome<BoundedRational> result(std::in_place);
  if (mpq_sgn(raw(b)) == 0) {
    result = std::unexpected(division_by_zero_error());
    return result;
  }
  mpq_ptr out = RationalAccess::raw(*result);
  mpq_div(out, raw(a), raw(b));
  if (!fits_bound(out)) {
    result = std::unexpected(operation_limit_error());
  }
  return result;
}

MathOutcome<BoundedRational> rational_power(const BoundedRational& base, std::int64_t exponent) {
  if (exponent == 0) return rational_one();
  // Magnitude taken in unsigned arithmetic: -(-2^63) does not fit int64.
  const bool reciprocal = exponent < 0;
  std::uint64_t remaining =
      reciprocal ? std::uint64_t{0} - static_cast<std::uint64_t>(exponent) : static_cast<std::uint64_t>(exponent);
  if (rational_is_zero(base)) {
    if (reciprocal) return std::unexpected(division_by_zero_error());
    return base;
  }
  if (rational_is_one(base)) return base;
  if (rational_is_one(rational_negate(base))) return (remaining % 2 == 0) ? rational_one() : base;
  BoundedRational square = base;
  if (reciprocal) {
    MathOutcome<BoundedRational> inverse = rational_divide(rational_one(), base);
    if (!inverse) return inverse;
    square = std::move(*inverse);
  }
  BoundedRational result = rational_one();
  while (true) {
    if ((remaining & 1U) != 0) {
      MathOutcome<BoundedRational> product = rational_multiply(result, square);
      if (!product) return product;
      result = std::move(*product);
    }
    remaining >>= 1U;
    if (remaining == 0) return result;
    MathOutcome<BoundedRational> squared = rational_multiply(square, square);
    if (!squared) return squared;
    square = std::move(*squared);
  }
}

MathOutcome<void> rational_add_into(BoundedRational& out, const BoundedRational& a, const BoundedRational& b) {
  return bounded_arithmetic_into<mpz_add, mpq_add>(out, a, b);
}

MathOutcome<void> rational_multiply_into(BoundedRational& out, const BoundedRational& a, const BoundedRational& b) {
  return bounded_arithmetic_into<mpz_mul, mpq_mul>(out, a, b);
}

MathOutcome<void> rational_divide_into(BoundedRational& out, const BoundedRational& a, const BoundedRational& b) {
  if (mpq_sgn(raw(b)) == 0) {
    mpq_set_ui(RationalAccess::raw(out), 0, 1);
    return std::unexpected(division_by_zero_error());
  }
  mpq_ptr result = RationalAccess::raw(out);
  mpq_div(result, raw(a), raw(b));
  if (!fits_bound(result)) {
    mpq_set_ui(result, 0, 1);
    return std::unexpected(operation_limit_error());
  }
  return {};
}

void rational_negate_into(BoundedRational& out, const BoundedRational& a) { mpq_neg(RationalAccess::raw(out), raw(a)); }

void rational_assign_integer(BoundedRational& out, std::int64_t value) {
  mpq_ptr result = RationalAccess::raw(out);
  mpz_set_si(mpq_numref(result), static_cast<long>(value));
  mpz_set_ui(mpq_denref(result), 1);
}

BoundedRational rational_negate(const BoundedRational& a) {
  BoundedRational result;
  mpq_neg(RationalAccess::raw(result), raw(a));
  return result;
}

BoundedRational rational_abs(const BoundedRational& a) {
  BoundedRational result;
  mpq_abs(RationalAccess::raw(result), raw(a));
  return result;
}

MathOutcome<BoundedRational> rational_divide_by_magnitude(BoundedRational dividend, const BoundedRational& divisor) {
  return rational_divide(dividend, rational_abs(divisor));
}

MathOutcome<BoundedRational> rational_check_bound(mpq_class value) {
  MathOutcome<BoundedRational> result(std::in_place);
  mpq_ptr out = RationalAccess::raw(*result);
  // Swapped in rather than moved: a move would allocate a fresh denominator
  // for `value`.
  mpq_swap(out, value.get_mpq_t());
  if (mpz_sgn(mpq_denref(out)) == 0) {
    broken_invariant("exact rationals", "a rational with a zero denominator reached the bound check");
  }
  mpq_canonicalize(out);
  if (!fits_bound(out)) {
    result = std::unexpected(operation_limit_error());
  }
  return result;
}

bool rational_is_negative(const BoundedRational& a) {
  return mpz_sgn(mpq_numref(raw(a))) * mpz_sgn(mpq_denref(raw(a))) < 0;
}

bool rational_is_one(const BoundedRational& a) {
  return mpz_cmp(mpq_numref(raw(a)), mpq_denref(raw(a))) == 0;
}

std::optional<BoundedRational> rational_exact_sqrt(const BoundedRational& a) {
  if (mpq_sgn(raw(a)) < 0) {
    return std::nullopt;
  }
  std::optional<BoundedRational> root(std::in_place);
  mpq_ptr out = RationalAccess::raw(*root);
  mpz_class remainder;
  mpz_sqrtrem(mpq_numref(out), remainder.get_mpz_t(), mpq_numref(raw(a)));
  if (remainder != 0) {
    return std::nullopt;
  }
  mpz_sqrtrem(mpq_denref(out), remainder.get_mpz_t(), mpq_denref(raw(a)));
  if (remainder != 0) {
    return std::nullopt;
  }
  // Already in lowest terms: a prime dividing both roots would divide both
  // squares, which are coprime. Never larger than the input, so no bound check.
  return root;
}

double rational_to_f64(const mpq_class& value) {
  mpz_srcptr num = value.get_num_mpz_t();
  mpz_srcptr den = value.get_den_mpz_t();
  if (mpz_sgn(num) == 0) {
    return 0.0;
  }
  constexpr std::size_t kDoubleMantissaBits = 53;
  const std::size_t num_bits = mpz_sizeinbase(num, 2);
  const std::size_t den_bits = mpz_sizeinbase(den, 2);
  // Both parts exact as doubles: IEEE division already rounds the quotient to
  // nearest, ties to even.
  if (num_bits <= kDoubleMantissaBits && den_bits <= kDoubleMantissaBits) {
    return mpz_get_d(num) / mpz_get_d(den);
  }
  // mpq_get_d truncates, so the rounding is done here in integers. Scale so
  // that q = floor(|num| * 2^shift / den) has 64 or 65 bits, keep the bits
  // below the 53 kept ones plus a sticky bit for a nonzero remainder, and
  // round to nearest, ties to even.
  constexpr long kQuotientBits = 64;
  const long shift = static_cast<long>(den_bits) - static_cast<long>(num_bits) + kQuotientBits;
  mpz_class scaled_num;
  mpz_class scaled_den;
  mpz_abs(scaled_num.get_mpz_t(), num);
  mpz_set(scaled_den.get_mpz_t(), den);
  if (shift >= 0) {
    mpz_mul_2exp(scaled_num.get_mpz_t(), scaled_num.get_mpz_t(), static_cast<mp_bitcnt_t>(shift));
  } else {
    mpz_mul_2exp(scaled_den.get_mpz_t(), scaled_den.get_mpz_t(), static_cast<mp_bitcnt_t>(-shift));
  }
  mpz_class quotient;
  mpz_class remainder;
  mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), scaled_num.get_mpz_t(),
              scaled_den.get_mpz_t());
  const std::size_t quotient_bits = mpz_sizeinbase(quotient.get_mpz_t(), 2);
  if (quotient_bits < kQuotientBits) {
    broken_invariant("exact rationals", "the scaled quotient is shorter than planned");
  }
  const mp_bitcnt_t dropped = quotient_bits - kDoubleMantissaBits;
  const bool round_bit = mpz_tstbit(quotient.get_mpz_t(), dropped - 1) != 0;
  const bool sticky = remainder != 0 || mpz_scan1(quotient.get_mpz_t(), 0) < dropped - 1;
  mpz_tdiv_q_2exp(quotient.get_mpz_t(), quotient.get_mpz_t(), dropped);
  std::uint64_t mantissa = mpz_get_ui(quotient.get_mpz_t());
  if (round_bit && (sticky || (mantissa & 1) != 0)) {
    // May reach 2^53, which is still exact as a double.
    ++mantissa;
  }
  // A bounded value lies between 2^-256 and 2^256, far inside the normal
  // range of a double, so ldexp neither overflows nor goes subnormal; a larger
  // unbounded one becomes infinite.
  const int exponent = static_cast<int>(dropped) - static_cast<int>(shift);
  const double magnitude = std::ldexp(static_cast<double>(mantissa), exponent);
  return mpz_sgn(num) < 0 ? -magnitude : magnitude;
}

double rational_to_f64(const BoundedRational& a) { return rational_to_f64(a.as_mpq()); }

std::string rational_to_latex(const BoundedRational& a) {
  std::string text;
  if (is_integer(a)) {
    append_integer_text(text, mpq_numref(raw(a)), false);
    return text;
  }
  text = rational_is_negative(a) ? "-\\frac{" : "\\frac{";
  append_integer_text(text, mpq_numref(raw(a)), true);
  text += "}{";
  append_integer_text(text, mpq_denref(raw(a)), false);
  text += "}";
  return text;
}

std::string format_fraction_text(const mpq_class& value) {
  std::string text;
  append_integer_text(text, mpq_numref(value.get_mpq_t()), false);
  if (value.get_den() != 1) {
    text += '/';
    append_integer_text(text, mpq_denref(value.get_mpq_t()), false);
  }
  return text;
}

std::string format_fraction_text(const BoundedRational& value) { return format_fraction_text(value.as_mpq()); }

std::ostream& operator<<(std::ostream& out, const BoundedRational& value) {
  out << value.numerator();
  if (!is_integer(value)) {
    out << '/' << value.denominator();
  }
  return out;
}

}  // namespace kelvra::core

#include "core/data/exact_number.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "core/rational.h"

namespace kelvra::core::data {
namespace {

constexpr std::string_view kCodeInvalidNumber = "invalid_number";
constexpr std::string_view kCodeArithmeticLimit = "arithmetic_limit";
constexpr std::string_view kCodeUndefined = "undefined";

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view text) { return std::all_of(text.begin(), text.end(), is_ascii_digit); }

MathError invalid_number(std::string_view message) { return math_error_with_code(kCodeInvalidNumber, message); }

mpz_class power_of_ten(long exponent) {
  mpz_class result;
  mpz_ui_pow_ui(result.get_mpz_t(), 10, static_cast<unsigned long>(exponent));
  return result;
}

// Bits of a magnitude; zero has none.
std::size_t bit_length(const mpz_class& value) {
  return sgn(value) == 0 ? 0 : mpz_sizeinbase(value.get_mpz_t(), 2);
}

// Most digits of a number read with machine arithmetic: 10^18 fits 64 bits.
constexpr int kShortNumberDigitLimit = 18;
// Most digits of the exponent of such a number: two reach the limit of 32.
constexpr int kShortExponentDigitLimit = 2;
// The largest power of ten in 64 bits.
constexpr int kMachinePowerOfTenLimit = 19;

std::uint64_t machine_power_of_ten(int exponent) {
  std::uint64_t result = 1;
  for (int at = 0; at < exponent; ++at) result *= 10;
  return result;
}

// The digits of a short number: at most kShortNumberDigitLimit of them,
// after an optional sign, each group with at least one digit.
struct ShortDigits {
  std::uint64_t value = 0;
  int count = 0;
};

// Reads digits from `at` while they keep within the short bound; stops at
// the first non-digit. False when there were too many.
bool read_short_digits(std::string_view text, std::size_t& at, ShortDigits& digits) {
  for (; at < text.size() && is_ascii_digit(text[at]); ++at) {
    if (++digits.count > kShortNumberDigitLimit) return false;
    digits.value = digits.value * 10 + static_cast<std::uint64_t>(text[at] - '0');
  }
  return true;
}

bool read_short_sign(std::string_view text, std::size_t& at) {
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) return text[at++] == '-';
  return false;
}

// The value ±digits × 10^scale, written reduced straight into `out`: the
// denominator is a power of ten, so reducing takes away the factors two and
// five the digits share with it.
void set_scaled_decimal(mpq_class& out, bool negative, std::uint64_t digits, long scale) {
  mpz_ptr numerator = mpq_numref(out.get_mpq_t());
  mpz_ptr denominator = mpq_denref(out.get_mpq_t());
  mpz_set_ui(denominator, 1);
  if (digits == 0) {
    mpz_set_ui(numerator, 0);
    return;
  }
  if (scale >= 0) {
    mpz_set_ui(numerator, digits);
    for (long left = scale; left > 0; left -= kMachinePowerOfTenLimit) {
      mpz_mul_ui(numerator, numerator,
                 machine_power_of_ten(static_cast<int>(std::min<long>(left, kMachinePowerOfTenLimit))));
    }
  } else {
    const auto places = static_cast<unsigned long>(-scale);
    unsigned long twos = std::min<unsigned long>(static_cast<unsigned long>(std::countr_zero(digits)), places);
    digits >>= twos;
    unsigned long fives = 0;
    while (fives < places && digits % 5 == 0) {
      digits /= 5;
      ++fives;
    }
    mpz_set_ui(numerator, digits);
    if (places <= kMachinePowerOfTenLimit) {
      // 2^a 5^b with a, b at most the places divides 10^places: one word.
      std::uint64_t power = 1;
      for (unsigned long at = fives; at < places; ++at) power *= 5;
      mpz_set_ui(denominator, power << (places - twos));
    } else {
      mpz_ui_pow_ui(denominator, 5, places - fives);
      mpz_mul_2exp(denominator, denominator, places - twos);
    }
  }
  if (negative) mpz_neg(numerator, numerator);
}

// The written numbers of most cells, read without building any text or
// parsing with GMP: [sign] digits [mark digits] [e|E [sign] one or two
// digits], or [sign] digits "/" [sign] digits with a nonzero denominator,
// at most kShortNumberDigitLimit digits in each integer. Such a number is
// always within every bound (its parts stay below 10^50, under 2^167), so
// it reads to what the general reading gives. False, with `out` untouched,
// for any other text: the general reading then reads or refuses it.
bool read_short_number(std::string_view text, char mark, mpq_class& out) {
  std::size_t at = 0;
  const bool negative = read_short_sign(text, at);
  ShortDigits whole;
  if (!read_short_digits(text, at, whole)) return false;
  if (at < text.size() && text[at] == '/') {
    ++at;
    const bool negative_denominator = read_short_sign(text, at);
    ShortDigits denominator;
    if (whole.count == 0 || !read_short_digits(text, at, denominator) || denominator.count == 0 || at != text.size() ||
        denominator.value == 0) {
      return false;
    }
    const std::uint64_t common = std::gcd(whole.value, denominator.value);
    mpz_set_ui(mpq_numref(out.get_mpq_t()), whole.value / common);
    mpz_set_ui(mpq_denref(out.get_mpq_t()), denominator.value / common);
    if (negative != negative_denominator) mpz_neg(mpq_numref(out.get_mpq_t()), mpq_numref(out.get_mpq_t()));
    return true;
  }
  ShortDigits digits = whole;
  if (at < text.size() && text[at] == mark) {
    ++at;
    if (!read_short_digits(text, at, digits)) return false;
  }
  if (digits.count == 0) return false;
  long exponent = 0;
  if (at < text.size()) {
    if (text[at] != 'e' && text[at] != 'E') return false;
    ++at;
    const bool negative_exponent = read_short_sign(text, at);
    int exponent_digits = 0;
    for (; at < text.size(); ++at) {
      if (!is_ascii_digit(text[at]) || ++exponent_digits > kShortExponentDigitLimit) return false;
      exponent = exponent * 10 + (text[at] - '0');
    }
    if (exponent_digits == 0 || exponent > kDataExponentLimit) return false;
    if (negative_exponent) exponent = -exponent;
  }
  set_scaled_decimal(out, negative, digits.value, exponent - (digits.count - whole.count));
  return true;
}

}  // namespace

bool data_rational_fits(const mpq_class& value, std::size_t bit_limit) {
  return data_integer_fits(value.get_num(), bit_limit) && data_integer_fits(value.get_den(), bit_limit);
}

bool data_integer_fits(const mpz_class& value, std::size_t bit_limit) { return bit_length(value) <= bit_limit; }

double data_order_hint(const mpq_class& value) {
  // Parts of at most 53 bits are exact doubles, and so is the rest of their
  // correctly rounded quotient (one fused multiply-add): the quotient moved
  // one step toward zero where rounding took it away from zero is the
  // truncated one GMP gives, without its division of limbs.
  constexpr mp_limb_t kExactLimit = mp_limb_t{1} << 53;
  const mpz_srcptr numerator = value.get_num_mpz_t();
  const mpz_srcptr denominator = value.get_den_mpz_t();
  if (mpz_size(numerator) <= 1 && mpz_size(denominator) == 1) {
    const mp_limb_t numerator_limb = mpz_getlimbn(numerator, 0);
    const mp_limb_t denominator_limb = mpz_getlimbn(denominator, 0);
    if (numerator_limb <= kExactLimit && denominator_limb <= kExactLimit) {
      const double dividend =
          mpz_sgn(numerator) < 0 ? -static_cast<double>(numerator_limb) : static_cast<double>(numerator_limb);
      const double divisor = static_cast<double>(denominator_limb);
      double quotient = dividend / divisor;
      const double rest = std::fma(-quotient, divisor, dividend);
      if (quotient > 0 ? rest < 0 : rest > 0) quotient = std::nextafter(quotient, 0.0);
      return quotient;
    }
  }
  return value.get_d();
}

MathOutcome<mpz_class> data_parse_signed_integer(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > kDataIntegerDigitLimit || !all_digits(text)) {
    return std::unexpected(invalid_number("Use a signed decimal integer."));
  }
  // Only digits remain, so GMP's parse cannot fail.
  mpz_class value(std::string(text), 10);
  if (negative) value = -value;
  return value;
}

MathOutcome<void> data_read_exact_number(std::string_view text, std::string_view decimal_mark, DataRational& out) {
  if (text.size() > kDataNumberTextByteLimit || (decimal_mark != "." && decimal_mark != ",")) {
    return std::unexpected(invalid_number("Numeric literal exceeds its bounds."));
  }
  mpq_class& value = out.value;
  if (read_short_number(text, decimal_mark.front(), value)) return {};
  if (const auto slash = text.find('/'); slash != std::string_view::npos) {
    auto numerator = data_parse_signed_integer(text.substr(0, slash));
    if (!numerator) return std::unexpected(std::move(numerator.error()));
    auto denominator = data_parse_signed_integer(text.substr(slash + 1));
    if (!denominator) return std::unexpected(std::move(denominator.error()));
    if (sgn(*denominator) == 0) return std::unexpected(invalid_number("A fraction needs a nonzero denominator."));
    value = mpq_class(*numerator, *denominator);
    value.canonicalize();
  } else {
    long exponent = 0;
    std::string_view mantissa = text;
    if (const auto letter = text.find_first_of("eE"); letter != std::string_view::npos) {
      auto written = data_parse_signed_integer(text.substr(letter + 1));
      if (!written) return std::unexpected(std::move(written.error()));
      if (*written < -kDataExponentLimit || *written > kDataExponentLimit) {
        return std::unexpected(invalid_number("Use an exponent between \u221232 and 32."));
      }
      exponent = written->get_si();
      mantissa = text.substr(0, letter);
    }
    bool negative = false;
    if (!mantissa.empty() && (mantissa.front() == '+' || mantissa.front() == '-')) {
      negative = mantissa.front() == '-';
      mantissa.remove_prefix(1);
    }
    const char mark = decimal_mark.front();
    const auto mark_at = mantissa.find(mark);
    const std::string_view whole = mantissa.substr(0, mark_at);
    const std::string_view fraction =
        mark_at == std::string_view::npos ? std::string_view() : mantissa.substr(mark_at + 1);
    if ((whole.empty() && fraction.empty()) || !all_digits(whole) || !all_digits(fraction)) {
      // A second mark is a non-digit of the fraction part.
      return std::unexpected(invalid_number("Use an exact integer, fraction or finite decimal."));
    }
    std::string joined;
    joined.reserve(whole.size() + fraction.size());
    joined.append(whole).append(fraction);
    auto digits = data_parse_signed_integer(joined);
    if (!digits) return std::unexpected(std::move(digits.error()));
    const long scale = exponent - static_cast<long>(fraction.size());
    if (scale < -kDataScaleLimit || scale > kDataScaleLimit) {
      return std::unexpected(invalid_number("Decimal exceeds the numeric bound."));
    }
    if (scale >= 0) {
      value = mpq_class(*digits * power_of_ten(scale));
    } else {
      value = mpq_class(*digits, power_of_ten(-scale));
      value.canonicalize();
    }
    if (negative) value = -value;
  }
  if (!data_rational_fits(value, kDataInputBitLimit)) {
    return std::unexpected(invalid_number("Numeric inputs use at most 256 bits."));
  }
  return {};
}

MathOutcome<DataRational> data_parse_exact_number(std::string_view text, std::string_view decimal_mark) {
  // Read in place: a rational's move costs an allocation for what it leaves.
  MathOutcome<DataRational> read(std::in_place);
  if (auto failed = data_read_exact_number(text, decimal_mark, *read); !failed) {
    return std::unexpected(std::move(failed.error()));
  }
  return read;
}

namespace {

MathError data_arithmetic_limit_error() {
  return math_error_with_code(kCodeArithmeticLimit, "Data arithmetic exceeds 512 bits.");
}

// A reduced value within the arithmetic bound, else "arithmetic_limit".
MathOutcome<DataRational> data_bound_reduced_rational(mpq_class value) {
  if (!data_rational_fits(value, kDataArithmeticBitLimit)) return std::unexpected(data_arithmetic_limit_error());
  return DataRational{std::move(value)};
}

MathOutcome<void> data_check_reduced_result(const DataRational& result) {
  if (!data_rational_fits(result.value, kDataArithmeticBitLimit)) return std::unexpected(data_arithmetic_limit_error());
  return {};
}

}  // namespace

MathOutcome<DataRational> data_bound_rational(mpq_class value) {
  value.canonicalize();
  return data_bound_reduced_rational(std::move(value));
}

// GMP's rational arithmetic gives reduced results from reduced operands, so
// the four operations skip the second reduction data_bound_rational makes.
MathOutcome<DataRational> data_add(const DataRational& a, const DataRational& b) {
  return data_bound_reduced_rational(a.value + b.value);
}

MathOutcome<DataRational> data_subtract(const DataRational& a, const DataRational& b) {
  return data_bound_reduced_rational(a.value - b.value);
}

MathOutcome<DataRational> data_multiply(const DataRational& a, const DataRational& b) {
  return data_bound_reduced_rational(a.value * b.value);
}

MathOutcome<void> data_add_into(DataRational& out, const DataRational& a, const DataRational& b) {
  mpq_add(out.value.get_mpq_t(), a.value.get_mpq_t(), b.value.get_mpq_t());
  return data_check_reduced_result(out);
}

MathOutcome<void> data_subtract_into(DataRational& out, const DataRational& a, const DataRational& b) {
  mpq_sub(out.value.get_mpq_t(), a.value.get_mpq_t(), b.value.get_mpq_t());
  return data_check_reduced_result(out);
}

MathOutcome<void> data_multiply_into(DataRational& out, const DataRational& a, const DataRational& b) {
  mpq_mul(out.value.get_mpq_t(), a.value.get_mpq_t(), b.value.get_mpq_t());
  return data_check_reduced_result(out);
}

MathOutcome<DataRational> data_divide(const DataRational& dividend, const DataRational& divisor) {
  if (sgn(divisor.value) == 0) return std::unexpected(math_error_with_code(kCodeUndefined, "Division by zero."));
  return data_bound_reduced_rational(dividend.value / divisor.value);
}

MathOutcome<void> data_divide_into(DataRational& out, const DataRational& dividend, const DataRational& divisor) {
  if (sgn(divisor.value) == 0) return std::unexpected(math_error_with_code(kCodeUndefined, "Division by zero."));
  mpq_div(out.value.get_mpq_t(), dividend.value.get_mpq_t(), divisor.value.get_mpq_t());
  return data_check_reduced_result(out);
}

DataRational rational_from_i64(std::int64_t value) {
  mpz_class integer;
  mpz_set_si(integer.get_mpz_t(), static_cast<long>(value));
  return DataRational{mpq_class(integer)};
}

DataSquareRoot data_square_root(const DataRational& value) {
  DataSquareRoot root;
  root.approximate = std::sqrt(rational_to_f64(value.value));
  if (sgn(value.value) >= 0) {
    mpz_class numerator_root;
    mpz_class numerator_rest;
    mpz_class denominator_root;
    mpz_class denominator_rest;
    mpz_sqrtrem(numerator_root.get_mpz_t(), numerator_rest.get_mpz_t(), value.value.get_num_mpz_t());
    mpz_sqrtrem(denominator_root.get_mpz_t(), denominator_rest.get_mpz_t(), value.value.get_den_mpz_t());
    if (sgn(numerator_rest) == 0 && sgn(denominator_rest) == 0) {
      // Roots of coprime squares are coprime: already reduced.
      root.exact = DataRational{mpq_class(numerator_root, denominator_root)};
      return root;
    }
  }
  root.radicand = value;
  return root;
}

}  // namespace kelvra::core::data

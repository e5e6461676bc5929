#include "core/data/exact_number.h"

#include <algorithm>

namespace kelvra::core::data {
namespace {

constexpr std::string_view kCodeInvalidNumber = "invalid_number";
constexpr std::string_view kCodeArithmeticLimit = "arithmetic_limit";

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view text) { return std::all_of(text.begin(), text.end(), is_ascii_digit); }

MathError invalid_number(std::string_view message) { return math_error_with_code(kCodeInvalidNumber, message); }

// Bits of a magnitude; zero has none.
std::size_t bit_length(const mpz_class& value) {
  return sgn(value) == 0 ? 0 : mpz_sizeinbase(value.get_mpz_t(), 2);
}

bool fits_bits(const mpq_class& value, std::size_t limit) {
  return bit_length(value.get_num()) <= limit && bit_length(value.get_den()) <= limit;
}

mpz_class power_of_ten(long exponent) {
  mpz_class result;
  mpz_ui_pow_ui(result.get_mpz_t(), 10, static_cast<unsigned long>(exponent));
  return result;
}

}  // namespace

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

MathOutcome<DataRational> data_parse_exact_number(std::string_view text, std::string_view decimal_mark) {
  if (text.size() > kDataNumberTextByteLimit || (decimal_mark != "." && decimal_mark != ",")) {
    return std::unexpected(invalid_number("Numeric literal exceeds its bounds."));
  }
  mpq_class value;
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
  if (!fits_bits(value, kDataInputBitLimit)) {
    return std::unexpected(invalid_number("Numeric inputs use at most 256 bits."));
  }
  return DataRational{std::move(value)};
}

MathOutcome<DataRational> data_bound_rational(mpq_class value) {
  value.canonicalize();
  if (!fits_bits(value, kDataArithmeticBitLimit)) {
    return std::unexpected(math_error_with_code(kCodeArithmeticLimit, "Data arithmetic exceeds 512 bits."));
  }
  return DataRational{std::move(value)};
}

}  // namespace kelvra::core::data

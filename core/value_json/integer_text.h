#pragma once

// An exact integer's decimal text and an exact number's wire value, as the
// wire forms of exact numbers write them.

#include <gmpxx.h>

#include <charconv>
#include <cstddef>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kelvra::core {

class JsonTextWriter;

// The digits of `value` with a leading "-" when it is negative: the text
// mpz_class::get_str writes. Most integers of an answer fit a machine word,
// and those are written without GMP's conversion and the two allocations
// it makes.
inline std::string integer_decimal_text(const mpz_class& value) {
  if (mpz_fits_slong_p(value.get_mpz_t()) == 0) return value.get_str();
  char digits[24];
  const char* end = std::to_chars(digits, digits + sizeof digits, mpz_get_si(value.get_mpz_t())).ptr;
  return std::string(digits, static_cast<std::size_t>(end - digits));
}

// The same digits as a JSON string, written (or measured) without a string
// made for a machine-word integer: digits and a sign need no escape.
void write_integer_decimal_string(const mpz_class& value, JsonTextWriter& writer);

// {"denominator", "numerator"}, each as its decimal text. Filled member by
// member: the nested-list form builds a two-element array per member first,
// three times the allocations of the object.
nlohmann::json rational_parts_value(const mpz_class& numerator, const mpz_class& denominator);

}  // namespace kelvra::core

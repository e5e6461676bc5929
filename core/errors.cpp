/*
 * Builds the error values that core returns, with the named builders passing through
 * math_error_with_code, and ends the process when the program breaks its own rules.
 */
#include "core/errors.h"

#include <cstdio>
#include <cstdlib>
#include <ostream>

namespace kelvra::core {

MathError math_error_with_code(std::string_view code, std::string_view message) {
  return MathError{std::string(code), std::string(message)};
}

std::ostream& operator<<(std::ostream& out, const MathError& error) {
  return out << error.code << ": " << error.message;
}

MathError interpretation_needed_error(std::string_view message) {
  return math_error_with_code("interpretation_needed", message);
}

MathError exponent_limit_error() {
  return math_error_with_code("exponent_limit", "Choose an exponent from zero to one million.");
}

void broken_invariant(std::string_view where, std::string_view what) {
  // A string_view need not end in a null byte, so each length travels as the int precision that
  // %.*s expects.
  std::fprintf(stderr, "kelvra: broken invariant in %.*s: %.*s\n", static_cast<int>(where.size()), where.data(),
               static_cast<int>(what.size()), what.data());
  std::abort();
}

}  // namespace kelvra::core

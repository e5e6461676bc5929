#include "core/errors.h"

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

}  // namespace kelvra::core

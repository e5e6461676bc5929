#include "core/errors.h"

#include <ostream>

namespace kelvra::core {

MathError math_error_with_code(std::string_view code, std::string_view message) {
  return MathError{std::string(code), std::string(message)};
}

std::ostream& operator<<(std::ostream& out, const MathError& error) {
  return out << error.code << ": " << error.message;
}

}  // namespace kelvra::core

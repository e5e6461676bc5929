/*
 * Builds the error for an undeclared name by placing the identifier, unescaped, between fixed
 * wording and a full stop.
 */
#include "core/logic/formula_reader_errors.h"

#include <string>

namespace kelvra::core::logic {

MathError error_symbol_needs_declaration(std::string_view identifier) {
  std::string message = "Declare the role and arity of ";
  message.append(identifier);
  message.push_back('.');
  return math_error_with_code("symbol_needs_declaration", message);
}

}  // namespace kelvra::core::logic

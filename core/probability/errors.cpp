/*
 * Attaches the engine's fallback code to a message the caller supplies.
 */
#include "core/probability/errors.h"

namespace kelvra::core {

MathError invalid_probability_error(std::string_view message) {
  return math_error_with_code(kCodeInvalidProbability, message);
}

}  // namespace kelvra::core

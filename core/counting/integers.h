#pragma once

// The numbers a user gives the counting engine: nonnegative decimal integers
// held as text, read exactly and bounded at 256 bits. The record that
// carries a parameter's value (or why it has none) into the engine is
// written with the engine's answers (core/counting/count_answer.h).

#include <gmpxx.h>

#include <string>
#include <string_view>

#include "core/errors.h"

namespace kelvra::core {

// 1 to 78 ASCII digits (leading zeros allowed), at most 256 bits. Signs,
// blanks, separators and decimal points are refused.
MathOutcome<mpz_class> counting_parse_nonnegative_integer(std::string_view text);

// A typed value (Unicode minus, blanks, LaTeX wrappers as the integers
// engine reads them) as canonical decimal text without leading zeros; a
// negative value is refused.
MathOutcome<std::string> counting_canonical_integer_text(std::string_view typed);

}  // namespace kelvra::core

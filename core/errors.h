#pragma once

#include <expected>
#include <iosfwd>
#include <string>
#include <string_view>

#include "core/results/expected.h"

namespace kelvra::core {

// The error value of every exact engine. Failures travel as values: nothing
// in core reports a mathematical failure by throwing.
//
// `code` is a snake_case identifier and `message` one English sentence for the
// student. The code is kept as an owned string (not a pointer into a constant
// pool) because errors are also read back from stored JSON, where the text no
// longer lives in our binary.
struct MathError {
  std::string code;
  std::string message;

  friend bool operator==(const MathError&, const MathError&) = default;
};

// Result of an engine operation. Deliberately not called MathResult: that name
// belongs to the analysis record of a polynomial line.
template <class T>
using MathOutcome = Expected<T, MathError>;

// The codes that core itself raises. Engines name their own sentences at the
// place of failure; only the codes are shared.
inline constexpr std::string_view kCodeCanceled = "canceled";
inline constexpr std::string_view kCodeComputationLimit = "computation_limit";
inline constexpr std::string_view kCodeLimitExceeded = "limit_exceeded";
inline constexpr std::string_view kCodeInvalidExpression = "invalid_expression";

// Builds an error from a fixed code and a copy of the message. Every engine
// goes through here so that the shape of an error stays in one place.
MathError math_error_with_code(std::string_view code, std::string_view message);
// A reading that needs the student to write the item more plainly.
MathError interpretation_needed_error(std::string_view message);
// An exponent outside zero to one million, refused alike by the solvers, the
// integer modular power and the sequence powers.
MathError exponent_limit_error();

// "code: message", for logs and test failure output.
std::ostream& operator<<(std::ostream& out, const MathError& error);

// Stops the program at a fault of the program itself (a built-in table that
// does not read, a state the code above has ruled out), never at a fault of
// the student's input: one line "kelvra: broken invariant in <where>: <what>"
// on the standard error stream, then abort.
[[noreturn]] void broken_invariant(std::string_view where, std::string_view what);

}  // namespace kelvra::core

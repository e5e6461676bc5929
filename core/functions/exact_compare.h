#pragma once

// Exact order of exact values of the functions engine: values that hold π, e,
// square roots and unevaluated elementary calls are ordered without floating
// point. Cheap structural and sign rules come first, then rational multiples
// of π, and last one fixed-precision rational enclosure per side. Anything
// these cannot settle is undecided; nothing is ever guessed.

#include <gmpxx.h>

#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_expr.h"
#include "core/rational.h"

namespace kelvra::core {

// How a compares with b. Undecided is an answer, not a failure: callers turn
// it into their own refusal.
enum class ExactComparison { less, equal, greater, undecided };

// Less and greater swapped; equal and undecided kept.
ExactComparison exact_comparison_opposite(ExactComparison outcome);

// lower <= value <= upper. The bounds are plain GMP rationals in lowest terms,
// not BoundedRational: the constants alone take 167 bits, and a few products
// of them pass 256.
struct ExactEnclosure {
  mpq_class lower;
  mpq_class upper;
};

// Deepest enclosure taken (the comparison starts at depth 0): the recursion
// stays small whatever tree arrives.
inline constexpr std::uint32_t kExactEnclosureDepthLimit = 64;
// Numerator and denominator bits of any enclosure bound handed back: room for
// a few dozen products of the constants, while a runaway power is stopped
// before its integers grow without end.
inline constexpr std::size_t kExactEnclosureBitLimit = 4'096;
// Largest integer exponent enclosed; higher and negative powers have none.
inline constexpr std::int32_t kExactEnclosurePowerLimit = 16;

// The order of a against b. One budget step per call, nested calls included.
// Failures: the budget's, and the enclosure's computation_limit.
MathOutcome<ExactComparison> functions_compare_exact(const FunctionExpr& a, const FunctionExpr& b,
                                                     ComputationBudget& budget);

// The rational q with value = q·π, read off the shape (rational factor on the
// left of a product, rational divisor on the right of a quotient), or none.
// Never fails: a rational operation that would fail gives none.
std::optional<BoundedRational> functions_pi_coefficient(const FunctionExpr& value);

// A rational enclosure of value, none where the value has no enclosure, or a
// failure (the budget's; computation_limit for the depth and bit limits). One
// budget step per node enclosed.
MathOutcome<std::optional<ExactEnclosure>> functions_enclose_exact(const FunctionExpr& value, ComputationBudget& budget,
                                                                   std::uint32_t depth);

}  // namespace kelvra::core

#pragma once

// The ten elementary functions at exact arguments. Each checks its argument
// against the function's real domain by exact comparison, returns the exact
// special value where there is one (0, 1, e, a rational multiple of π, a
// rational times a square root, the argument of an inverse function), and
// otherwise keeps the call itself, unevaluated, as part of the exact value.
// A domain condition that cannot be decided is refused; nothing is
// approximated.

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_expr.h"
#include "core/rational.h"

namespace kelvra::core {

// Trial factors 2 to this value are taken out of a rational under a square
// root: enough for the roots a student writes, and a fixed cost of a few
// dozen budget steps per irrational root.
inline constexpr std::int64_t kExactSquareFactorTrialLimit = 64;

// The exact value of the named elementary function at `argument`. One budget
// step per call, plus the comparisons and the square-factor trials. Failures:
// invalid_function (unknown name), undefined_expression and
// condition_unavailable (domain conditions), and those of the comparison, the
// exact arithmetic and the budget.
MathOutcome<FunctionExpr> functions_evaluate_elementary_exact(std::string_view name, FunctionExpr argument,
                                                              ComputationBudget& budget);

// sin, cos or tan at q·π; none when q's denominator is not 1, 2, 3, 4 or 6.
// Failures: the budget's; tan at an odd multiple of π/2 is a division by zero.
MathOutcome<std::optional<FunctionExpr>> functions_trig_at_pi_multiple(std::string_view name, const BoundedRational& q,
                                                                       ComputationBudget& budget);

// The exact sine of k·π/12: 0, ±1/2, ±1/2·sqrt 2, ±1/2·sqrt 3 or ±1. The
// angles whose reduction is 15° or 75° are refused with exact_unavailable.
MathOutcome<FunctionExpr> functions_exact_sine_twelfths(std::int64_t k);

}  // namespace kelvra::core

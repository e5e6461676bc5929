#pragma once

// Negation, sum, product, quotient and integer power of exact values of the
// functions engine. Each folds what it can decide exactly (rationals, zero and
// one, rational multiples of π, a square root times itself, integer powers of
// rationals) and otherwise builds the plain node. The shapes built here are
// compared structurally later on, so they are fixed: a product's rational
// factor stands on its left, a negation inside a product becomes the factor
// -1, products nest to the right, and a sum's rational term stands on its
// left. Like factors are not collected and factors are not reordered.

#include <cstdint>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_expr.h"

namespace kelvra::core {

// -x. Never fails.
FunctionExpr functions_negate_exact(FunctionExpr x);

// a + b. Failures: the rational bound.
MathOutcome<FunctionExpr> functions_add_exact(FunctionExpr a, FunctionExpr b);

// a · b. Failures: the rational bound.
MathOutcome<FunctionExpr> functions_multiply_exact(FunctionExpr a, FunctionExpr b);

// a / b, once b is decided nonzero by exact comparison. Failures:
// undefined_expression (b is zero), condition_unavailable (b's sign is
// undecided), the comparison's and the rational bound's.
MathOutcome<FunctionExpr> functions_divide_exact(FunctionExpr a, FunctionExpr b, ComputationBudget& budget);

// x^n for |n| up to the integer exponent limit; rational bases are raised by
// square-and-multiply at one budget step per bit of |n|. Failures:
// computation_limit (exponent too large, budget), undefined_expression (0^0),
// invalid_expression (0 to a negative power, the rational bound); a negative
// power of any other base needs the base decided nonzero, as a divisor does
// (undefined_expression, condition_unavailable).
MathOutcome<FunctionExpr> functions_integer_power_exact(FunctionExpr x, std::int32_t n, ComputationBudget& budget);

}  // namespace kelvra::core

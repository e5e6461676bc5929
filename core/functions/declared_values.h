#pragma once

// Small evaluations the analysis procedures share: an affine change of
// variable at an exact point, the floating-point value of a closed
// expression, and an exact sign test that only ever says yes when proven.

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_expr.h"

namespace kelvra::core {

// The exact value of a·t + b, built with the folding constructors and
// evaluated without bindings. Failures: those of exact evaluation.
MathOutcome<FunctionExpr> functions_evaluate_affine_exact(const FunctionExpr& a, const FunctionExpr& b,
                                                          const FunctionExpr& t, ComputationBudget& budget);

// The double value of an expression without bindings, on a fresh node
// counter. Failures: those of numeric evaluation.
MathOutcome<double> functions_evaluate_numeric_closed(const FunctionExpr& expression);

// True only when exact comparison proves the expression at least 0; an
// undecided order or any failure gives false.
bool functions_is_nonnegative_exact(const FunctionExpr& expression, ComputationBudget& budget);

}  // namespace kelvra::core

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/budget.h"
#include "core/calculus/differentiate.h"
#include "core/expr.h"
#include "core/rewrite.h"

namespace kelvra::core {

// The value of a written derivative: the derivative of order `order` of `of`
// by the letter `by`, taken after the context's definitions are put in, and
// evaluated at `at` when a point is given. With no letter written (primes),
// a defined function is differentiated by its own argument, a defined letter
// or a bracketed expression by the one letter it holds. Derivatives written
// inside `of` or `at` are computed first.
MathOutcome<Expr> compute_derivative(const Expr& of, std::string_view by, std::uint8_t order,
                                     const std::optional<Expr>& at, const ExprDefinitions& definitions,
                                     ComputationBudget& budget);

}  // namespace kelvra::core

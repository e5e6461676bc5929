#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/budget.h"
#include "core/expr.h"
#include "core/rewrite.h"

namespace kelvra::core {

MathError derivative_unavailable_error();

// The derivative of order `order` of `of` by the letter `by`, at `at` when
// given, under the context's definitions.
MathOutcome<Expr> compute_derivative(const Expr& of, std::string_view by, std::uint8_t order,
                                     const std::optional<Expr>& at, const ExprDefinitions& definitions,
                                     ComputationBudget& budget);

}  // namespace kelvra::core

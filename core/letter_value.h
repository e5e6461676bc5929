#pragma once

#include <optional>
#include <string_view>

#include "core/budget.h"
#include "core/expr.h"

namespace kelvra::core {

// The exact value of an expression of sums, products, quotients, integer
// powers and absolute values when one letter takes `value`. An empty optional
// means no value there (a division by zero, zero to a power that is not
// positive); anything the walk cannot weigh (another symbol, roots, calls...)
// is a failure.
MathOutcome<std::optional<BoundedRational>> evaluate_with_letter_value(const Expr& expression,
                                                                       std::string_view letter,
                                                                       const BoundedRational& value,
                                                                       ComputationBudget& budget);

}  // namespace kelvra::core

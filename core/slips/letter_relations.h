#pragma once

// Whether a relation holds when its one letter takes an exact value: the
// test the line comparisons apply to each relation of a line at a sample.

#include <string_view>

#include "core/budget.h"
#include "core/expr.h"
#include "core/rational.h"

namespace kelvra::core {

// Both sides evaluated at the value, the left first (their failures are
// returned); a side without a value there makes the relation false.
// Otherwise the sign of left − right decides by the operator, any text other
// than the six read as "ge".
MathOutcome<bool> relation_holds_at_letter_value(std::string_view op, const Expr& left, const Expr& right,
                                                 std::string_view letter, const BoundedRational& value,
                                                 ComputationBudget& budget);

}  // namespace kelvra::core

#pragma once

// Whether a relation holds when its one letter takes an exact value: the
// test the line comparisons apply to each relation of a line at a sample.
// Beside it, both lines evaluated at such a value, and the reading of a
// difference of two numbers as a student writes it in a formula.

#include <optional>
#include <string_view>
#include <utility>

#include "core/budget.h"
#include "core/comparison/line_comparison.h"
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

// Both lines evaluated where the letter (a symbol id) takes the value, the
// first line first; the first failure is returned. The point holds the one
// binding and the two evaluations in that order.
MathOutcome<line_witness::Values> evaluate_lines_at_letter_value(std::string_view letter, const ScalarItem& first,
                                                                 const ScalarItem& second,
                                                                 const BoundedRational& value,
                                                                 ComputationBudget& budget);

// a − b read as (a, b): a sum of exactly two terms whose second is a
// negation, both a and b holding an exact value. Copies of a and b as
// written; none for any other tree (7 + 3, x − 3, 7 − 3 − 1 once flattened).
std::optional<std::pair<Expr, Expr>> split_constant_difference(const Expr& expression);

}  // namespace kelvra::core

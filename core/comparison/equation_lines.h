#pragma once

// Whether the next equation line of a working has exactly the solutions of
// the previous one (x + 1 = 3, then x = 2) and, when it has not, the value to
// show: where one line holds and the other does not, or the exact or
// approximate solution that only one of them has. Polynomial and rational
// equations are decided exactly (roots up to degree two, real roots beyond),
// linear equations with square roots in their coefficients by their one
// solution, and lines worth only real numbers numerically.

#include <optional>
#include <string_view>

#include "core/budget.h"
#include "core/comparison/line_comparison.h"
#include "core/expr.h"
#include "core/notation.h"

namespace kelvra::core {

// Numeric roots of the two lines agree when they are this close, relative
// to the larger of them and 1.
inline constexpr double kNumericRootTolerance = 1e-9;
// Digits after the point with which a numeric root is read back as an
// exact rational for the witness.
inline constexpr int kNumericRootDecimals = 12;

// Both items should be equations. The target unknown names the unknown only
// when neither line mentions a symbol; `complex_domain` solves over the
// complex numbers; the notation writes approximate values. Unavailable
// outcomes carry check_unavailable, needs_context, root_unavailable or
// degree_unavailable; every failure of a step (the budget, the arithmetic,
// the rational forms other than real_value) is the result.
MathOutcome<LineComparison> compare_single_equations(const ScalarItem& previous, const ScalarItem& next,
                                                     std::optional<std::string_view> target_unknown,
                                                     bool complex_domain, const Notation& notation,
                                                     ComputationBudget& budget);

}  // namespace kelvra::core

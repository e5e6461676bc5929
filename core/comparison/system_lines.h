#pragma once

// Whether two lines that each write a system of equations on one line
// (2x + y = 5 ∧ x − y = 1, then 3x = 6 ∧ x − y = 1) say the same: the same
// common solutions in the unknowns of both lines, compared exactly as the
// affine sets the linear solver gives.

#include "core/budget.h"
#include "core/comparison/line_comparison.h"
#include "core/errors.h"
#include "core/expr.h"

namespace kelvra::core {

// True for two or more equations joined by "and".
bool is_equation_system(const ScalarItem& line);

// True when both lines are such systems.
bool is_equation_system_pair(const ScalarItem& previous, const ScalarItem& next);

// Equivalent when both systems have the same solutions (both none is the
// same); differs with a values witness at a solution of one line that the
// other does not have, binding every unknown of the two lines: the previous
// line's point and directions are tried first, then the next line's.
// Unavailable check_unavailable when a line is not such a system or is not
// affine in the unknowns; computation_limit when the budget runs out.
MathOutcome<LineComparison> compare_equation_systems(const ScalarItem& previous, const ScalarItem& next,
                                                     ComputationBudget& budget);

}  // namespace kelvra::core

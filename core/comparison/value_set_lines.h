#pragma once

// Whether the next line of a working describes the same set of values of its
// one unknown as the previous line (x² − 4 > 0, then x < −2 or x > 2; or an
// inequality followed by an answer line x = 3). Decided exactly with a sign
// chart over the critical points of both lines; when the sets differ, the
// simplest point that shows it becomes the witness. A line whose sides are
// one monotone function (log_2(x + 5) < 4, √(x + 6) ≤ 3, 2^(x + 1) > 16) is
// charted by its reading (core/comparison/monotone_lines.h), and the
// witness is a point where it has a value whenever the lines differ at one. A line whose sides are
// one monotone function (log_2(x + 5) < 4, √(x + 6) ≤ 3, 2^(x + 1) > 16) is
// charted by its reading (core/comparison/monotone_lines.h), and the
// witness is a point where it has a value whenever the lines differ at one.

#include <cstddef>
#include <span>

#include "core/budget.h"
#include "core/comparison/line_comparison.h"
#include "core/errors.h"
#include "core/expr.h"

namespace kelvra::core {

// Most critical points (roots of numerators, denominators and definedness
// conditions of both lines together) one comparison charts: 65 test points,
// two exact decisions each.
inline constexpr std::size_t kValueSetCriticalPointLimit = 32;

// Equivalent when both lines hold at exactly the same points; differs with
// a values witness at the first sample integer where they disagree (one
// where both are defined preferred), else at a rational test point, else a
// root point at a quadratic root where they disagree. Unavailable with
// needs_context (more than one unknown, or the lines use different symbols),
// check_unavailable (no unknown), root_unavailable (a square root of a value
// left in a form), degree_unavailable (degree above two in the unknown) or
// computation_limit (more than kValueSetCriticalPointLimit critical points).
// A line that is not a relation and failures of the exact steps are errors.
MathOutcome<LineComparison> compare_inequality_lines(const ScalarItem& previous, const ScalarItem& next,
                                                     ComputationBudget& budget);

// The same comparison where the next line is a union that one item cannot
// write: intervals of the unknown, each a relation or relations joined by
// "and" (−2 ≤ x ∧ x < 1, then x ≥ 5), holding where any of them holds. The
// witness's next evaluation says only whether the union holds there.
// Unavailable as above; needs_context too when a member names a symbol the
// previous line does not.
MathOutcome<LineComparison> compare_inequality_union(const ScalarItem& previous, std::span<const ScalarItem> members,
                                                     ComputationBudget& budget);

}  // namespace kelvra::core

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
#include <string_view>

#include "core/algebra/relation_sets.h"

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

// A condition on the unknown that a comparison reads both lines within:
// relations of the unknown (x > 0, 0 < x ∧ x < 10, x ≠ 2; none when
// `relations` is empty) and, with `integers`, whole numbers only.
struct ValueSetCondition {
  RelationValueSets sets;
  bool integers = false;
};

// compare_inequality_lines with the previous line read as holding where it
// and the condition hold; the next line too, unless `next_held` is true: a
// line that lists values claims them all, so a value it keeps that the
// condition excludes makes it differ. When it does, that value is the
// witness. Under `integers` the lines must agree on every gap between
// critical points where the relations of the condition leave them apart,
// else the outcome is unavailable with check_unavailable: a gap's whole
// numbers are not charted.
MathOutcome<LineComparison> compare_inequality_lines_within(const ScalarItem& previous, const ScalarItem& next,
                                                            const ValueSetCondition& condition, bool next_held,
                                                            ComputationBudget& budget);

// compare_inequality_union within the condition, the union held to it
// itself (a value it keeps that the condition excludes makes it differ).
MathOutcome<LineComparison> compare_inequality_union_within(const ScalarItem& previous,
                                                            std::span<const ScalarItem> members,
                                                            const ValueSetCondition& condition,
                                                            ComputationBudget& budget);

// Whether the condition holds at the point of the letter.
MathOutcome<bool> value_set_condition_holds_at(const ValueSetCondition& condition, const RealRoot& point,
                                               std::string_view letter, ComputationBudget& budget);

}  // namespace kelvra::core

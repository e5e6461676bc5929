#pragma once

// Whether the next line of a working says the same as the previous one when
// a line holds an absolute value of an expression in the letter. The bars
// make a line a different function on different stretches of the number
// line, so the line is cut where the insides of its bars change sign: two
// expressions are compared stretch by stretch with their bars removed, two
// equations or two inequalities by their truth on a sign chart. Everything
// is exact and runs under the budget of the call.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/comparison/line_comparison.h"
#include "core/expr.h"
#include "core/notation.h"
#include "core/rational.h"

namespace kelvra::core {

// The most critical points the truth comparison charts; more is
// computation_limit. Each point costs two candidates and two evaluations
// per line.
inline constexpr std::size_t kBarCriticalPointLimit = 32;

// Equivalent, differs with both lines (bars and all) evaluated at a value of
// the letter, or unavailable with needs_context (not one letter),
// check_unavailable (no letter, a function definition, an expression beside
// a relation), relation_unavailable (an equation beside an inequality),
// absolute_unavailable (bars that cannot be cut exactly), computation_limit
// (too many critical points) or a code of the general comparison. The
// notation only goes on to the general comparison. Failures of the steps
// are the result.
MathOutcome<LineComparison> compare_lines_with_bars(const ScalarItem& previous, const ScalarItem& next,
                                                    const Notation& notation, ComputationBudget& budget);

// The values of the letter, increasing and distinct, at which the inside of
// a bar of the line is zero; none when the bars cannot be cut exactly: bars
// inside bars, an inside that is not a polynomial of degree at most two in
// the letter over a constant, or one with an irrational root.
MathOutcome<std::optional<std::vector<BoundedRational>>> bar_critical_points(const ScalarItem& line,
                                                                             std::string_view letter,
                                                                             ComputationBudget& budget);

// Appends the inside of every outermost absolute value whose inside mentions
// a name. False when such an absolute value holds another one inside it.
bool collect_bar_insides(const Expr& expression, std::vector<Expr>& insides);

// A copy of the line with the bars of every expression removed by the sign
// of their inside at the value; a function definition is copied as it is.
// The first failure is the result (absolute_unavailable for a bar without a
// value there).
MathOutcome<ScalarItem> resolve_bars_at_value(const ScalarItem& line, std::string_view letter,
                                              const BoundedRational& value, ComputationBudget& budget);

// Whether a relation, or relations joined by "and" (all, also none) or "or"
// (at least one), hold when the letter takes the value; a side without a
// value makes its relation false. Any other line fails with
// check_unavailable.
MathOutcome<bool> item_holds_at_value(const ScalarItem& line, std::string_view letter, const BoundedRational& value,
                                      ComputationBudget& budget);

}  // namespace kelvra::core

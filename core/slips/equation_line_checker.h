#pragma once

// What the next line would look like if the student made one of the typical
// slips on this line. The checker never sees the student's next line: it
// proposes, for the previous line, every slipped next line it can work out
// exactly, each with the line as it should be, and its callers compare the
// proposals with what was written.

#include <cstddef>
#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/expr.h"
#include "core/notation.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// At most this many proposals come back for one line: more than a caller
// compares before answering the first match.
inline constexpr std::size_t kLineSlipLimit = 48;

// From this slip on, at most kLineSlipsPerCode proposals of one slip are kept
// (the first ones made): the term-by-term detectors propose one line per term
// and would crowd out every other slip on a long line.
inline constexpr Slip kFirstLimitedSlip = Slip::TermNotMultiplied;
inline constexpr std::size_t kLineSlipsPerCode = 6;

// The proposals for the previous line, ordered by slip number (proposals of
// one slip in the order they were made), without any whose wrong line is the
// (flattened) previous line itself. `unknown` is the symbol id of the
// working's unknown, possibly empty; `notation` is the row of the line's
// language. Never fails: whatever cannot be worked out exactly proposes
// nothing. The periodic checks run under budgets of their own, read against
// `clock`.
std::vector<LineSlip> check_equation_line(const ScalarItem& previous, std::string_view unknown,
                                          const Notation& notation,
                                          const BudgetClock& clock = steady_budget_clock());

// The checker's own proposals for the equation `line` = eq(left, right)
// (already flattened): moved terms keeping their sign, one member multiplied
// or divided, a proportion multiplied in line and a square root that lost a
// root; appended to `slips` through push_line_slip.
void propose_equation_line_steps(const ScalarItem& line, const Expr& left, const Expr& right, std::string_view unknown,
                                 std::vector<LineSlip>& slips);

// Sorts by slip number (stable), keeps at most kLineSlipsPerCode of each slip
// from kFirstLimitedSlip on, then at most kLineSlipLimit in all.
void shape_line_slips(std::vector<LineSlip>& slips);

}  // namespace kelvra::core

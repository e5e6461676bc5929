#pragma once

// An answer within conditions on its letter, judged by the solutions of
// the line it answers where those are known exactly but the sign chart
// cannot draw them (a square root of a number, x² = 11, x > 0, then
// x = √11; a degree above two, x³ − 9x = 0, x > 0, then x = 3). The answer
// comparison finds the solutions the answer lacks one by one: a solution
// the conditions leave out is added to the answer and the comparison made
// again, so the answer is right when the lines then say the same, and a
// solution inside the conditions that it lacks is a root it lost.

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/budget.h"
#include "core/comparison/condition_lines.h"
#include "core/comparison/line_comparison.h"
#include "core/errors.h"
#include "core/expr.h"
#include "core/notation.h"

namespace kelvra::core {

// Most solutions outside the conditions added to one answer: an answer line
// is short, and each is one more comparison.
inline constexpr std::size_t kExcludedSolutionLimit = 6;

// A listed value lies this far (relative to the larger of 1 and its size)
// from a bound of the conditions at least when it is taken to be inside
// them by its floating-point value.
inline constexpr double kConditionBoundMargin = 1e-9;

// The next line, a list of values (x = √11, x = 3 ∨ x = 5) every one of
// which the conditions keep, compared with the previous line within them
// by compare_answer_lines: Equivalent when the lines say the same once the
// solutions the conditions leave out are added to the list; Differs with
// that comparison's witness at a listed value that does not solve the
// previous line or at a solution inside the conditions the list lacks.
// Unavailable (check_unavailable) for any other next line, when a listed
// value cannot be placed inside the conditions, a lacking solution is
// known only approximately or more than kExcludedSolutionLimit are left
// out; the comparison's own unavailable outcomes else.
MathOutcome<LineComparison> compare_answer_within_condition(const ScalarItem& previous, const ScalarItem& next,
                                                            const LetterCondition& condition,
                                                            std::optional<std::string_view> target_unknown,
                                                            bool complex_domain, const Notation& notation,
                                                            ComputationBudget& budget);

}  // namespace kelvra::core

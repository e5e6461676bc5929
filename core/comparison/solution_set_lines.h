#pragma once

// Whether two lines of a working hold at the same real values of their one
// unknown when one of them lists those values outright: an equation followed
// by its roots (x² − 5x + 6 = 0, then x = 2 ∨ x = 3), the roots followed by
// an equation, two lists, or the empty-set line x ≠ x (how "no solution" is
// read) beside an equation. A list holds exactly at its values; an equation
// at the roots of its numerator where it is defined. Every listed value is
// tested exactly against the other line first, so a wrong value is what the
// student is shown; then, up to degree two, the sign chart of the value-set
// comparison decides, and above it the distinct real solutions are counted
// with a Sturm chain and matched against the number of values listed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/budget.h"
#include "core/comparison/line_comparison.h"
#include "core/comparison/real_root_lines.h"
#include "core/errors.h"
#include "core/expr.h"

namespace kelvra::core {

// The highest degree in the unknown, of any numerator, denominator or
// condition and of the equations of one line together, decided by counting
// roots. It bounds every Sturm chain, division and bisection, and matches
// the comparison of two equations so that an answer line is judged wherever
// the step before it was.
inline constexpr std::uint16_t kSolutionSetDegreeLimit = kRealRootComparisonDegreeLimit;
// Most relations in one listing line. Each value is tested exactly against
// the other line, an irrational one by arithmetic modulo its quadratic; an
// answer lists a handful of values, and no equation within the degree limit
// has more than twelve real solutions.
inline constexpr std::size_t kSolutionSetValueLimit = 16;

// True for x = 2 ∨ x = 3 (and 3 = x): relations joined by "or", each an
// equation with a bare symbol on one side and no symbol on the other.
bool is_solution_list(const ScalarItem& line);

// True for x ≠ x: one "ne" relation between the same bare symbol, a line
// that holds nowhere.
bool is_empty_set_line(const ScalarItem& line);

// True for an equation, equations joined by "or", or the empty-set line:
// a line that holds at a set of values, each of which makes one equation
// true.
bool is_equation_set(const ScalarItem& line);

// True when both lines are equations, equations joined by "or" or the
// empty-set line, and at least one of them is a solution list or the
// empty-set line: the pairs compare_solution_set_lines judges.
bool is_solution_set_pair(const ScalarItem& previous, const ScalarItem& next);

// True when both lines are equations or equations joined by "or" and at
// least one is joined, with no list of values among them: the cases of a
// product beside it, (x − 2)(x − 3) = 0 and x − 2 = 0 ∨ x − 3 = 0. The
// value-set comparison charts such pairs up to degree two.
bool is_joined_equations_pair(const ScalarItem& previous, const ScalarItem& next);

// Highest index of a root whose equation is answered by its powers: past
// it the sign chart, which stops at degree two, charts no power of a side
// with the unknown, and a number's power is no value a working writes.
inline constexpr std::uint32_t kRadicalAnswerIndexLimit = 6;

// An equation with a root of the unknown on one side, ⁿ√P = Q (√P, ⁿ√P or
// P^(1/n)), followed by the values that solve it (a list, one value, or the
// empty-set line): √(x + 2) = x, then x = 2. Its solutions are those of
// P = Qⁿ, where Q ≥ 0 for an even index, an equivalence that needs no
// squaring of the student's own, so the values are compared against those
// relations with the value-set sign chart: an even root of an even power
// (√[4](x²) = 2) has the values of both signs. None for any other pair,
// and past kRadicalAnswerIndexLimit; the chart's unavailable outcomes
// otherwise (degree_unavailable above two, root_unavailable when P or Q
// holds a further root).
std::optional<MathOutcome<LineComparison>> compare_radical_answer_lines(const ScalarItem& previous,
                                                                        const ScalarItem& next,
                                                                        ComputationBudget& budget);

// An equation of logarithms or of powers in one base, followed by the
// values that solve it: ln(x²) = 2 ln 7, then x = 7. Its solutions are those
// of the equation it reduces to exactly, within the domain its logarithms
// need (ln u = ln v: u = v where u > 0 and v > 0; log_b u = c: u = b^c where
// u > 0; e^u = e^v and b^u = b^v: u = v; b^u = c: u = k where b^k = c), so
// the values are compared against those relations with the value-set sign
// chart. None for any other pair, or where that chart cannot be drawn.
std::optional<MathOutcome<LineComparison>> compare_reduced_answer_lines(const ScalarItem& previous,
                                                                        const ScalarItem& next,
                                                                        ComputationBudget& budget);

// True for an equation one side of which is a logarithm, a power of a fixed
// base or an odd root of a part of degree one in the unknown, the other side
// free of it (3^x = 11, ln(2x − 1) = 4, ∛(x + 1) = 2): a one-to-one map of
// the unknown, so at most one value solves it, and a value that does is its
// whole answer.
bool has_one_solution_at_most(const ScalarItem& line, std::string_view unknown);

// Cases beside an equation or other cases, or two single equations, where
// one line's cases are linear in the unknown with square roots of numbers in
// their constants (x − 1 = √5 ∨ x − 1 = −√5 after (x − 1)² = 5, or x = 2√5
// after x² = 20): that line holds exactly at the values its cases solve to,
// and the pair is judged as a listing line beside the other. None for any other pair, which the value-set sign chart
// judges.
std::optional<MathOutcome<LineComparison>> compare_surd_case_lines(const ScalarItem& previous,
                                                                   const ScalarItem& next,
                                                                   ComputationBudget& budget);

// Equivalent when both lines hold at exactly the same real values (a value
// where a line is undefined solves nothing). Differs, with the witness:
// a listed value the other line does not hold at (a values witness when it
// is rational, else a root point), then a solution the list lacks (a values
// witness at a rational one, a root point at a quadratic root, else an
// approximate root flagged with the line that has it). Unavailable with
// needs_context (more than one unknown, or the lines use different symbols),
// check_unavailable (no unknown, a pair this comparison does not judge, an
// equation with values known only approximately, such as ln 2),
// root_unavailable (a listed value not of the form r + s·√d, such as π or
// √2 + √3, or an equation holding a square root of a number other than a
// linear case, x − 1 = √5, which is read as its value),
// degree_unavailable (past kSolutionSetDegreeLimit) or computation_limit
// (past kSolutionSetValueLimit). Failures of the exact steps, the budget's
// included, are errors.
MathOutcome<LineComparison> compare_solution_set_lines(const ScalarItem& previous, const ScalarItem& next,
                                                       ComputationBudget& budget);

// The values a line gives its one unknown (x = √11, x = 2 ∨ x = −3, or
// cases solved to one value each, x − 2 = √3), when every one of them solves
// the other line exactly; none when the line gives no such values, the lines
// do not share their one unknown, or a value fails the other line. What an
// answer keeps of the line before, when it keeps only solutions of it.
MathOutcome<std::optional<std::vector<RealRoot>>> values_solving_line(const ScalarItem& values_line,
                                                                     const ScalarItem& equation,
                                                                     ComputationBudget& budget);

}  // namespace kelvra::core

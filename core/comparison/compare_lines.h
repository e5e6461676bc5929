#pragma once

// The one entry that judges whether the next line of a working says the same
// as the previous one: the same expression, or the same set of values of its
// unknown. It routes the pair to the trigonometric, bar, expression,
// equation, value-set or solution-set comparison (a list of values beside an
// equation), and turns the failures a comparison is
// expected to meet (no exact root, the budget spent, a missing definition,
// an undefined value) into an unavailable outcome; a canceled request stays
// an error.

#include <optional>
#include <string_view>
#include <vector>

#include "core/algebra/angle_intervals.h"
#include "core/algebra/periodic_description.h"
#include "core/budget.h"
#include "core/comparison/line_comparison.h"
#include "core/expr.h"
#include "core/notation.h"

namespace kelvra::core {

// The target unknown and `complex_domain` reach only the comparison of two
// equations; the notation writes approximate values.
MathOutcome<LineComparison> compare_equation_lines(const ScalarItem& previous, const ScalarItem& next,
                                                   std::optional<std::string_view> target_unknown,
                                                   bool complex_domain, const Notation& notation,
                                                   ComputationBudget& budget);

// The same, writing in the source language's notation.
MathOutcome<LineComparison> compare_lines_in_source_notation(const ScalarItem& previous, const ScalarItem& next,
                                                             std::optional<std::string_view> target_unknown,
                                                             bool complex_domain, ComputationBudget& budget);

// For a next line the student marks as the answer: an inequality linear in
// its one unknown followed by a single equation (x > 2, then x = 3) is
// compared as sets of values; every other pair as compare_equation_lines.
MathOutcome<LineComparison> compare_answer_lines(const ScalarItem& previous, const ScalarItem& next,
                                                 std::optional<std::string_view> target_unknown,
                                                 bool complex_domain, const Notation& notation,
                                                 ComputationBudget& budget);

// The trigonometric comparison restricted to an interval of the unknown;
// none when the lines are not periodic or share one trigonometric argument
// (which the general entry rewrites instead).
std::optional<LineComparison> compare_lines_in_interval(const ScalarItem& previous, const ScalarItem& next,
                                                        const AngleInterval& interval, const Notation& notation,
                                                        ComputationBudget& budget);

// Whether the next equation says what the previous line says once the value
// `excluded` of the unknown `unknown` (a symbol id) is left out of it: the
// next line L = R is compared as (L − R)/(unknown − excluded) = 0, which is
// undefined there. (x² − 16)/(x − 4) = 8, then x + 4 = 8, agree but at 4:
// cancelling the common factor brought in the value the denominator
// excludes. False for a next line that is no single equation.
MathOutcome<bool> lines_agree_but_at(const ScalarItem& previous, const ScalarItem& next, std::string_view unknown,
                                     const BoundedRational& excluded, ComputationBudget& budget);

// An answer held against the equation it answers where that equation
// reduces exactly: a square root of the unknown on one side (√P = Q, judged
// by P = Q² where Q ≥ 0), or logarithms or powers of one base (ln(x²) =
// ln 25, then x = 5, judged by x² = 25 within the logarithms' domain, its
// witness told of the equation as written). The comparison
// compare_equation_lines makes of such a pair, whatever lines a working
// wrote between the two. None for any other pair, or where the reduced
// equation of logarithms or powers cannot be charted; unavailable where the
// root's cannot be.
std::optional<MathOutcome<LineComparison>> compare_answer_by_reduction(const ScalarItem& equation,
                                                                       const ScalarItem& answer,
                                                                       ComputationBudget& budget);

// root_unavailable, computation_limit, missing_definition and
// undefined_expression become unavailable with that code alone; every other
// error and every outcome pass unchanged.
MathOutcome<LineComparison> unavailable_for_known_errors(MathOutcome<LineComparison> result);

}  // namespace kelvra::core

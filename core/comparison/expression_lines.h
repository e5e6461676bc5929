#pragma once

// Whether the next expression line of a working is the same expression as
// the previous one: exactly, by subtracting the two as rational functions,
// or numerically where only real-number values exist (logarithms, fractional
// powers, trigonometric values of fixed angles). Also the sample points and
// the witness builder that the other line comparisons share.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/algebra/item_evaluation.h"
#include "core/budget.h"
#include "core/comparison/line_comparison.h"
#include "core/expr.h"
#include "core/notation.h"
#include "core/rational.h"

namespace kelvra::core {

// The integers tried, in this order, wherever a line comparison looks for a
// point to show the student: small values first, so the witness is easy to
// check by hand.
inline constexpr std::array<std::int64_t, 16> kLineSampleIntegers = {0, 1, -1, 2, -2, 5, -5, 3,
                                                                    -3, 4, -4, 6, -6, 7, -7, 10};
// Extra points for two or three unknowns: every combination of these values.
inline constexpr std::array<std::int64_t, 3> kLineGridValues = {1, -1, 2};
// Bounds the work of one comparison (16 + 27 points occur at most).
inline constexpr std::size_t kLineSamplePointLimit = 64;
// Two floating-point values agree when |a − b| ≤ this · max(|a|, |b|, 1).
inline constexpr double kNumericAgreementTolerance = 1e-9;
// Names of trigonometric calls held inside exact forms; never sampled.
inline constexpr std::string_view kTrigPseudoSymbolPrefix = "trig:";

// Two expression lines: equivalent when their difference is identically
// zero as a rational function (definedness is not compared: x/x and 1 are
// equivalent); differs with the first sample point where both are defined
// and differ, also when one line has lost some of the other's letters
// (8/4 after (x + 8)/(x + 4)); unavailable otherwise, needs_context when
// each line has a letter the other lacks. Lines with real-valued parts or
// trigonometric values of fixed angles go to the numeric comparison, which
// alone uses the notation.
MathOutcome<LineComparison> compare_lines_general(const ScalarItem& previous, const ScalarItem& next,
                                                  const Notation& notation, ComputationBudget& budget);

// Whether the relation holds at the point with both sides evaluated in
// floating point, sides that agree within kNumericAgreementTolerance counting
// as equal (log_2(32) = 5); none when either side has no approximate value
// there.
std::optional<bool> relation_holds_approximately(std::string_view op, const Expr& left, const Expr& right,
                                                 const SymbolValues& point, ComputationBudget& budget);

// Points binding every unknown to a rational: sixteen rotations of the
// sample integers, then for two or three unknowns the grid of
// kLineGridValues (the first unknown on the least significant digit), at
// most kLineSamplePointLimit in all. No unknowns: sixteen empty bindings.
std::vector<SymbolValues> line_sample_points(std::span<const std::string> unknowns);

// True when the expression holds, at any depth, a trigonometric call of an
// angle with an exact rational value (sen 30°).
bool has_trig_of_constant_angle(const Expr& expression);

// True when the two items mention exactly the same set of names.
bool lines_use_same_symbols(const ScalarItem& first, const ScalarItem& second);

// Both lines evaluated where the unknown takes the value (nothing bound when
// the unknown's name is empty).
MathOutcome<LineWitness> witness_at_value(const ScalarItem& previous, const ScalarItem& next,
                                          std::string_view unknown, const BoundedRational& value,
                                          ComputationBudget& budget);

// Both lines evaluated where the letter takes the value (witness_at_value):
// the differs outcome with that one point as its witness.
MathOutcome<LineComparison> line_difference_witness(const ScalarItem& previous, const ScalarItem& next,
                                                    std::string_view letter, const BoundedRational& value,
                                                    ComputationBudget& budget);

// The two expressions evaluated in floating point at the sample points of
// the lines' unknowns (pseudo-symbols of trigonometric calls are not
// sampled): equivalent when some point agrees and none differs; differs with
// approximate values at the first point that differs; unavailable
// check_unavailable when no point gives two values. A point where only one
// line has a value is skipped, but where the previous line holds an even
// root of an even power (holds_even_root_of_even_power) and the next has no
// value for a root of a negative number: that point differs, the next line
// undefined there. Only the budget fails.
MathOutcome<LineComparison> compare_lines_numerically(const ScalarItem& previous, const ScalarItem& next,
                                                      const Expr& previous_expression, const Expr& next_expression,
                                                      const Notation& notation, ComputationBudget& budget);

// Both expressions approximated at the point, as a values witness whose
// evaluations hold approximate texts; none where either has no value.
std::optional<LineWitness> approximate_witness_at(const Expr& previous_expression, const Expr& next_expression,
                                                  const SymbolValues& point, const Notation& notation,
                                                  ComputationBudget& budget);

// "\approx " and the value with at most four decimals, trailing zeros
// dropped, in the notation's decimal mark ("{,}" for a comma). The sign of a
// negative value that rounds to zero is kept ("\approx -0").
std::string format_approximate_latex(double value, const Notation& notation);

}  // namespace kelvra::core

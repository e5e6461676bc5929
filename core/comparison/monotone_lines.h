#pragma once

// Inequalities whose two sides are one function that is monotone where it
// is defined: a logarithm of one base (log_2(x + 5) < 4, ln u < ln v, a sum
// of logarithms of one base), a power of one rational base with the
// unknown in its exponent (2^(x + 1) > 16), or a root of one index
// (√(x + 6) ≤ 3, ∛u < 2). Such a line holds exactly where the insides
// satisfy the relation the function keeps (or turns, for a base below 1)
// and where every inside is allowed: log_2(x + 5) < 4 is x + 5 < 16 with
// x + 5 > 0. The value-set comparisons chart that reading, so every step
// out of such a line is judged exactly, and the reading's conditions say
// where the line has a value at all.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/budget.h"
#include "core/comparison/line_comparison.h"
#include "core/errors.h"
#include "core/expr.h"

namespace kelvra::core {

// Most times one logarithm may be counted in a side (2·ln x, −3·log x), and
// the highest index of a root, read as a power of the inside: the charts
// stop at degree two, so a larger count only makes a reading that is never
// charted.
inline constexpr std::int64_t kMonotoneLogCountLimit = 4;
inline constexpr std::uint32_t kMonotoneRootIndexLimit = 6;
// Largest exponent of a logarithm's base (log_2 u < 12 is u < 2^12) worked
// out: past it, the number is no value a working writes.
inline constexpr std::int64_t kMonotoneBaseExponentLimit = 64;

// The reading of a monotone inequality: the relation of the insides first,
// then the conditions under which the line has a value (each inside of a
// logarithm positive, each inside of an even root not negative).
struct MonotoneReading {
  std::vector<ScalarRelation> relations;
  std::size_t conditions = 0;  // how many of the relations, at the end, are conditions
  // The function decreases (a base below 1): the relation of the insides
  // has the line's sign turned. The base as the line writes it.
  bool decreasing = false;
  std::optional<BoundedRational> base;
  // A power against a number: the number, its exponent over the common
  // base and that base (16 = 2^4).
  std::optional<BoundedRational> number;
  std::int64_t number_exponent = 0;
  std::optional<BoundedRational> common_base;
};

// The reading of one inequality (lt, le, gt, ge) of these shapes; none for
// any other line, and for a shape whose numbers have no exact value (ln u < 2,
// 3^x > 10).
MathOutcome<std::optional<MonotoneReading>> read_monotone_inequality(const ScalarItem& line, ComputationBudget& budget);

// The line as the sign charts read it: each monotone relation of a single
// relation or of relations joined by "and" replaced by its reading; none
// when no relation of it is monotone.
MathOutcome<std::optional<ScalarItem>> monotone_algebraic_line(const ScalarItem& line, ComputationBudget& budget);

// The conditions alone of the line's monotone relations (joined by "and");
// none when the line has none.
MathOutcome<std::optional<ScalarItem>> monotone_domain(const ScalarItem& line, ComputationBudget& budget);

// previous and next compared only where `domain_line` has a value: each
// line, read as the charts read it, joined to the domain's conditions. None
// when `domain_line` has no conditions or a line is neither one relation nor
// relations joined by "and"; the comparison's outcome otherwise.
MathOutcome<std::optional<LineComparison>> compare_within_domain(const ScalarItem& domain_line,
                                                                 const ScalarItem& previous, const ScalarItem& next,
                                                                 ComputationBudget& budget);

// The same where the next line is a union of members (−5 ≤ x ≤ −3 or
// 3 ≤ x ≤ 5), each joined to the domain's conditions.
MathOutcome<std::optional<LineComparison>> compare_union_within_domain(const ScalarItem& domain_line,
                                                                       const ScalarItem& previous,
                                                                       std::span<const ScalarItem> members,
                                                                       ComputationBudget& budget);

// True when `previous` is a monotone inequality whose function decreases
// and `next` says, where `previous` has a value, what its insides' relation
// says with the sign kept: log_0.5(x) > 2, then x > 1/4. The right line,
// the insides' relation, is written to `right`.
MathOutcome<bool> sign_kept_where_decreasing(const ScalarItem& previous, const ScalarItem& next,
                                             std::optional<ScalarItem>& right, ComputationBudget& budget);

// A power against a number whose exponent was taken wrong: 2^(x + 1) > 16,
// then x + 1 > 3, where the next line says exactly what the exponents'
// relation says with `written` for the number's exponent. The base is the
// common base on the side of 1 the power is written in (1/8 = (1/2)^3), the
// exponents over it. Or a logarithm against a number whose power of the
// base was worked out wrong (`logarithm`): log_3(t − 4) ≤ 2, then
// t − 4 ≤ 6, where the next line says, where the first has a value, what
// the insides' relation says with `written` for the number 3^2.
struct ExponentTakenWrong {
  BoundedRational number;
  BoundedRational base;
  BoundedRational exponent;
  BoundedRational written;
  ScalarItem right;
  bool logarithm = false;
};
MathOutcome<std::optional<ExponentTakenWrong>> exponent_taken_wrong(const ScalarItem& previous, const ScalarItem& next,
                                                                    ComputationBudget& budget);

}  // namespace kelvra::core

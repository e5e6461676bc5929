#pragma once

// Equations with the unknown in an exponent over one base: 3^x = 243,
// 3^x = 3^5, 8^x = 4 and 2^(3x) = 2^2. For a base b > 0 with b ≠ 1 the power
// b^t takes every positive value once, so b^u = b^v holds exactly where
// u = v: every base and every positive number of such a line is written as a
// power of one common base g (8 = 2^3, 1/4 = 2^−2, 243 = 3^5), and the line
// becomes the equation of its exponents (3x = 2), which the exact
// comparisons judge where the powers have no exact value.

#include <cstdint>
#include <optional>
#include <utility>

#include "core/budget.h"
#include "core/comparison/line_comparison.h"
#include "core/errors.h"
#include "core/expr.h"

namespace kelvra::core {

// The equation of the exponents of a line whose two sides are each a power
// of a positive rational base (not 1) with the unknown in its exponent, or
// a positive rational, at least one side a power, all of them powers of one
// common base: 8^x = 4 gives 3·x = 2. None for any other line, and for a
// positive number that is no power of the common base (3^x = 10).
MathOutcome<std::optional<ScalarItem>> exponent_equation(const ScalarItem& line, ComputationBudget& budget);

// The same reading of a relation with any operator. An inequality is read
// over a common base on the side of 1 its first power is written in, with
// the sign turned below 1, where the power decreases: (1/2)^x > 4 gives
// x < −2, 2^(x + 1) > 16 gives x + 1 > 4. What an inequality's slips need
// beside the exponents' relation: the common base, the first power's base
// as written and whether it is below 1, and the number side with its
// exponent over the common base.
struct ExponentRelation {
  item::Relation exponents;
  BoundedRational base;
  // The base of the first power as written, and whether it is below 1.
  BoundedRational written_base;
  bool base_below_one = false;
  struct Number {
    BoundedRational value;
    std::int64_t exponent = 0;
  };
  std::optional<Number> number;
};
MathOutcome<std::optional<ExponentRelation>> exponent_relation(const ScalarItem& line, ComputationBudget& budget);

// The two lines with each such equation replaced by its exponents'
// equation; none when neither line is one.
MathOutcome<std::optional<std::pair<ScalarItem, ScalarItem>>> exponent_equation_lines(const ScalarItem& previous,
                                                                                      const ScalarItem& next,
                                                                                      ComputationBudget& budget);

// A comparison of the rewritten lines told of the lines as written: a
// values witness is evaluated again on the written lines at the same point
// (3^x = 243 at x = 4 shows 81 and 243), kept as it is where the written
// lines have no exact value there. An equation of logarithms reduced to
// its arguments' (compare_reduced_answer_lines) is told of the same way.
MathOutcome<LineComparison> restate_exponent_witness(MathOutcome<LineComparison> compared, const ScalarItem& previous,
                                                     const ScalarItem& next, ComputationBudget& budget);

}  // namespace kelvra::core

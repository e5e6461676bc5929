#pragma once

// Two joined equations in two unknowns (x + y = 3 and x − y = 1) classified
// by their common solutions: whether the line is such a pair at all and, if
// it is, whether it has no solution, infinitely many or exactly one point.
// The line comparisons, the slip detectors and the answer marking share it.

#include <map>
#include <string>
#include <variant>

#include "core/budget.h"
#include "core/errors.h"
#include "core/expr.h"
#include "core/rational.h"

namespace kelvra::core {

namespace equation_pair {
// Not two affine equations in exactly two unknowns joined by "and".
struct NotAPair {
  friend bool operator==(const NotAPair&, const NotAPair&) = default;
};
// The two equations contradict each other.
struct NoSolution {
  friend bool operator==(const NoSolution&, const NoSolution&) = default;
};
// The equations leave at least one free direction.
struct InfinitelyMany {
  friend bool operator==(const InfinitelyMany&, const InfinitelyMany&) = default;
};
// The single common solution, by unknown.
struct OnePoint {
  std::map<std::string, BoundedRational> values;
  friend bool operator==(const OnePoint&, const OnePoint&) = default;
};
}  // namespace equation_pair

// Callers that keep the case as a number use its index, 0 to 3.
using EquationPairSolution = std::variant<equation_pair::NotAPair, equation_pair::NoSolution,
                                          equation_pair::InfinitelyMany, equation_pair::OnePoint>;

// Anything that merely does not fit the shape (another joiner or count, a
// member that is not an equation, a denominator with an unknown, a square or
// a product of unknowns) is NotAPair, never an error. Failures of the
// rational forms and of the linear solver pass through; verification_failed
// when the solver's point cannot be read.
MathOutcome<EquationPairSolution> solve_equation_pair(const ScalarItem& item, ComputationBudget& budget);

}  // namespace kelvra::core

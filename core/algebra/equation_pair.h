#pragma once

// Two joined equations in two unknowns (x + y = 3 and x − y = 1) classified
// by their common solutions: whether the line is such a pair at all and, if
// it is, whether it has no solution, infinitely many or exactly one point.
// The line comparisons, the slip detectors and the answer marking share it.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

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

// The common solutions of equations joined by "and", in the given unknowns:
// empty, or a point with one direction per free unknown (the solutions are
// the point plus any mix of the directions). Each vector holds one value per
// unknown, in their order.
struct JoinedEquationSolutions {
  bool empty = false;
  std::vector<BoundedRational> origin;
  std::vector<std::vector<BoundedRational>> basis;
  friend bool operator==(const JoinedEquationSolutions&, const JoinedEquationSolutions&) = default;
};

// None when the item is not two or more equations joined by "and", or when
// an equation is not affine in the unknowns (a square, a product, an
// unknown in a denominator, a letter outside them, a value with no exact
// rational form), or when there are more equations or unknowns than the
// linear solver takes. Failures of the forms and of the solver otherwise
// pass through; verification_failed when its answer cannot be read.
MathOutcome<std::optional<JoinedEquationSolutions>> solve_joined_equations(const ScalarItem& item,
                                                                           std::span<const std::string> unknowns,
                                                                           ComputationBudget& budget);

// The one common solution, by letter, of two or more equations joined by
// "and" in every letter they hold (x + y + z = 20 and x − y = 2 and z = 6 is
// x = 8, y = 6, z = 6); none when they have none or more than one, or when
// they do not fit solve_joined_equations. Its failures pass through.
MathOutcome<std::optional<std::map<std::string, BoundedRational>>> joined_equations_one_point(
    const ScalarItem& item, ComputationBudget& budget);

}  // namespace kelvra::core

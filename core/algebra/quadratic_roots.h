#pragma once

// Exact roots of polynomial equations of degree at most two in one unknown,
// and the questions the solvers ask about them: which of two roots is
// smaller, which rational lies between two roots, what sign a polynomial
// takes at a root and whether it vanishes there. An irrational root is kept
// as the smaller ("minus") or larger ("plus") root of a monic x² + b·x + c
// and compared by exact bisection, never rounded.

#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/algebra/real_root.h"
#include "core/budget.h"
#include "core/errors.h"
#include "core/rational.h"
#include "core/rational_forms/polynomial.h"

namespace kelvra::core {

// The highest degree solved exactly.
inline constexpr std::uint16_t kExactSolveDegreeLimit = 2;

struct SolvedRoot {
  RealRoot root;
  // 1 for a simple root, 2 for the double root of a quadratic.
  std::uint32_t multiplicity = 1;
  friend bool operator==(const SolvedRoot&, const SolvedRoot&) = default;
};

// lower ≤ root ≤ upper; [v, v] for a rational root v. An irrational root
// lies strictly inside its bounds.
struct RootBounds {
  BoundedRational lower;
  BoundedRational upper;
  friend bool operator==(const RootBounds&, const RootBounds&) = default;
};

// The roots of polynomial = 0 in `unknown`, in increasing order for real
// roots, made monic (a = 1). With `complex_domain` the two roots of a
// quadratic with negative discriminant are kept as quadratic roots; over the
// reals there are none. A polynomial without the unknown has no roots.
// degree_unavailable above degree two, needs_context for another symbol.
MathOutcome<std::vector<SolvedRoot>> solve_quadratic_exact(const Polynomial& polynomial, std::string_view unknown,
                                                           bool complex_domain, ComputationBudget& budget);

// A rational root v: [v, v]. A quadratic root: with R = 1 + max(|b|, |c|)
// and the vertex −b/2, [−R, vertex] on "minus" and [vertex, R] otherwise.
MathOutcome<RootBounds> initial_root_bounds(const RealRoot& root);

// One bisection step of a quadratic root's bounds; nothing for a rational
// root. On failure the bounds are unchanged.
MathOutcome<void> refine_root_bounds(const RealRoot& root, RootBounds& bounds, ComputationBudget& budget);

// The order of the values of two real roots; two different roots always
// separate, so only the budget (or the 256-bit bound) ends the search.
MathOutcome<std::strong_ordering> compare_real_roots(const RealRoot& x, const RealRoot& y,
                                                     ComputationBudget& budget);

// A rational strictly between the roots (left < right as given); an absent
// end is unbounded: 0 with neither, one past the first bounds with one.
MathOutcome<BoundedRational> rational_between_roots(const std::optional<RealRoot>& left,
                                                    const std::optional<RealRoot>& right, ComputationBudget& budget);

// The sign of the polynomial's value at the root, as its order against 0.
MathOutcome<std::strong_ordering> evaluate_at_quadratic_root(const RealRoot& root, const Polynomial& polynomial,
                                                             std::string_view unknown, ComputationBudget& budget);

// Whether the polynomial's value at the root is exactly 0: the exact
// substitution check of a root.
MathOutcome<bool> vanishes_at_quadratic_root(const RealRoot& root, const Polynomial& polynomial,
                                             std::string_view unknown, ComputationBudget& budget);

}  // namespace kelvra::core

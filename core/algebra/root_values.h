#pragma once

// Exact work at the roots the solver hands out: the value of a polynomial at
// a rational root or at an irrational root of a monic quadratic, and the
// LaTeX of such roots and of the intervals of a solution set.

#include <string>
#include <string_view>

#include "core/algebra/real_root.h"
#include "core/budget.h"
#include "core/errors.h"
#include "core/rational.h"
#include "core/rational_forms/polynomial.h"

namespace kelvra::core {

// A number of the field of a root x, written multiple·x + constant. At a
// rational root the multiple is always 0.
struct ValueAtRoot {
  BoundedRational multiple;
  BoundedRational constant;
  friend bool operator==(const ValueAtRoot&, const ValueAtRoot&) = default;
};

// The polynomial in `unknown` at the root. A rational root v gives (0, P(v))
// by Horner's rule, two budget steps a coefficient. At a root of
// x² + b·x + c (only b and c are read) the polynomial is reduced modulo that
// quadratic, four budget steps a coefficient. needs_context when another
// symbol remains; the arithmetic's and the budget's errors pass through.
MathOutcome<ValueAtRoot> evaluate_polynomial_at_quadratic_root(const RealRoot& root, const Polynomial& polynomial,
                                                               std::string_view unknown, ComputationBudget& budget);

// A rational root as its LaTeX; a quadratic root by the quadratic formula
// over its a, b, c, the sign before the radical "-" on the branch "minus"
// and "+" on any other.
std::string quadratic_root_latex(const RealRoot& root);

// "\{r\}" when both ends are the same root (whatever the flags); otherwise
// brackets by the flags around the ends, an absent end being -\infty or
// \infty: "[2, 5)", "(-\infty, 3)".
std::string interval_latex(const RootInterval& interval);

}  // namespace kelvra::core

#pragma once

// The roots that the comparison of two single-equation lines compares: the
// exact distinct roots of an equation that survive its definedness
// conditions, and, for a line that only has floating-point values, the one
// root of a function that behaves like (a·x + b)/(c·x + d).

#include <optional>
#include <string_view>
#include <vector>

#include "core/algebra/real_root.h"
#include "core/budget.h"
#include "core/errors.h"
#include "core/expr.h"
#include "core/rational_forms/rational_form.h"

namespace kelvra::core {

// Below this a pivot of the fitted system or the slope of the fitted
// numerator counts as zero.
inline constexpr double kLinearFractionalPivotThreshold = 1e-12;
// The fit tolerance is this times the largest of 1 and the magnitudes of the
// four sampled values.
inline constexpr double kLinearFractionalFitTolerance = 1e-9;
// Values of the sample points a fit needs: three to fit, one to check.
inline constexpr std::size_t kLinearFractionalSampleCount = 4;

struct EquationRoots {
  // Absent when every admissible value solves the equation (its numerator
  // is zero); otherwise its distinct admissible roots, without multiplicities,
  // in the order the solver gives them.
  std::optional<std::vector<RealRoot>> roots;

  bool every_value() const { return !roots.has_value(); }
  friend bool operator==(const EquationRoots&, const EquationRoots&) = default;
};

// The roots of form = 0 in the unknown (degree at most two), each kept only
// when no definedness condition vanishes there. The failures of the solver
// and of the condition tests are the result.
MathOutcome<EquationRoots> admissible_equation_roots(const RationalForm& form, std::string_view unknown,
                                                     bool complex_domain, ComputationBudget& budget);

// The root of expression = 0 when the expression, sampled in floating point,
// fits (a·x + b)/(c·x + 1) or else (a·x + b)/(x + c) and vanishes at −b/a.
// None on any numerical doubt: fewer than four sample values, a tiny pivot,
// a flat numerator, a misfit check point, a candidate that does not vanish.
std::optional<double> numeric_linear_fractional_root(const Expr& expression, std::string_view unknown,
                                                     ComputationBudget& budget);

}  // namespace kelvra::core

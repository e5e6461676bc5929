#include "core/calculus/derivatives.h"

namespace kelvra::core {

MathError derivative_unavailable_error() {
  return math_error_with_code("derivative_unavailable",
                              "Kelvra takes this derivative in a later version: |x|, an angle in degrees, or more "
                              "than the third.");
}

MathOutcome<Expr> compute_derivative(const Expr&, std::string_view, std::uint8_t, const std::optional<Expr>&,
                                     const ExprDefinitions&, ComputationBudget& budget) {
  if (auto checked = check_computation_budget(budget, 0); !checked) return std::unexpected(checked.error());
  // The differentiation rules are not in this version yet: every derivative
  // is one it cannot take.
  return std::unexpected(derivative_unavailable_error());
}

}  // namespace kelvra::core

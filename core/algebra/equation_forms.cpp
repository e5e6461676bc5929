/*
 * Tests equation forms by exact arithmetic, one function trying a common divisor with each
 * condition until one contains the unknown, the other comparing coefficients term by term, and
 * both return a failed computation as an error, not as false.
 */
#include "core/algebra/equation_forms.h"

#include <optional>
#include <utility>

namespace kelvra::core {

MathOutcome<bool> form_shares_factor_with_condition(const RationalForm& form, std::string_view unknown,
                                                    ComputationBudget& budget) {
  if (polynomial_degree_in(form.numerator, unknown) == 0) return false;
  for (const Polynomial& condition : form.conditions) {
    MathOutcome<Polynomial> common = polynomial_gcd_in(form.numerator, condition, unknown, budget);
    if (!common) return std::unexpected(std::move(common.error()));
    if (polynomial_degree_in(*common, unknown) >= 1) return true;
  }
  return false;
}

MathOutcome<bool> polynomials_proportional(const Polynomial& first, const Polynomial& second) {
  if (first.is_zero() || second.is_zero()) return first.is_zero() && second.is_zero();
  // With equal sizes, finding every monomial of `first` in `second` proves the two sets the same,
  // so `second` needs no walk of its own.
  if (first.size() != second.size()) return false;
  std::optional<BoundedRational> ratio;
  for (const auto& [monomial, coefficient] : first.terms()) {
    const auto match = second.terms().find(monomial);
    if (match == second.terms().end()) return false;
    MathOutcome<BoundedRational> quotient = rational_divide(coefficient, match->second);
    if (!quotient) return std::unexpected(std::move(quotient.error()));
    if (!ratio) {
      ratio = std::move(*quotient);
    } else if (*quotient != *ratio) {
      return false;
    }
  }
  return true;
}

}  // namespace kelvra::core

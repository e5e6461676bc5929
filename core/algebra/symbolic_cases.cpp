/*
 * Solves an equation linear in the target by splitting on whether its polynomial coefficients
 * vanish. The solver first refuses forms that are not linear, then splits the numerator into the
 * target's coefficient and the rest, and adds up to three cases in a fixed order: quotient, every
 * value, no value. The helpers above it build the JSON of one case or one solution, and the same
 * restrictions are written into every solution and at the top of the answer.
 */
#include "core/algebra/symbolic_cases.h"

#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "core/algebra/rational_form_json.h"
#include "core/algebra/solving_helpers.h"
#include "core/latex.h"
#include "core/value_json/expr_json.h"

namespace kelvra::core {
namespace {

// Not the opposite of is_zero_constant: for a polynomial such as k both are false, because its
// value depends on the parameter. A case is left out only when one of these tests settles it.
bool is_nonzero_constant(const Polynomial& polynomial) {
  const auto constant = polynomial_constant_value(polynomial);
  return constant && !rational_is_zero(*constant);
}

bool is_zero_constant(const Polynomial& polynomial) {
  const auto constant = polynomial_constant_value(polynomial);
  return constant && rational_is_zero(*constant);
}

nlohmann::json case_object(nlohmann::json conditions, nlohmann::json result) {
  nlohmann::json out = nlohmann::json::object();
  out["conditions"] = std::move(conditions);
  out["result"] = std::move(result);
  return out;
}

// Every value or no value of the target, under the case's conditions.
nlohmann::json degenerate_solution(std::string_view set, const nlohmann::json& restrictions, std::string_view target,
                                   bool complex_domain) {
  // "values" stays empty for both sets; only "set" tells every value ("domain") from none
  // ("empty").
  nlohmann::json out = nlohmann::json::object();
  out["domain"] = solving_domain_value(complex_domain);
  out["kind"] = "solutions";
  out["restrictions"] = restrictions;
  out["set"] = std::string(set);
  out["targetSymbolId"] = std::string(target);
  out["values"] = nlohmann::json::array();
  return out;
}

// target = numerator / denominator, the quotient left as written.
nlohmann::json quotient_solution(const Polynomial& numerator, const Polynomial& denominator,
                                 const nlohmann::json& restrictions, std::string_view target, bool complex_domain) {
  // The notation and the wire value are both made from this one expression, so they cannot
  // disagree. Nothing is reduced: 2x + 4 = 0 gives −4/2.
  const Expr value{expr::Divide{polynomial_to_expr(numerator), polynomial_to_expr(denominator)}};
  nlohmann::json out = nlohmann::json::object();
  out["domain"] = solving_domain_value(complex_domain);
  out["kind"] = "symbolicSolution";
  out["notation"] = std::string(symbol_display_name(target)) + " = " + expr_to_latex(value);
  out["restrictions"] = restrictions;
  out["targetSymbolId"] = std::string(target);
  out["value"] = wire_write_expr_value(value);
  return out;
}

}  // namespace

MathOutcome<nlohmann::json> solve_symbolic_linear(const RationalForm& form, std::string_view target,
                                                  bool complex_domain, ComputationBudget& budget) {
  // Degree 0 in the numerator is accepted too, so m = 0 is answered with the two degenerate cases.
  bool linear =
      polynomial_degree_in(form.numerator, target) <= 1 && polynomial_degree_in(form.denominator, target) == 0;
  // A cancelled factor can leave the target in a condition alone: x/x = k has no x left in its
  // form, yet its condition still holds x, and a restriction must concern parameters only.
  for (const Polynomial& condition : form.conditions) linear = linear && polynomial_degree_in(condition, target) == 0;
  if (!linear) {
    return std::unexpected(math_error_with_code(
        kCodeSymbolicLinearRequired, "Use a linear polynomial in the chosen target with parameter-only restrictions."));
  }

  // Relies on the degree check above. For k·x + m the coefficient is k and the rest is m, so the
  // quotient is (−m)/k.
  auto [coefficient, rest] = split_linear_in_letter(form.numerator, target);
  const Polynomial negated_rest = polynomial_negate(rest);
  const nlohmann::json restrictions = polynomials_to_json(form.conditions);

  nlohmann::json cases = nlohmann::json::array();
  // For the zero polynomial the condition 0 ≠ 0 can never hold, and the quotient would have a zero
  // denominator.
  if (!coefficient.is_zero()) {
    cases.push_back(case_object(nlohmann::json::array({wire_write_polynomial_condition_value(coefficient, "ne")}),
                                quotient_solution(negated_rest, coefficient, restrictions, target, complex_domain)));
  }
  // With a nonzero constant coefficient neither degenerate case can occur;
  // a nonzero constant rest rules out every value, a zero one no value.
  if (!is_nonzero_constant(coefficient) && !is_nonzero_constant(rest)) {
    cases.push_back(case_object(nlohmann::json::array({wire_write_polynomial_condition_value(coefficient, "eq"),
                                                       wire_write_polynomial_condition_value(rest, "eq")}),
                                degenerate_solution("domain", restrictions, target, complex_domain)));
  }
  // For k·x = 1 the rest is −1, so the case above is left out and this one stays. For x = x the
  // rest is 0 and the reverse happens.
  if (!is_nonzero_constant(coefficient) && !is_zero_constant(rest)) {
    cases.push_back(case_object(nlohmann::json::array({wire_write_polynomial_condition_value(coefficient, "eq"),
                                                       wire_write_polynomial_condition_value(rest, "ne")}),
                                degenerate_solution("empty", restrictions, target, complex_domain)));
  }
  // Charges one step per case and also notices a cancellation or a passed deadline before the
  // answer is given.
  if (auto checked = check_computation_budget(budget, cases.size()); !checked) {
    return std::unexpected(std::move(checked.error()));
  }

  nlohmann::json answer = nlohmann::json::object();
  answer["cases"] = std::move(cases);
  answer["claim"] = "completeConditionalSolutions";
  answer["conditions"] = restrictions;
  // Holds because the coefficient is either nonzero, or zero with a zero or a nonzero rest; the
  // cases left out have conditions that cannot be met.
  answer["exhaustive"] = true;
  answer["kind"] = "cases";
  return answer;
}

}  // namespace kelvra::core

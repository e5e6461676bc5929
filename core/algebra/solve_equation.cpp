#include "core/algebra/solve_equation.h"

#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/algebra/quadratic_roots.h"
#include "core/algebra/rational_form_json.h"
#include "core/algebra/real_root_json.h"
#include "core/algebra/root_values.h"
#include "core/algebra/solving_helpers.h"

namespace kelvra::core {
namespace {

// The first condition that vanishes at the root rejects it.
MathOutcome<bool> root_is_admissible(const RealRoot& root, const RationalForm& form, std::string_view target,
                                ComputationBudget& budget) {
  for (const Polynomial& condition : form.conditions) {
    auto vanishes = vanishes_at_quadratic_root(root, condition, target, budget);
    if (!vanishes) return std::unexpected(std::move(vanishes.error()));
    if (*vanishes) return false;
  }
  return true;
}

nlohmann::json solution_value_object(const SolvedRoot& solved) {
  nlohmann::json value = nlohmann::json::object();
  value["exact"] = wire_write_real_root_value(solved.root);
  value["multiplicity"] = solved.multiplicity;
  value["notation"] = quadratic_root_latex(solved.root);
  return value;
}

}  // namespace

MathOutcome<EquationSolutions> solve_equation_roots(const RationalForm& form, std::string_view target,
                                                bool complex_domain, ComputationBudget& budget) {
  // Only that numerator and conditions are polynomials in the target alone.
  if (auto read = polynomial_coefficients_in(form.numerator, target); !read) {
    return std::unexpected(std::move(read.error()));
  }
  for (const Polynomial& condition : form.conditions) {
    if (auto read = polynomial_coefficients_in(condition, target); !read) {
      return std::unexpected(std::move(read.error()));
    }
  }

  EquationSolutions roots;
  if (form.numerator.is_zero()) {
    roots.whole_domain = true;
    return roots;
  }
  auto solved_roots = solve_quadratic_exact(form.numerator, target, complex_domain, budget);
  if (!solved_roots) return std::unexpected(std::move(solved_roots.error()));
  for (SolvedRoot& solved : *solved_roots) {
    auto admissible = root_is_admissible(solved.root, form, target, budget);
    if (!admissible) return std::unexpected(std::move(admissible.error()));
    if (*admissible) roots.admitted.push_back(std::move(solved));
  }
  return roots;
}

MathOutcome<nlohmann::json> solve_equation_exact(const RationalForm& form, std::string_view target,
                                                 bool complex_domain, ComputationBudget& budget) {
  auto roots = solve_equation_roots(form, target, complex_domain, budget);
  if (!roots) return std::unexpected(std::move(roots.error()));
  std::string set = "domain";
  nlohmann::json values = nlohmann::json::array();
  if (!roots->whole_domain) {
    for (const SolvedRoot& solved : roots->admitted) values.push_back(solution_value_object(solved));
    set = values.empty() ? "empty" : "finite";
  }

  nlohmann::json conditions = polynomials_to_json(form.conditions);
  nlohmann::json answer = nlohmann::json::object();
  answer["conditions"] = conditions;
  answer["domain"] = solving_domain_value(complex_domain);
  answer["kind"] = "solutions";
  answer["restrictions"] = std::move(conditions);
  answer["set"] = std::move(set);
  answer["targetSymbolId"] = std::string(target);
  answer["values"] = std::move(values);
  answer["verification"] = kSolveVerificationText;
  return answer;
}

}  // namespace kelvra::core

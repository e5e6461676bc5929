/*
 * Solves `form` = 0 by finding the exact roots of the numerator and discarding those at which a
 * definedness condition vanishes. The root search is separate from the record:
 * solve_equation_roots validates, solves and filters, and solve_equation_exact turns its result
 * into the JSON answer. Failures travel upward unchanged as the error of the outcome, and the one
 * budget is handed down through the solving and the root checks.
 */
#include "core/algebra/solve_equation.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/algebra/quadratic_roots.h"
#include "core/algebra/rational_form_json.h"
#include "core/algebra/real_root_json.h"
#include "core/algebra/root_values.h"
#include "core/algebra/solving_helpers.h"
#include "core/json/codec.h"

namespace kelvra::core {
namespace {

// The first condition that vanishes at the root rejects it.
MathOutcome<bool> root_is_admissible(const RealRoot& root, const RationalForm& form, std::string_view target,
                                ComputationBudget& budget) {
  // A failed test is handed up as an error; reading it as "does not vanish" would admit a root
  // that was never checked.
  for (const Polynomial& condition : form.conditions) {
    auto vanishes = vanishes_at_quadratic_root(root, condition, target, budget);
    if (!vanishes) return std::unexpected(std::move(vanishes.error()));
    if (*vanishes) return false;
  }
  return true;
}

// One admitted root of the answer.
struct SolvedValue {
  // The root is kept in exact form, and `notation` is its LaTeX text.
  RealRoot exact;
  std::uint32_t multiplicity = 1;
  std::string notation;
};

const JsonRecord<SolvedValue>& json_record(JsonType<SolvedValue>) {
  // Built on the first call and shared afterwards, so the returned reference stays valid.
  static const JsonRecord<SolvedValue> record(
      "SolvedValue", JsonUnknownKeys::Skip,
      {json_field<&SolvedValue::exact>("exact"), json_field<&SolvedValue::multiplicity>("multiplicity"),
       json_field<&SolvedValue::notation>("notation")});
  return record;
}

// The answer of the solve operation; the restrictions are the conditions.
struct EquationAnswer {
  JsonBox conditions;
  std::string domain;
  std::string kind = "solutions";
  JsonBox restrictions;
  // The default stands when the equation holds wherever it is defined. An empty `values` therefore
  // does not mean "no solution" by itself; readers have to look at `set`.
  std::string set = "domain";
  std::string target_symbol_id;
  std::vector<SolvedValue> values;
  std::string verification = std::string(kSolveVerificationText);
};

const JsonRecord<EquationAnswer>& json_record(JsonType<EquationAnswer>) {
  using A = EquationAnswer;
  static const JsonRecord<A> record(
      "EquationAnswer", JsonUnknownKeys::Skip,
      {json_field<&A::conditions>("conditions"), json_field<&A::domain>("domain"), json_field<&A::kind>("kind"),
       json_field<&A::restrictions>("restrictions"), json_field<&A::set>("set"),
       json_field<&A::target_symbol_id>("targetSymbolId"), json_field<&A::values>("values"),
       json_field<&A::verification>("verification")});
  return record;
}

}  // namespace

MathOutcome<EquationSolutions> solve_equation_roots(const RationalForm& form, std::string_view target,
                                                bool complex_domain, ComputationBudget& budget) {
  // Only that numerator and conditions are polynomials in the target alone.
  if (auto read = polynomial_coefficients_in(form.numerator, target); !read) {
    return std::unexpected(std::move(read.error()));
  }
  // The conditions are read before the numerator is tested for zero or solved, so a condition in
  // another symbol is refused even where no root would ever meet it.
  for (const Polynomial& condition : form.conditions) {
    if (auto read = polynomial_coefficients_in(condition, target); !read) {
      return std::unexpected(std::move(read.error()));
    }
  }

  EquationSolutions roots;
  // For x/x = 1 the numerator is 0 and there is no finite list of roots to check. What remains of
  // the equation is its conditions, which the answer carries separately.
  if (form.numerator.is_zero()) {
    roots.whole_domain = true;
    return roots;
  }
  auto solved_roots = solve_quadratic_exact(form.numerator, target, complex_domain, budget);
  if (!solved_roots) return std::unexpected(std::move(solved_roots.error()));
  for (SolvedRoot& solved : *solved_roots) {
    auto admissible = root_is_admissible(solved.root, form, target, budget);
    if (!admissible) return std::unexpected(std::move(admissible.error()));
    // The root is moved out only after the check has used it; a rejected one is simply left
    // behind.
    if (*admissible) roots.admitted.push_back(std::move(solved));
  }
  return roots;
}

MathOutcome<JsonBox> solve_equation_exact(const RationalForm& form, std::string_view target, bool complex_domain,
                                          ComputationBudget& budget) {
  auto roots = solve_equation_roots(form, target, complex_domain, budget);
  if (!roots) return std::unexpected(std::move(roots.error()));
  EquationAnswer answer;
  if (!roots->whole_domain) {
    for (SolvedRoot& solved : roots->admitted) {
      // The text must be made before the next line moves the root away.
      std::string notation = quadratic_root_latex(solved.root);
      answer.values.push_back(SolvedValue{std::move(solved.root), solved.multiplicity, std::move(notation)});
    }
    answer.set = answer.values.empty() ? "empty" : "finite";
  }
  answer.conditions = polynomials_to_json(form.conditions);
  answer.domain = solving_domain_value(complex_domain);
  // Copied from `conditions`, so this has to follow the assignment above, or the restrictions
  // would be empty.
  answer.restrictions = answer.conditions;
  answer.target_symbol_id = std::string(target);
  return write_json_box(answer);
}

}  // namespace kelvra::core

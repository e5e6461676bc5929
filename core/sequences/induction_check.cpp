#include "core/sequences/induction_check.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/json/member.h"
#include "core/sequences/symbolic_evaluation.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {
namespace {

MathError induction_unavailable(std::string_view message) { return math_error_with_code("check_unavailable", message); }

// The base cases of a recurrence, one per initial term in order, each
// evaluated exactly and compared with the candidate at its index.
MathOutcome<nlohmann::json> induction_base_cases(const SequenceSpecification& specification,
                                                 const sequence_definition::Recurrence& recurrence,
                                                 const ParameterValues& values, const ProofPolynomial& candidate,
                                                 SequenceMeter& meter) {
  nlohmann::json cases = nlohmann::json::array();
  for (std::size_t j = 0; j < recurrence.seeds.size(); ++j) {
    const std::int64_t at = specification.first + static_cast<std::int64_t>(j);
    auto actual = sequences_evaluate_expression(recurrence.seeds[j], at, values, {}, meter);
    if (!actual) return std::unexpected(actual.error());
    auto claimed = proof_polynomial_evaluate_at_index(candidate, at, meter);
    if (!claimed) return std::unexpected(claimed.error());
    if (*actual != *claimed) return std::unexpected(induction_unavailable("The candidate does not match every initial term."));
    cases.push_back(json_object_of("index", at, "actual", wire_write_rational_value(*actual), "candidate",
                                   wire_write_rational_value(*claimed), "outcome", "established"));
  }
  return cases;
}

}  // namespace

MathOutcome<nlohmann::json> sequences_check_polynomial_identity(const SequenceSpecification& specification,
                                                                const ParameterValues& values,
                                                                const ProofPolynomial& candidate,
                                                                SequenceMeter& meter) {
  const SequenceDefinition& definition = *specification.definition;
  const ProofPolynomial m = proof_polynomial_variable(kProofIndexSlot);
  nlohmann::json base_cases = nlohmann::json::array();
  MathOutcome<ProofPolynomial> rule = ProofPolynomial{};
  std::string_view rule_id;
  if (const auto* explicit_rule = std::get_if<sequence_definition::Explicit>(&definition)) {
    rule_id = "rational-polynomial-identity-v1";
    rule = sequences_expr_to_proof_polynomial(explicit_rule->body, values, m, {}, std::nullopt, meter);
  } else if (const auto* recurrence = std::get_if<sequence_definition::Recurrence>(&definition)) {
    rule_id = "natural-number-induction-v1";
    auto cases = induction_base_cases(specification, *recurrence, values, candidate, meter);
    if (!cases) return cases;
    base_cases = std::move(*cases);
    // P(m − k), …, P(m − 1), oldest first, so previous j stands for P(m − j);
    // built once and shared by every previous node of the rule.
    const auto k = static_cast<std::int64_t>(recurrence->seeds.size());
    std::vector<ProofPolynomial> earlier;
    earlier.reserve(recurrence->seeds.size());
    for (std::int64_t back = k; back >= 1; --back) {
      auto shifted = proof_polynomial_shift_index(candidate, -back, meter);
      if (!shifted) return std::unexpected(shifted.error());
      earlier.push_back(std::move(*shifted));
    }
    rule = sequences_expr_to_proof_polynomial(recurrence->body, values, m, earlier, std::nullopt, meter);
  } else {
    return std::unexpected(induction_unavailable("Check a supplied list on its finite domain."));
  }
  if (!rule) return std::unexpected(rule.error());
  auto residual = proof_polynomial_subtract(candidate, *rule, meter);
  if (!residual) return std::unexpected(residual.error());
  if (!residual->terms.empty()) {
    return std::unexpected(induction_unavailable("The general identity leaves residual " +
                                                 proof_polynomial_latex(*residual, specification.index) + "."));
  }
  const std::string term_formula = proof_polynomial_latex(candidate, specification.index);
  return json_object_of(
      "rule", rule_id, "baseIndex", specification.first, "baseCases", std::move(base_cases), "hypothesis",
      "The candidate gives each required earlier term.", "step",
      json_object_of("identityLatex", term_formula + " = " + proof_polynomial_latex(*rule, specification.index),
                     "residual", "0", "outcome", "established"),
      "termFormula", term_formula);
}

}  // namespace kelvra::core

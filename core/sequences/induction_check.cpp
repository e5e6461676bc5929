/*
 * Proves that a candidate polynomial gives the terms of a sequence and returns the proof as a JSON
 * certificate. The rule is turned into a polynomial in the index and subtracted from the
 * candidate, and an empty difference is the proof. For a recurrence the initial terms are compared
 * first, and shifted copies of the candidate then stand in for the earlier terms of the rule.
 * Failures leave before a certificate is built, so the records can carry their successful outcome
 * as a default. One meter is passed through all of this work.
 */
#include "core/sequences/induction_check.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/json/codec.h"
#include "core/sequences/symbolic_evaluation.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {
namespace {

// For refusals decided in this check. Errors from evaluation, conversion and polynomial arithmetic
// are passed on with their own code.
MathError induction_unavailable(std::string_view message) { return math_error_with_code("check_unavailable", message); }

// One initial term: its value and the candidate's at its index.
struct InductionBaseCase {
  // The sequence index, not the position in the list: with first index 1 the second initial term
  // has index 2.
  std::int64_t index = 0;
  BoundedRational actual;
  BoundedRational candidate;
  // Correct as a default because a case is created only after both values have compared equal.
  std::string outcome = "established";
};

const JsonRecord<InductionBaseCase>& json_record(JsonType<InductionBaseCase>) {
  using C = InductionBaseCase;
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid. The strings are the keys of the output, whatever the members are called.
  static const JsonRecord<C> record("InductionBaseCase", JsonUnknownKeys::Skip,
                                    {json_field<&C::index>("index"), json_field<&C::actual>("actual"),
                                     json_field<&C::candidate>("candidate"), json_field<&C::outcome>("outcome")});
  return record;
}

// The identity of the rule applied to the candidate with the candidate.
struct InductionStep {
  std::string identity_latex;
  // Never assigned later: a certificate is written only when the difference has no terms, which is
  // also printed as 0.
  std::string residual = "0";
  std::string outcome = "established";
};

const JsonRecord<InductionStep>& json_record(JsonType<InductionStep>) {
  using S = InductionStep;
  static const JsonRecord<S> record("InductionStep", JsonUnknownKeys::Skip,
                                    {json_field<&S::identity_latex>("identityLatex"),
                                     json_field<&S::residual>("residual"), json_field<&S::outcome>("outcome")});
  return record;
}

struct IdentityCertificate {
  std::string rule;
  std::int64_t base_index = 0;
  // Stays empty for an explicit rule, which needs no initial terms.
  std::vector<InductionBaseCase> base_cases;
  // Goes into the certificate of an explicit rule as well.
  std::string hypothesis = "The candidate gives each required earlier term.";
  InductionStep step;
  std::string term_formula;
};

const JsonRecord<IdentityCertificate>& json_record(JsonType<IdentityCertificate>) {
  using I = IdentityCertificate;
  static const JsonRecord<I> record(
      "IdentityCertificate", JsonUnknownKeys::Skip,
      {json_field<&I::rule>("rule"), json_field<&I::base_index>("baseIndex"),
       json_field<&I::base_cases>("baseCases"), json_field<&I::hypothesis>("hypothesis"),
       json_field<&I::step>("step"), json_field<&I::term_formula>("termFormula")});
  return record;
}

// The base cases of a recurrence, one per initial term in order, each
// evaluated exactly and compared with the candidate at its index.
MathOutcome<std::vector<InductionBaseCase>> induction_base_cases(const SequenceSpecification& specification,
                                                                 const sequence_definition::Recurrence& recurrence,
                                                                 const ParameterValues& values,
                                                                 const ProofPolynomial& candidate,
                                                                 SequenceMeter& meter) {
  std::vector<InductionBaseCase> cases;
  for (std::size_t j = 0; j < recurrence.seeds.size(); ++j) {
    // With first = 1, the seeds j = 0 and j = 1 belong to the indices 1 and 2.
    const std::int64_t at = specification.first + static_cast<std::int64_t>(j);
    auto actual = sequences_evaluate_expression(recurrence.seeds[j], at, values, {}, meter);
    if (!actual) return std::unexpected(actual.error());
    auto claimed = proof_polynomial_evaluate_at_index(candidate, at, meter);
    if (!claimed) return std::unexpected(claimed.error());
    // Both sides are exact rationals, so they are compared without a tolerance. The first mismatch
    // ends the check, and no partial list is returned.
    if (*actual != *claimed) return std::unexpected(induction_unavailable("The candidate does not match every initial term."));
    cases.push_back(InductionBaseCase{at, std::move(*actual), std::move(*claimed)});
  }
  return cases;
}

}  // namespace

// specification.definition must point to a definition. The candidate must use slot 0 for the same
// index as the rule, or the subtraction would compare unrelated monomials.
MathOutcome<JsonBox> sequences_check_polynomial_identity(const SequenceSpecification& specification,
                                                         const ParameterValues& values,
                                                         const ProofPolynomial& candidate, SequenceMeter& meter) {
  const SequenceDefinition& definition = *specification.definition;
  const ProofPolynomial m = proof_polynomial_variable(kProofIndexSlot);
  std::vector<InductionBaseCase> base_cases;
  // The zero polynomial is just a starting value: both branches that go on to the subtraction
  // assign the rule's polynomial or its error.
  MathOutcome<ProofPolynomial> rule = ProofPolynomial{};
  std::string_view rule_id;
  if (const auto* explicit_rule = std::get_if<sequence_definition::Explicit>(&definition)) {
    rule_id = "rational-polynomial-identity-v1";
    rule = sequences_expr_to_proof_polynomial(explicit_rule->body, values, m, {}, std::nullopt, meter);
  } else if (const auto* recurrence = std::get_if<sequence_definition::Recurrence>(&definition)) {
    rule_id = "natural-number-induction-v1";
    // Done before the candidate is shifted, so a missed initial term costs no shift work.
    auto cases = induction_base_cases(specification, *recurrence, values, candidate, meter);
    if (!cases) return std::unexpected(std::move(cases.error()));
    base_cases = std::move(*cases);
    // P(m − k), …, P(m − 1), oldest first, so previous j stands for P(m − j);
    // built once and shared by every previous node of the rule.
    const auto k = static_cast<std::int64_t>(recurrence->seeds.size());
    // For two seeds and P = m² this holds m² − 4m + 4, then m² − 2m + 1.
    std::vector<ProofPolynomial> earlier;
    earlier.reserve(recurrence->seeds.size());
    for (std::int64_t back = k; back >= 1; --back) {
      auto shifted = proof_polynomial_shift_index(candidate, -back, meter);
      if (!shifted) return std::unexpected(shifted.error());
      earlier.push_back(std::move(*shifted));
    }
    // Example: for the rule previous 1 + 2 and P = 2m + 1, the shifted candidate is 2m − 1, so the
    // rule becomes 2m + 1, which is P again.
    rule = sequences_expr_to_proof_polynomial(recurrence->body, values, m, earlier, std::nullopt, meter);
  } else {
    return std::unexpected(induction_unavailable("Check a supplied list on its finite domain."));
  }
  if (!rule) return std::unexpected(rule.error());
  auto residual = proof_polynomial_subtract(candidate, *rule, meter);
  if (!residual) return std::unexpected(residual.error());
  // Coefficients that cancel are removed from the map, so no terms means equality for every m, not
  // just for sampled indices. Candidate m² + 1 against rule m² leaves the term 1 and is refused.
  if (!residual->terms.empty()) {
    return std::unexpected(induction_unavailable("The general identity leaves residual " +
                                                 proof_polynomial_latex(*residual, specification.index) + "."));
  }
  IdentityCertificate certificate;
  certificate.rule = std::string(rule_id);
  certificate.base_index = specification.first;
  certificate.base_cases = std::move(base_cases);
  // Set before the step, whose left side reuses this text.
  certificate.term_formula = proof_polynomial_latex(candidate, specification.index);
  // Both sides have the same terms in the same order by now, so they print alike, as in 1+2\,n^{1}
  // = 1+2\,n^{1}.
  certificate.step.identity_latex =
      certificate.term_formula + " = " + proof_polynomial_latex(*rule, specification.index);
  return write_json_box(certificate);
}

}  // namespace kelvra::core

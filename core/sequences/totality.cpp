/*
 * Tries to prove that all terms are rational, and falls back to evaluating terms one by one when
 * no proof is found. The proof stages can only say yes: their failure means no more than that the
 * next stage must decide, so a refutation comes from the scan alone. All stages draw on one meter,
 * so work spent on a failed proof counts against the scan too.
 */
#include "core/sequences/totality.h"

#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "core/sequences/geometric_progression.h"
#include "core/sequences/symbolic_evaluation.h"

namespace kelvra::core {
namespace {

// Every supplied term or initial term evaluates; none of them holds the
// index, so each is evaluated once at its own position.
bool totality_all_evaluate(const std::vector<SequenceExpr>& expressions, std::int64_t first,
                           const ParameterValues& values, SequenceMeter& meter) {
  // Tracks the position of each expression, for example 5, 6, 7 for three terms from 5. The guard
  // below keeps the increment from overflowing when a position is the largest signed value. An
  // empty list gives true.
  std::int64_t at = first;
  for (const SequenceExpr& expression : expressions) {
    if (!sequences_evaluate_expression(expression, at, values, {}, meter)) return false;
    if (at < std::numeric_limits<std::int64_t>::max()) ++at;
  }
  return true;
}

// False means "not proved this way", never "undefined somewhere". The specification must hold a
// definition, since it is dereferenced unchecked.
bool totality_general_argument(const SequenceSpecification& specification, const ParameterValues& values,
                               SequenceMeter& meter) {
  const SequenceDefinition& definition = *specification.definition;
  const ProofPolynomial m = proof_polynomial_variable(kProofIndexSlot);
  if (const auto* terms = std::get_if<sequence_definition::Terms>(&definition)) {
    return totality_all_evaluate(terms->values, specification.first, values, meter);
  }
  if (const auto* rule = std::get_if<sequence_definition::Explicit>(&definition)) {
    // A rule that converts to a polynomial has a rational value at every integer index. n² + 1
    // converts; 1/(n − 3) does not, because its denominator depends on the index.
    return sequences_expr_to_proof_polynomial(rule->body, values, m, {}, std::nullopt, meter).has_value();
  }
  const auto& recurrence = std::get<sequence_definition::Recurrence>(definition);
  // Each seed needs its own variable slot, so a recurrence with more seeds than slots is left to
  // the later stages.
  if (recurrence.seeds.size() > kProofEarlierTermSlotCount) return false;
  if (!totality_all_evaluate(recurrence.seeds, specification.first, values, meter)) return false;
  // Induction: the seeds are rational, and a polynomial in the index and earlier rational terms is
  // rational again, so no term can break down. With seeds 1, 1 the body a' + a''·n passes.
  return sequences_expr_to_proof_polynomial(recurrence.body, values, m,
                                            sequences_earlier_term_variables(recurrence.seeds.size()), std::nullopt,
                                            meter)
      .has_value();
}

SequenceTotality totality_answer(std::string_view outcome, std::string detail) {
  return SequenceTotality{std::string(outcome), std::move(detail), std::nullopt};
}

}  // namespace

const JsonRecord<SequenceTotality>& json_record(JsonType<SequenceTotality>) {
  static const JsonRecord<SequenceTotality> record(
      "SequenceTotality", JsonUnknownKeys::Skip,
      {json_field<&SequenceTotality::outcome>("outcome"), json_field<&SequenceTotality::detail>("detail"),
       json_field<&SequenceTotality::index>("index", kJsonLeftOutWhenAbsent)});
  return record;
}

// Entry j stands for the term j + 1 places back. The count is not checked against the slots here;
// the caller must do that.
std::vector<ProofPolynomial> sequences_earlier_term_variables(std::size_t count) {
  std::vector<ProofPolynomial> variables;
  variables.reserve(count);
  for (std::size_t j = 0; j < count; ++j) variables.push_back(proof_polynomial_variable(kProofFirstEarlierTermSlot + j));
  return variables;
}

SequenceTotality sequences_check_totality(const SequenceSpecification& specification, const ParameterValues& values,
                                          ComputationBudget& budget) {
  SequenceMeter meter(budget);
  // A failure on the way to a general argument is dropped: a cancellation
  // or a spent budget is met again by the scan, which reports it.
  if (totality_general_argument(specification, values, meter) ||
      sequences_recognise_geometric(specification, values, meter)) {
    return totality_answer("established", "Every declared term has a rational value under these captured inputs.");
  }
  // These defaults serve an endless or long domain: a prefix is scanned, and passing it proves
  // nothing about the rest.
  bool complete = false;
  std::uint64_t count = kTotalityPrefixScan;
  // Distances in unsigned arithmetic, exact however far apart the two ends
  // lie.
  if (specification.last && *specification.last < specification.first) {
    // With no terms at all the claim holds trivially, even for a rule such as 1/(n − n).
    complete = true;
    count = 0;
  } else if (specification.last) {
    const std::uint64_t distance =
        static_cast<std::uint64_t>(*specification.last) - static_cast<std::uint64_t>(specification.first);
    // The distance is compared before adding one, since the widest domain would wrap distance + 1
    // to zero. For 0 to 4095 the distance is 4095, so all 4,096 terms are scanned; 0 to 4096 gets
    // only the prefix.
    if (distance < kTotalityCompleteScanLimit) {
      complete = true;
      count = distance + 1;
    }
  }
  SequenceEvaluator evaluator = sequences_new_evaluator(specification, values, meter);
  for (std::uint64_t k = 0; k < count; ++k) {
    // Inside the domain, so first + k stays inside the signed range.
    const auto n = static_cast<std::int64_t>(static_cast<std::uint64_t>(specification.first) + k);
    const auto term = sequences_term(evaluator, n);
    // Indices rise, so the first failure met is the lowest failing index scanned. Only an
    // undefined expression refutes; a missing parameter value or a cancellation says nothing about
    // the sequence and stays "unavailable". For 1/(n − 3) from 0, the terms −1/3, −1/2 and −1
    // pass, then index 3 refutes.
    if (!term) {
      SequenceTotality answer = totality_answer(
          term.error().code == "undefined_expression" ? "refuted" : "unavailable", term.error().message);
      answer.index = n;
      return answer;
    }
  }
  if (complete) return totality_answer("established", "Every term in this finite domain was evaluated exactly.");
  return totality_answer("unavailable", "Totality on the complete domain needs a supported general check.");
}

}  // namespace kelvra::core

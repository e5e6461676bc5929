/*
 * Proves a closed formula for every index at once and writes the proof as a JSON certificate.
 * sequences_prove_formula tries the polynomial route first and turns to the geometric route when
 * that one fails. Both reduce the candidate expression to a ProofPolynomial and compare it exactly
 * with what the sequence's definition requires; the geometric route also evaluates one base case.
 * A certificate struct is filled only after the checks have passed, then written through its
 * json_record table. One SequenceMeter runs through both routes, so the second starts with
 * whatever the first has left.
 */
#include "core/sequences/formula_proofs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json/codec.h"
#include "core/sequences/geometric_progression.h"
#include "core/sequences/induction_check.h"
#include "core/sequences/proof_polynomial.h"
#include "core/sequences/symbolic_evaluation.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {
namespace {

// check_unavailable means that no proof was found, not that the formula is false. Errors from the
// called functions are passed on with their own codes, except for the failed division that
// geometric_expected_form maps first.
MathError formula_unavailable(std::string_view message) { return math_error_with_code("check_unavailable", message); }

// The step of an induction, named by the identity it rests on.
struct FormulaStep {
  std::string identity;
  // Both routes set only the identity. They build a step after its check has succeeded, so the
  // default is the one outcome ever written here.
  std::string outcome = "established";
};

const JsonRecord<FormulaStep>& json_record(JsonType<FormulaStep>) {
  static const JsonRecord<FormulaStep> record(
      "FormulaStep", JsonUnknownKeys::Skip,
      {json_field<&FormulaStep::identity>("identity"), json_field<&FormulaStep::outcome>("outcome")});
  return record;
}

// A base case of a proof: the value and the candidate's at a count (the
// empty sum of a prefix formula) or at an index (the geometric route's).
struct FormulaBaseCase {
  // The routes fill this struct by position. Swapping count with index, or actual with candidate,
  // would still compile but would label the base case wrongly.
  std::optional<std::int64_t> count;
  std::optional<std::int64_t> index;
  BoundedRational actual;
  BoundedRational candidate;
};

const JsonRecord<FormulaBaseCase>& json_record(JsonType<FormulaBaseCase>) {
  using C = FormulaBaseCase;
  // The optional that is not set leaves no key at all, not even a null: a prefix sum's base case
  // prints "count":0 and no "index".
  static const JsonRecord<C> record(
      "FormulaBaseCase", JsonUnknownKeys::Skip,
      {json_field<&C::count>("count", kJsonLeftOutWhenAbsent), json_field<&C::index>("index", kJsonLeftOutWhenAbsent),
       json_field<&C::actual>("actual"), json_field<&C::candidate>("candidate")});
  return record;
}

struct PrefixSumCertificate {
  std::string rule = "natural-number-induction-v1";
  // This counts terms and is no sequence index. For a sequence that starts at 1 it stays 0, while
  // the nested term certificate has baseIndex 1.
  std::int64_t base_index = 0;
  std::vector<FormulaBaseCase> base_cases;
  std::string hypothesis = "P(m) sums the first m terms.";
  FormulaStep step{"P(m+1)-P(m)=a_(first+m)"};
  // The induction step is itself a term formula, so its complete certificate is nested here.
  JsonBox term_certificate;
};

const JsonRecord<PrefixSumCertificate>& json_record(JsonType<PrefixSumCertificate>) {
  using P = PrefixSumCertificate;
  static const JsonRecord<P> record(
      "PrefixSumCertificate", JsonUnknownKeys::Skip,
      {json_field<&P::rule>("rule"), json_field<&P::base_index>("baseIndex"),
       json_field<&P::base_cases>("baseCases"), json_field<&P::hypothesis>("hypothesis"),
       json_field<&P::step>("step"), json_field<&P::term_certificate>("termCertificate")});
  return record;
}

// Shares its rule name with PrefixSumCertificate; the procedure key is what tells the two apart.
// Hypothesis, step identity and branch start empty because they depend on the claim and the ratio,
// so they must be set before writing.
struct GeometricCertificate {
  std::string rule = "natural-number-induction-v1";
  std::string procedure = "geometric-progression-v1";
  BoundedRational initial;
  BoundedRational ratio;
  std::int64_t base_index = 0;
  std::vector<FormulaBaseCase> base_cases;
  std::string hypothesis;
  FormulaStep step;
  std::string branch;
};

const JsonRecord<GeometricCertificate>& json_record(JsonType<GeometricCertificate>) {
  using G = GeometricCertificate;
  static const JsonRecord<G> record(
      "GeometricCertificate", JsonUnknownKeys::Skip,
      {json_field<&G::rule>("rule"), json_field<&G::procedure>("procedure"), json_field<&G::initial>("initial"),
       json_field<&G::ratio>("ratio"), json_field<&G::base_index>("baseIndex"),
       json_field<&G::base_cases>("baseCases"), json_field<&G::hypothesis>("hypothesis"),
       json_field<&G::step>("step"), json_field<&G::branch>("branch")});
  return record;
}

// c·Q, or the zero polynomial for c = 0.
ProofPolynomial formula_geometric_multiple(const BoundedRational& c) {
  ProofPolynomial p;
  // Zero is the polynomial without terms. A stored 0·Q would not match it in a term-by-term
  // comparison.
  if (rational_is_zero(c)) return p;
  ProofMonomial q_power;
  q_power.exponents[kProofGeometricSlot] = 1;
  p.terms.emplace(q_power, c);
  return p;
}

// P(m + 1) − P(m) is the (m + 1)-th term, and P(0) = 0 is the empty sum, so
// proving T(n) = P(n − first + 1) − P(n − first) as the term formula proves
// that P sums the first m terms.
MathOutcome<JsonBox> prove_prefix_sum_by_polynomial(const SequenceSpecification& specification,
                                                    const ParameterValues& values, const ProofPolynomial& sum,
                                                    SequenceMeter& meter) {
  // The constant part has to be checked here, because the difference below cancels it. For the odd
  // numbers, m² + 1 has the same difference 2m + 1 as the correct m², and only its value 1 at
  // count zero gives it away.
  auto at_zero = proof_polynomial_evaluate_at_index(sum, 0, meter);
  if (!at_zero) return std::unexpected(at_zero.error());
  if (!rational_is_zero(*at_zero)) {
    return std::unexpected(formula_unavailable("The prefix formula must give zero at count zero."));
  }
  // With P = m² the shift gives m² + 2m + 1, and subtracting P leaves 2m + 1.
  auto next = proof_polynomial_shift_index(sum, 1, meter);
  if (!next) return std::unexpected(next.error());
  auto difference = proof_polynomial_subtract(std::move(*next), sum, meter);
  if (!difference) return std::unexpected(difference.error());
  // The difference is in m, but the sequence's rule is in n = first + m, so m is replaced by n −
  // first. With first = 1, 2m + 1 becomes 2(n − 1) + 1 = 2n − 1.
  auto term = proof_polynomial_shift_index(*difference, -specification.first, meter);
  if (!term) return std::unexpected(term.error());
  auto term_certificate = sequences_check_polynomial_identity(specification, values, *term, meter);
  if (!term_certificate) return term_certificate;
  PrefixSumCertificate certificate;
  certificate.base_cases.push_back(FormulaBaseCase{0, std::nullopt, rational_zero(), std::move(*at_zero)});
  certificate.term_certificate = std::move(*term_certificate);
  return write_json_box(certificate);
}

MathOutcome<JsonBox> prove_by_polynomial(const SequenceSpecification& specification, const ParameterValues& values,
                                         const SequenceExpr& candidate, bool term_claim, SequenceMeter& meter) {
  // No earlier terms and no geometric base are supplied, so a power such as 2^n cannot be
  // converted and the claim is left to the geometric route. For a prefix sum the index variable
  // stands for the count m.
  auto p = sequences_expr_to_proof_polynomial(candidate, values, proof_polynomial_variable(kProofIndexSlot), {},
                                              std::nullopt, meter);
  if (!p) return std::unexpected(p.error());
  if (term_claim) return sequences_check_polynomial_identity(specification, values, *p, meter);
  return prove_prefix_sum_by_polynomial(specification, values, *p, meter);
}

// The closed form the candidate must reduce to, in m and Q = q^m: A·Q for a
// term (A for q = 1), A·(1 − Q)/(1 − q) for a prefix sum (A·m for q = 1).
MathOutcome<ProofPolynomial> geometric_expected_form(const GeometricForm& form, bool term_claim,
                                                     SequenceMeter& meter) {
  // The ratio 1 needs forms of its own: Q is then the constant 1, and 1 − q would be a zero
  // divisor.
  const bool ratio_one = rational_is_one(form.ratio);
  if (term_claim) return ratio_one ? proof_polynomial_constant(form.initial) : formula_geometric_multiple(form.initial);
  if (ratio_one) {
    return proof_polynomial_multiply(proof_polynomial_constant(form.initial),
                                     proof_polynomial_variable(kProofIndexSlot), meter);
  }
  auto gap = rational_subtract(rational_one(), form.ratio);
  if (!gap) return std::unexpected(gap.error());
  // The divisor is nonzero because ratio 1 has returned above. For A = 3 and q = 2 the scale is
  // 3/(−1) = −3, and −3·(1 − Q) = 3Q − 3, just what 3·(2^m − 1) reduces to.
  auto scale = rational_divide(form.initial, *gap);
  if (!scale) return std::unexpected(sequences_exact_operation_error(scale.error()));
  ProofPolynomial one_minus_q_power = formula_geometric_multiple(rational_from_integer(-1));
  one_minus_q_power.terms.emplace(ProofMonomial{}, rational_one());
  return proof_polynomial_multiply(one_minus_q_power, proof_polynomial_constant(*scale), meter);
}

MathOutcome<JsonBox> prove_by_geometric(const SequenceSpecification& specification, const ParameterValues& values,
                                        const SequenceExpr& candidate, bool term_claim, SequenceMeter& meter) {
  // The sequence is examined before the candidate, so a sequence that is not geometric is refused
  // with that reason, whatever formula was proposed.
  auto form = sequences_recognise_geometric(specification, values, meter);
  if (!form) return std::unexpected(form.error());
  // For a term claim m counts the steps from the first index, so that the
  // term's own q^(n − first) is exactly Q; for a sum m counts the terms.
  ProofPolynomial index = proof_polynomial_variable(kProofIndexSlot);
  // With first = 1 the index reads as m + 1, and 3·2^(n − 1) becomes 3·Q. A first index of 0 is
  // skipped so that no term with coefficient zero is stored.
  if (term_claim && specification.first != 0) {
    index.terms.emplace(ProofMonomial{}, rational_from_integer(specification.first));
  }
  // Powers are read with the sequence's own ratio as the base. A candidate such as 3·3^n for a
  // sequence of ratio 2 fails here, before any comparison.
  auto reduced = sequences_expr_to_proof_polynomial(candidate, values, index, {}, form->ratio, meter);
  if (!reduced) return std::unexpected(reduced.error());
  auto expected = geometric_expected_form(*form, term_claim, meter);
  if (!expected) return std::unexpected(expected.error());
  if (*reduced != *expected) {
    return std::unexpected(formula_unavailable("The proposed formula did not reduce to the checked geometric formula."));
  }
  const std::int64_t base_index = term_claim ? specification.first : 0;
  // The base case evaluates the candidate itself, not its reduced form: at the first index it must
  // give A, at count 0 the empty sum. For 3·(2^m − 1) that is 3·(1 − 1) = 0.
  auto claimed = sequences_evaluate_expression(candidate, base_index, values, {}, meter);
  if (!claimed) return std::unexpected(claimed.error());
  const BoundedRational actual = term_claim ? form->initial : rational_zero();
  if (*claimed != actual) return std::unexpected(formula_unavailable("The geometric base case differs."));
  GeometricCertificate certificate;
  certificate.initial = form->initial;
  certificate.ratio = form->ratio;
  certificate.base_index = base_index;
  certificate.base_cases.push_back(FormulaBaseCase{std::nullopt, base_index, actual, std::move(*claimed)});
  certificate.hypothesis = term_claim ? "The candidate gives the current term." : "P(m) sums the first m terms.";
  certificate.step.identity = term_claim ? "q^(m+1)=q*q^m" : "P(m+1)-P(m)=A*q^m";
  certificate.branch = rational_is_one(form->ratio) ? "q = 1" : "q \u2260 1";
  return write_json_box(certificate);
}

}  // namespace

// The order of the routes decides which certificate a formula gets when both could prove it. The
// sum 5m of a constant sequence comes back with the polynomial certificate, although the sequence
// is also geometric with ratio 1.
MathOutcome<JsonBox> sequences_prove_formula(const SequenceSpecification& specification,
                                             const ParameterValues& values, const SequenceExpr& candidate,
                                             std::string_view claim, SequenceMeter& meter) {
  const bool term_claim = claim == "term";
  // A cancellation or an exhausted meter met here is met again on the
  // geometric route's next charge, so dropping this failure loses nothing.
  if (auto proved = prove_by_polynomial(specification, values, candidate, term_claim, meter)) return proved;
  return prove_by_geometric(specification, values, candidate, term_claim, meter);
}

}  // namespace kelvra::core

/*
 * Decides whether a sequence definition is a progression A·q^k from its first index, and returns A
 * and q. For a recurrence, A is the single seed and q the coefficient of the earlier term in the
 * rule. For an explicit rule, the powers in the expression supply possible bases, and each is
 * tried until the rule reduces to one monomial. Both ways work on the ProofPolynomial of the rule,
 * so the answer rests on exact algebra and not on sampled terms.
 */
#include "core/sequences/geometric_progression.h"

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/sequences/proof_polynomial.h"
#include "core/sequences/symbolic_evaluation.h"

namespace kelvra::core {
namespace {

MathError geometric_unavailable(std::string_view message) {
  return math_error_with_code("check_unavailable", message);
}

// Tests the node itself first and then its children, which gives the outer-first order. Repeated
// bases are kept, so 2^n/3 − 2^n yields 2 twice.
void collect_geometric_bases_into(const SequenceExpr& node, const ParameterValues& values, SequenceMeter& meter,
                                  std::vector<BoundedRational>& bases) {
  if (const auto* power = node.as<sequence_expr::IntegerPower>()) {
    // The exponent is read without a geometric base, so one that contains a power like 7^n does
    // not convert. In 5^(n + 7^n) the 5 is therefore left out, while the walk below still finds
    // the 7.
    const auto exponent = sequences_expr_to_proof_polynomial(*power->exponent, values,
                                                             proof_polynomial_variable(kProofIndexSlot), {},
                                                             std::nullopt, meter);
    if (exponent && !proof_polynomial_constant_value(*exponent)) {
      // A base that depends on the index also gets a value here: n^n yields 0. That is harmless,
      // since a collected base is only a proposal that the conversion of the whole rule must
      // confirm.
      if (auto base = sequences_evaluate_expression(*power->base, 0, values, {}, meter)) {
        bases.push_back(std::move(*base));
      }
    }
  }
  // The descent does not depend on the test above, so a power that adds nothing is still searched
  // inside. Node kinds not named here end the walk.
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, sequence_expr::Negate>) {
          collect_geometric_bases_into(*v.value, values, meter, bases);
        } else if constexpr (std::is_same_v<V, sequence_expr::IntegerPower>) {
          collect_geometric_bases_into(*v.base, values, meter, bases);
          collect_geometric_bases_into(*v.exponent, values, meter, bases);
        } else if constexpr (std::is_same_v<V, sequence_expr::Add> || std::is_same_v<V, sequence_expr::Multiply> ||
                             std::is_same_v<V, sequence_expr::Divide>) {
          collect_geometric_bases_into(*v.left, values, meter, bases);
          collect_geometric_bases_into(*v.right, values, meter, bases);
        }
      },
      node.variant());
}

// True when every term of p has the target monomial; the zero polynomial
// passes.
bool geometric_only_monomial(const ProofPolynomial& p, const ProofMonomial& target) {
  return p.terms.empty() || (p.terms.size() == 1 && p.terms.begin()->first == target);
}

// A missing monomial reads as coefficient zero. Together with the test above, this turns a zero
// polynomial into the value 0 instead of a refusal.
BoundedRational geometric_coefficient(const ProofPolynomial& p, const ProofMonomial& target) {
  const auto found = p.terms.find(target);
  return found == p.terms.end() ? rational_zero() : found->second;
}

ProofMonomial geometric_slot_monomial(std::size_t slot) {
  ProofMonomial monomial;
  monomial.exponents[slot] = 1;
  return monomial;
}

MathOutcome<GeometricForm> recognise_geometric_recurrence(const SequenceSpecification& specification,
                                                          const sequence_definition::Recurrence& recurrence,
                                                          const ParameterValues& values, SequenceMeter& meter) {
  // The number of seeds is taken as the order. Two seeds are refused even when the rule uses only
  // the nearest earlier term.
  if (recurrence.seeds.size() != 1) {
    return std::unexpected(geometric_unavailable("Use a first-order geometric progression for this rule."));
  }
  auto initial = sequences_evaluate_expression(recurrence.seeds.front(), specification.first, values, {}, meter);
  if (!initial) return std::unexpected(initial.error());
  // Just one earlier term is supplied, as a variable. A rule that reaches two terms back fails in
  // the conversion, and that error is returned unchanged.
  const ProofPolynomial earlier = proof_polynomial_variable(kProofFirstEarlierTermSlot);
  auto rule = sequences_expr_to_proof_polynomial(recurrence.body, values, proof_polynomial_variable(kProofIndexSlot),
                                                 {earlier}, std::nullopt, meter);
  if (!rule) return std::unexpected(rule.error());
  const ProofMonomial u1 = geometric_slot_monomial(kProofFirstEarlierTermSlot);
  // With u for the earlier term, u + 1 has an extra constant and n·u a mixed monomial, so both are
  // refused. The rule 0·u passes and gives ratio 0.
  if (!geometric_only_monomial(*rule, u1)) {
    return std::unexpected(geometric_unavailable("This recurrence is not a geometric progression."));
  }
  return GeometricForm{std::move(*initial), geometric_coefficient(*rule, u1)};
}

MathOutcome<GeometricForm> recognise_geometric_explicit(const SequenceSpecification& specification,
                                                        const sequence_definition::Explicit& rule,
                                                        const ParameterValues& values, SequenceMeter& meter) {
  for (const BoundedRational& base : sequences_collect_geometric_bases(rule.body, values, meter)) {
    // m counts the steps from the first index, so A is the first term.
    auto index = proof_polynomial_add(proof_polynomial_variable(kProofIndexSlot),
                                      proof_polynomial_constant(rational_from_integer(specification.first)), meter);
    // This sum is the same for every base, so its failure ends the search; a failed conversion
    // below concerns one base and moves on to the next.
    if (!index) return std::unexpected(index.error());
    const auto converted = sequences_expr_to_proof_polynomial(rule.body, values, *index, {}, base, meter);
    if (!converted) continue;
    // For 3·2^n from index 1 the rule becomes 3·2^(m + 1) = 6Q, so A = 6. For base 1 the power is
    // the constant 1 and Q does not appear, so the constant monomial is the target: 4·1^n gives A
    // = 4.
    const ProofMonomial target = rational_is_one(base) ? ProofMonomial{} : geometric_slot_monomial(kProofGeometricSlot);
    // 2^n + 1 becomes Q + 1, two terms, and is not accepted. In 3^n·2^n neither base can read the
    // other's power, so the loop runs out.
    if (geometric_only_monomial(*converted, target)) return GeometricForm{geometric_coefficient(*converted, target), base};
  }
  return std::unexpected(geometric_unavailable("No admitted geometric form was established."));
}

}  // namespace

std::vector<BoundedRational> sequences_collect_geometric_bases(const SequenceExpr& expression,
                                                               const ParameterValues& values, SequenceMeter& meter) {
  std::vector<BoundedRational> bases;
  collect_geometric_bases_into(expression, values, meter, bases);
  return bases;
}

MathOutcome<GeometricForm> sequences_recognise_geometric(const SequenceSpecification& specification,
                                                         const ParameterValues& values, SequenceMeter& meter) {
  // The definition is dereferenced at once, so the specification must hold one.
  const SequenceDefinition& definition = *specification.definition;
  if (const auto* recurrence = std::get_if<sequence_definition::Recurrence>(&definition)) {
    return recognise_geometric_recurrence(specification, *recurrence, values, meter);
  }
  if (const auto* rule = std::get_if<sequence_definition::Explicit>(&definition)) {
    return recognise_geometric_explicit(specification, *rule, values, meter);
  }
  // A listed sequence ends here, even 1, 2, 4: a few given terms do not fix a rule for all later
  // ones.
  return std::unexpected(geometric_unavailable("Use a first-order geometric progression for this rule."));
}

}  // namespace kelvra::core

#pragma once

// Does a candidate term formula, already read as a proof polynomial P in the
// index, give every term of a sequence? For an explicit rule the polynomial
// identity P(m) = rule(m) proves it; for a recurrence strong induction does:
// P gives each initial term, and the rule applied to P(m − k), …, P(m − 1) is
// identical to P(m).

#include "core/errors.h"
#include "core/json/json_box.h"
#include "core/sequences/proof_polynomial.h"
#include "core/sequences/sequence_evaluator.h"
#include "core/sequences/sequence_specification.h"

namespace kelvra::core {

// The identity certificate (a generic object, in a box): rule
// "rational-polynomial-identity-v1" (explicit) or "natural-number-induction-v1"
// (recurrence), baseIndex, baseCases, hypothesis, step {identityLatex,
// residual, outcome} and termFormula; or check_unavailable with the reason
// (a supplied list, a missed initial term, a nonzero residual). `candidate`'s
// slot 0 is the sequence index itself.
MathOutcome<JsonBox> sequences_check_polynomial_identity(const SequenceSpecification& specification,
                                                         const ParameterValues& values,
                                                         const ProofPolynomial& candidate, SequenceMeter& meter);

}  // namespace kelvra::core

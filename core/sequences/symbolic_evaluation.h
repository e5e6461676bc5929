#pragma once

// A sequence expression read as an exact proof polynomial, so that two
// formulas can be compared for every index at once. The caller says what the
// index stands for, what each earlier term stands for and whether one fixed
// geometric base q is admitted; q^(m + s) then becomes q^s·Q. Anything that
// is no such polynomial is refused with a sentence saying what a provable
// formula looks like.

#include <optional>
#include <vector>

#include "core/errors.h"
#include "core/rational.h"
#include "core/sequences/proof_polynomial.h"
#include "core/sequences/sequence_evaluator.h"
#include "core/sequences/sequence_expr.h"

namespace kelvra::core {

// `index` stands for every index node; `earlier_terms` are oldest first, so
// previous j is earlier_terms[k − j] for k earlier terms. One visit is
// charged per node, children left before right.
MathOutcome<ProofPolynomial> sequences_expr_to_proof_polynomial(const SequenceExpr& expression,
                                                               const ParameterValues& values,
                                                               const ProofPolynomial& index,
                                                               const std::vector<ProofPolynomial>& earlier_terms,
                                                               const std::optional<BoundedRational>& geometric_base,
                                                               SequenceMeter& meter);

}  // namespace kelvra::core

#pragma once

// The general proof of a claimed closed formula, for a term ("the n-th term
// is 3·2^n") or for the sum of the first m terms ("the first m terms add up
// to m²"), over every index at once. Two procedures are tried in turn: the
// candidate as an exact polynomial in the index against the sequence's own
// rule, then, for a geometric progression A·q^k, the candidate with q^m as a
// variable of its own against the closed forms of the term and of the sum.

#include <string_view>

#include "core/errors.h"
#include "core/json/json_box.h"
#include "core/sequences/sequence_evaluator.h"
#include "core/sequences/sequence_expr.h"
#include "core/sequences/sequence_specification.h"

namespace kelvra::core {

// `claim` "term" proves a term formula in the index; any other text a
// prefix-sum formula in the count m. Every parameter of the specification
// has a value in `values`. The answer is a certificate (a generic object, in
// a box) or the reason no proof was found: the polynomial route's failures
// are dropped, and the geometric route's failure is the answer.
MathOutcome<JsonBox> sequences_prove_formula(const SequenceSpecification& specification,
                                             const ParameterValues& values, const SequenceExpr& candidate,
                                             std::string_view claim, SequenceMeter& meter);

}  // namespace kelvra::core

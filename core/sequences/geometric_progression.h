#pragma once

// Recognising a definition as a geometric progression: the term at index
// first + k is A·q^k for every k ≥ 0. Its rule is no polynomial in the index,
// so the totality check and the formula proofs treat it on its own road.

#include <vector>

#include "core/errors.h"
#include "core/rational.h"
#include "core/sequences/sequence_evaluator.h"
#include "core/sequences/sequence_expr.h"
#include "core/sequences/sequence_specification.h"

namespace kelvra::core {

// A, the term at the first index, and the ratio q; any rational for both.
struct GeometricForm {
  BoundedRational initial;
  BoundedRational ratio;

  friend bool operator==(const GeometricForm&, const GeometricForm&) = default;
};

// An explicit rule of the form A·q^(n − first) for one base found in it, or
// a first-order recurrence whose rule is a constant multiple of the earlier
// term; otherwise check_unavailable with the reason.
MathOutcome<GeometricForm> sequences_recognise_geometric(const SequenceSpecification& specification,
                                                         const ParameterValues& values, SequenceMeter& meter);

// The bases of the powers whose exponent depends on the index, in pre-order
// (outer powers first), each the base's value at index 0. A power whose
// exponent or base cannot be read adds nothing; this never fails.
std::vector<BoundedRational> sequences_collect_geometric_bases(const SequenceExpr& expression,
                                                               const ParameterValues& values, SequenceMeter& meter);

}  // namespace kelvra::core

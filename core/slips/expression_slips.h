#pragma once

// The slips a student can make on one node of an expression: exponents
// multiplied, a constant added before the product it stands beside,
// fractions added across, the minus of a square lost, only the first term of
// a bracket negated, a square of a sum by its ends. After these the textbook,
// prealgebra, course, long-division and trigonometric detector sets run on
// the same node. The walk over a side's nodes lifts every proposal to the
// whole side.

#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/notation.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// The proposals for the node, each describing the node as the slip leaves
// it and as it is worked correctly. `unknown` is the symbol id in which
// monomials are read. Never fails: a shape that does not fit or an exact
// operation past its bound proposes nothing.
std::vector<SlipCandidate> detect_expression_slips(const Expr& node, std::string_view unknown,
                                                   const Notation& notation);

}  // namespace kelvra::core

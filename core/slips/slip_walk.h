#pragma once

// The walk of a side of a line: the detector set on every node, top down,
// each proposal found inside a child rebuilt into the whole side. Nothing
// inside a denominator is searched: a slip there is proposed only by a
// detector that looks at the quotient as a whole.

#include <functional>
#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/notation.h"
#include "core/slips/catalogue.h"

namespace kelvra::core {

// Appends the candidates of the node and of its descendants, pre-order: the
// node's own, then all of the first child's, then the second's, and so on;
// every `wrong` and `right` describes the node the walk started on.
void collect_slip_candidates(const Expr& node, std::string_view unknown, const Notation& notation,
                             std::vector<SlipCandidate>& out);

// Moves a child's candidates into `out` in order, `wrong` and `right`
// rebuilt into the parent; slots, parts and code stay.
void rewrap_child_candidates(std::vector<SlipCandidate> child_candidates, const std::function<Expr(Expr)>& rebuild,
                             std::vector<SlipCandidate>& out);

}  // namespace kelvra::core

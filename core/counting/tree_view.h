#pragma once

// The "counting_tree" answer: the children of a feasible prefix of one
// arrangement, each value that can fill the next position with the number
// of complete outcomes through it. A constrained node explores its base, and
// its completions are unavailable without a traversal.

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"

namespace kelvra::core {

struct CountingArguments;
struct ResolvedChoice;

// Arguments: `prefix` (member references, empty when absent), `offset` (the
// first child value index, decimal text at most 1,000,000, "0" when absent or
// not a text) and `count` (at most 64, 32 by default). Answers {baseOnly,
// complete, kind "tree", nextCursor, prefix, rows}; products and unions are
// refused.
MathOutcome<nlohmann::json> counting_tree(const ResolvedChoice& node, const CountingArguments& arguments,
                                          ComputationBudget& budget);

}  // namespace kelvra::core

#pragma once

// The "counting_outcomes" answer: one page of a node's outcomes in rank order
// from an offset, with the cursor of the next page, the stretch of ranks the
// page covered and the node's total. A constrained node is paged over its
// base ranks through a bounded scan.

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"

namespace kelvra::core {

struct CountingArguments;
struct ResolvedChoice;

// Arguments: `offset` (decimal text, "0" when absent or not a text) and
// `count` (at most 256, 32 when absent or not a nonnegative integer).
// Answers {baseExtent, exhausted, kind "outcomes", nextCursor, rows, total}.
MathOutcome<nlohmann::json> counting_outcomes(const ResolvedChoice& node, const CountingArguments& arguments,
                                              ComputationBudget& budget);

}  // namespace kelvra::core

#pragma once

// The probability tree over a counting construction: the counting engine's
// tree view of the node a path names, each branch with the probability that
// an outcome begins with its prefix and meets the condition ("mass") and
// the probability of taking it once the node's own prefix is reached.

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/probability/event_expr.h"
#include "core/rational.h"

namespace kelvra::core {

struct ProbabilityArguments;
struct ProbabilityModel;

// "probability_tree": the node under "path" (the root when absent); every
// other argument, the counting view's page keys among them, goes to the
// counting engine's "counting_tree" unchanged.
MathOutcome<nlohmann::json> probability_tree_operation(const ProbabilityModel& model, const EventExpr& condition,
                                                       const BoundedRational& denominator,
                                                       const ProbabilityArguments& arguments, ComputationBudget& budget);

}  // namespace kelvra::core

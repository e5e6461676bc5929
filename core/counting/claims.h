#pragma once

// The "check_counting_claim" answer: one claim a student makes about a node
// of the captured model, judged "established", "refuted" or "unavailable"
// with the evidence used. A claim says that an outcome is or is not an
// outcome of the node (membership), that the node has so many outcomes
// (count), or that a list of outcomes is a sample of the node's outcomes or
// all of them (outcome list).

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"

namespace kelvra::core {

struct CountingArguments;
struct ResolvedChoice;

// Judges `arguments.claim` on the node its `nodeId` names (the root when it
// names none), searched from `root`. Answers {checkerVersion 1, claim (as
// received), evidence, kind "claim", outcome}. A well-formed claim that cannot
// be decided within the limits is "unavailable", not a failure.
MathOutcome<nlohmann::json> check_counting_claim(const ResolvedChoice& root, const CountingArguments& arguments,
                                                 ComputationBudget& budget);

}  // namespace kelvra::core

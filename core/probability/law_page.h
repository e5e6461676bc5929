#pragma once

// "probability_law": the outcomes of the space in their fixed order, a page
// at a time from any big-integer offset, each with its mass and its
// probability under the condition; beside them the size of the space, of
// the law's support and the law's normalization.

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/probability/event_expr.h"
#include "core/rational.h"

namespace kelvra::core {

struct ProbabilityArguments;
struct ProbabilityModel;

// One listed outcome: its mass in the model, whether the condition holds on
// it, and its probability under the condition (exactly 0 outside it).
struct ProbabilityWeighedOutcome {
  BoundedRational mass;
  bool included = false;
  BoundedRational probability;
};

MathOutcome<ProbabilityWeighedOutcome> probability_weigh_outcome(const ProbabilityModel& model,
                                                                 const EventExpr& condition,
                                                                 const BoundedRational& denominator,
                                                                 const nlohmann::json& outcome,
                                                                 ComputationBudget& budget);

// Each listed outcome is fetched by its rank, so the outcomes before the
// offset are never walked. A row that would take the page past 180 KiB of
// text starts the next page instead.
MathOutcome<nlohmann::json> probability_law_page(const ProbabilityModel& model, const EventExpr& condition,
                                                 const BoundedRational& denominator, const ProbabilityArguments& arguments,
                                                 ComputationBudget& budget);

}  // namespace kelvra::core

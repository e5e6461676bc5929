#pragma once

// A saved trial run turned back into one row per trial: each trial is
// generated again from the run's recipe (a trial is a function of the seed,
// its index and the model), checked against the saved preview and counts,
// and answered with its outcome and measured values. Any disagreement (a
// model or input changed since the run, another recipe, another sampler
// version) is refused whole.

#include <nlohmann/json_fwd.hpp>

#include "core/budget.h"
#include "core/errors.h"

namespace kelvra::core {

struct ProbabilitySpecification;

// Rows {outcome, trialIndex, values}, in index order; `values` maps
// "event:<id>" to whether it held and "variable:<id>" to the value's text.
MathOutcome<nlohmann::json> replay_probability_trial_run(const ProbabilitySpecification& specification,
                                                         const nlohmann::json& input_statuses,
                                                         const nlohmann::json& recipe,
                                                         const nlohmann::json& saved_run,
                                                         ComputationBudget& budget);

}  // namespace kelvra::core

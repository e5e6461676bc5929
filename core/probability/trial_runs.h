#pragma once

// Simulated trials of a probability model. A run draws each trial's outcome
// from the trial's own stream, counts the requested events and sums the
// requested variables exactly, and answers the run record: statistics,
// checkpoints for the convergence curve, a preview of the first outcomes and
// the exact theoretical values. The same request on the same model gives the
// same record byte for byte; once the first trial has started, a failure
// ends the run early and the record of the completed trials is answered.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/budget.h"
#include "core/errors.h"
#include "core/probability/limits.h"
#include "core/probability/trial_samplers.h"
#include "core/rational.h"

namespace kelvra::core {

struct Event;
struct ProbabilitySpecification;
struct Variable;

// One measurement's running counts, in request order.
struct TrialAccumulator {
  TrialMeasurement measurement;
  std::uint64_t hits = 0;
  BoundedRational sum = rational_zero();
  // Value text -> count; byte-wise key order.
  std::map<std::string, std::uint64_t> histogram;
};

// The statistics of a measurement after n trials: frequency, histogram,
// hits, id, kind, mean and sum. The mean is exact, so it can outgrow the
// 256-bit bound and fail.
MathOutcome<nlohmann::json> write_trial_measurement_statistics(const TrialAccumulator& accumulator,
                                                               std::uint64_t n);
// hits, id, kind and sum, for checkpoints.
nlohmann::json write_trial_measurement_summary(const TrialAccumulator& accumulator);
// The whole list of statistics, in request order.
MathOutcome<nlohmann::json> write_trial_statistics_list(const std::vector<TrialAccumulator>& accumulators,
                                                        std::uint64_t n);

// One trial's outcome counted into an accumulator: the event's truth, or
// the variable's exact value (also answered, for the replay's rows). With
// `histogram_bounded`, a 257th distinct value fails with histogram_limit.
struct TrialMeasured {
  bool holds = false;
  BoundedRational value = rational_zero();
};
MathOutcome<TrialMeasured> count_trial_measurement(const ProbabilityModel& model, TrialAccumulator& accumulator,
                                                   const nlohmann::json& outcome, bool histogram_bounded,
                                                   ComputationBudget& budget);

// A run of the request's trials. The record must fit in `record_room`
// bytes of compact text, all it holds counted (the recipe, the condition,
// the preview, the checkpoints, the statistics, with room kept for the
// theoretical values); a trial that would outgrow it stops the run with
// record_limit, as does the checkpoints' and statistics' own bound. Fails
// (no record) only before the first trial.
MathOutcome<nlohmann::json> run_probability_trials(const ProbabilitySpecification& specification,
                                                   const nlohmann::json& input_statuses,
                                                   const nlohmann::json& request, ComputationBudget& budget,
                                                   std::size_t record_room = kTrialRunDefaultRecordRoom);

}  // namespace kelvra::core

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

#include <nlohmann/json_fwd.hpp>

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
// the variable's exact value with its text and that text's count after the
// trial (answered for the replay's rows, and all a run needs to take the
// trial back). With `histogram_bounded`, a 257th distinct value fails with
// histogram_limit. A failure leaves the accumulator as it was.
struct TrialMeasured {
  bool holds = false;
  BoundedRational value = rational_zero();
  std::string value_text;
  std::uint64_t value_count = 0;
};
MathOutcome<TrialMeasured> count_trial_measurement(const ProbabilityModel& model, TrialAccumulator& accumulator,
                                                   const nlohmann::json& outcome, bool histogram_bounded,
                                                   ComputationBudget& budget);

// The compact text lengths a trial is measured by: the checkpoint that
// would be written now and the list of statistics for the trials so far.
struct TrialTextLengths {
  std::size_t checkpoint = 0;
  std::size_t statistics = 0;
};

// A run's text lengths kept as running totals, so that a trial is measured
// without writing its checkpoint and statistics out: the lengths of empty
// accumulators at zero trials, taken once from the writers, plus what the
// counts have added since. A trial's additions stay pending until it is
// kept; a trial taken back is dropped and leaves the totals as they were.
class TrialTextTotals {
 public:
  // For the accumulators of a run, before they have counted anything.
  explicit TrialTextTotals(const std::vector<TrialAccumulator>& accumulators);
  // What the `at`-th accumulator, now `accumulator`, counted in the
  // pending trial.
  void count(std::size_t at, const TrialAccumulator& accumulator, const TrialMeasured& measured);
  // The lengths for `completed` trials, the pending one counted. The means
  // are exact and fail where the statistics' writer would.
  MathOutcome<TrialTextLengths> measure(const std::vector<TrialAccumulator>& accumulators, std::uint64_t completed);
  void keep();
  void drop();
  // The compact length of the preview entry of trial `index` whose outcome
  // writes `outcome_length` bytes.
  std::size_t preview_entry_length(std::size_t outcome_length, std::uint64_t index) const;

 private:
  // A measurement's histogram object without its braces, and the digits of
  // its sum (0 over 1 at the start).
  struct Measurement {
    std::size_t histogram_body = 0;
    std::size_t sum_digits = 2;
  };
  std::vector<Measurement> kept_;
  std::vector<Measurement> pending_;
  std::size_t checkpoint_empty_ = 0;
  std::size_t statistics_empty_ = 0;
  std::size_t rational_frame_ = 0;
  std::size_t null_text_ = 0;
  std::size_t preview_entry_frame_ = 0;
  // Reused by every trial.
  BoundedRational trials_;
  BoundedRational mean_;
};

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

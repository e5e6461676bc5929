/*
 * Runs the trials of a request and writes them as one JSON record, bounded in size. Each trial is
 * drawn, counted straight into the accumulators, and kept only if the record it leads to still
 * fits; otherwise its counts are taken back. To avoid writing the whole record after each trial, a
 * running total tracks how long its changing texts would be. A failure during the loop ends the
 * run with what was completed, while a failure before it is returned as an error. Replay shares
 * the counting and statistics functions, so their results must stay the same for the same trials.
 */
#include "core/probability/trial_runs.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json/format.h"
#include "core/probability/entry.h"
#include "core/probability/errors.h"
#include "core/probability/events.h"
#include "core/probability/limits.h"
#include "core/probability/model.h"
#include "core/probability/specification.h"
#include "core/probability/specification_json.h"
#include "core/probability/trial_stream.h"
#include "core/value_json/rational_json.h"

namespace kelvra::core {

namespace {

// Replay compares the saved version with its own literal 1, so the two have to change together.
constexpr std::uint64_t kTrialRunVersion = 1;

// A kind other than "event" is treated as a variable throughout this code.
bool trial_is_event(const TrialAccumulator& accumulator) { return accumulator.measurement.kind == "event"; }

// A checkpoint holds the running hits and sums but no histogram, which keeps its length from
// growing with the number of distinct values.
nlohmann::json trial_checkpoint(std::uint64_t completed, const std::vector<TrialAccumulator>& accumulators) {
  nlohmann::json summaries = nlohmann::json::array();
  for (const TrialAccumulator& accumulator : accumulators) {
    summaries.push_back(write_trial_measurement_summary(accumulator));
  }
  return nlohmann::json{{"completedCount", completed}, {"measurements", std::move(summaries)}};
}

std::size_t trial_text_length(const nlohmann::json& value) { return json_value_text_size(value); }

}  // namespace

// Writes the same members for both kinds, with null where one does not apply: an event has a
// frequency and hits, a variable has a mean. Three hits in six trials give the frequency 1/2.
// Adding or renaming a member changes what replay compares with older records.
MathOutcome<nlohmann::json> write_trial_measurement_statistics(const TrialAccumulator& accumulator,
                                                               std::uint64_t n) {
  const bool event = trial_is_event(accumulator);
  nlohmann::json frequency = nullptr;
  nlohmann::json mean = nullptr;
  // Without trials there is nothing to divide by, so frequency and mean stay null. The text totals
  // use this form as their starting length.
  if (n > 0) {
    auto trials = rational_from_parts(std::to_string(n), "1");
    if (!trials) return std::unexpected(trials.error());
    if (event) {
      auto hits = rational_from_parts(std::to_string(accumulator.hits), "1");
      if (!hits) return std::unexpected(hits.error());
      auto ratio = rational_divide(*hits, *trials);
      if (!ratio) return std::unexpected(ratio.error());
      frequency = wire_write_rational_value(*ratio);
    } else {
      auto ratio = rational_divide(accumulator.sum, *trials);
      if (!ratio) return std::unexpected(ratio.error());
      mean = wire_write_rational_value(*ratio);
    }
  }
  nlohmann::json histogram = nlohmann::json::object();
  for (const auto& [text, count] : accumulator.histogram) histogram[text] = count;
  // The sum is written for an event as well, where it stays zero because counting an event changes
  // only its hits.
  return nlohmann::json{{"frequency", std::move(frequency)},
                        {"histogram", std::move(histogram)},
                        {"hits", event ? nlohmann::json(accumulator.hits) : nlohmann::json(nullptr)},
                        {"id", accumulator.measurement.id},
                        {"kind", accumulator.measurement.kind},
                        {"mean", std::move(mean)},
                        {"sum", wire_write_rational_value(accumulator.sum)}};
}

// Unlike the full statistics, hits are a plain number here for a variable too, and stay 0.
nlohmann::json write_trial_measurement_summary(const TrialAccumulator& accumulator) {
  return nlohmann::json{{"hits", accumulator.hits},
                        {"id", accumulator.measurement.id},
                        {"kind", accumulator.measurement.kind},
                        {"sum", wire_write_rational_value(accumulator.sum)}};
}

// The first measurement that cannot be written ends the list with its error, so a partial list is
// not returned. Order follows the accumulators.
MathOutcome<nlohmann::json> write_trial_statistics_list(const std::vector<TrialAccumulator>& accumulators,
                                                        std::uint64_t n) {
  nlohmann::json list = nlohmann::json::array();
  for (const TrialAccumulator& accumulator : accumulators) {
    auto statistics = write_trial_measurement_statistics(accumulator, n);
    if (!statistics) return std::unexpected(statistics.error());
    list.push_back(std::move(*statistics));
  }
  return list;
}

// Adds one outcome to one accumulator and returns what was added, which is enough to take it out
// again. The accumulator changes only after the steps that can return an error have succeeded. The
// trial loop depends on this: a measurement that failed has no undo entry, so a partial change
// would stay behind.
MathOutcome<TrialMeasured> count_trial_measurement(const ProbabilityModel& model, TrialAccumulator& accumulator,
                                                   const nlohmann::json& outcome, bool histogram_bounded,
                                                   ComputationBudget& budget) {
  TrialMeasured measured;
  if (trial_is_event(accumulator)) {
    auto event = probability_find_declared_event(model, accumulator.measurement.id);
    if (!event) return std::unexpected(event.error());
    auto holds = probability_event_contains_outcome(model, (*event)->expression, outcome, budget);
    if (!holds) return std::unexpected(holds.error());
    measured.holds = *holds;
    if (*holds) ++accumulator.hits;
    return measured;
  }
  auto variable = probability_find_declared_variable(model, accumulator.measurement.id);
  if (!variable) return std::unexpected(variable.error());
  auto value = probability_variable_value(model, (*variable)->definition, outcome, budget);
  if (!value) return std::unexpected(value.error());
  // The new sum is held aside until the histogram limit has been passed, so a refusal leaves the
  // old sum in place.
  auto sum = rational_add(accumulator.sum, *value);
  if (!sum) return std::unexpected(sum.error());
  std::string text = format_fraction_text(*value);
  auto counted = accumulator.histogram.find(text);
  if (counted == accumulator.histogram.end()) {
    // The limit concerns new texts only. With a full histogram, a value already in it is still
    // counted.
    if (histogram_bounded && accumulator.histogram.size() >= kTrialHistogramValueLimit) {
      return std::unexpected(
          math_error_with_code("histogram_limit", "The variable histogram reached 256 values."));
    }
    // The text is copied before it moves into the map as a key, since the undo step and the text
    // totals need it later. The entry starts at 0 and gets its first count below.
    measured.value_text = text;
    counted = accumulator.histogram.emplace(std::move(text), 0).first;
  } else {
    measured.value_text = std::move(text);
  }
  // This is the count after the trial, so 1 means that the value is new to the histogram.
  measured.value_count = ++counted->second;
  accumulator.sum = std::move(*sum);
  measured.value = std::move(*value);
  return measured;
}

namespace {

// The decimal text of an unsigned count, as the JSON writer prints it.
std::size_t trial_decimal_length(std::uint64_t value) {
  std::size_t length = 1;
  // Zero skips the loop and has length 1; 1000 is divided three times and has length 4.
  for (; value >= 10; value /= 10) ++length;
  return length;
}

// The decimal text of an integer, sign included, as get_str writes it.
std::size_t trial_decimal_length(const mpz_class& value) {
  // Negative numbers do not fit an unsigned long, so they go on to the text below, where the minus
  // sign is counted.
  if (value.fits_ulong_p()) return trial_decimal_length(std::uint64_t{value.get_ui()});
  // Within the rational bound the digits fit a small buffer; GMP's size in
  // base 10 may be one too large, so the text itself is counted.
  std::array<char, 128> buffer{};
  // The two extra bytes are for a sign and the terminating zero. A longer number takes the slower
  // path through a string instead of overrunning the buffer.
  if (mpz_sizeinbase(value.get_mpz_t(), 10) + 2 > buffer.size()) return value.get_str().size();
  mpz_get_str(buffer.data(), 10, value.get_mpz_t());
  return std::strlen(buffer.data());
}

// Counts the digits of both parts and a minus sign, without the slash or the JSON around them:
// -3/4 gives 3.
std::size_t trial_rational_digits(const BoundedRational& value) {
  return trial_decimal_length(value.numerator()) + trial_decimal_length(value.denominator());
}

}  // namespace

// Measures the texts of a run with zero trials once. Later lengths are these plus growth, so the
// accumulators passed in must still be at zero.
TrialTextTotals::TrialTextTotals(const std::vector<TrialAccumulator>& accumulators)
    : kept_(accumulators.size()), pending_(accumulators.size()) {
  checkpoint_empty_ = trial_text_length(trial_checkpoint(0, accumulators));
  auto statistics = write_trial_statistics_list(accumulators, 0);
  // With zero trials no division takes place, so a failure here means broken code and not bad
  // input.
  if (!statistics) broken_invariant("TrialTextTotals", "statistics of zero trials do not write");
  statistics_empty_ = trial_text_length(*statistics);
  // The length of a written zero without its two digits, 0 and 1. Adding the digits of another
  // rational gives that rational's written length.
  rational_frame_ = trial_text_length(wire_write_rational_value(rational_zero())) - 2;
  null_text_ = trial_text_length(nlohmann::json(nullptr));
  // What surrounds an outcome and an index in a preview entry. The null outcome and the single
  // digit of index 0 are subtracted because their real lengths are added per entry.
  preview_entry_frame_ = trial_text_length(nlohmann::json{{"outcome", nullptr}, {"trialIndex", 0}}) - null_text_ - 1;
}

// Expects the accumulator as it is after counting, once per trial and variable. It changes the
// pending lengths only, which are then kept or dropped. An event needs nothing here, since its
// growth is read from its hits when measuring.
void TrialTextTotals::count(std::size_t at, const TrialAccumulator& accumulator, const TrialMeasured& measured) {
  if (trial_is_event(accumulator)) return;
  Measurement& texts = pending_[at];
  texts.sum_digits = trial_rational_digits(accumulator.sum);
  // The text -1/2 has four characters and adds 8 as the first member, or 9 after an earlier one.
  if (measured.value_count == 1) {
    // A value text is digits, a slash and a minus sign, which JSON writes
    // as they are: the quoted key, a colon, the count 1, and a comma after
    // any earlier member.
    texts.histogram_body += measured.value_text.size() + 4 + (accumulator.histogram.size() > 1 ? 1 : 0);
  } else {
    // An existing entry grows only when its count gains a digit: from 9 to 10 adds one, from 10 to
    // 11 adds nothing.
    texts.histogram_body +=
        trial_decimal_length(measured.value_count) - trial_decimal_length(measured.value_count - 1);
  }
}

// Gives the lengths that the checkpoint and the statistics would have if written now. The work
// grows with the number of measurements but not with the number of histogram values, which matters
// because it runs for each trial. The accumulators must match the pending lengths. The mean and
// trial count are kept in members for reuse, so the method is not const.
MathOutcome<TrialTextLengths> TrialTextTotals::measure(const std::vector<TrialAccumulator>& accumulators,
                                                       std::uint64_t completed) {
  // The starting checkpoint already holds one digit for the completed count 0, hence the
  // subtraction: 100 trials add two.
  TrialTextLengths lengths{.checkpoint = checkpoint_empty_ + trial_decimal_length(completed) - 1,
                           .statistics = statistics_empty_};
  rational_assign_integer(trials_, static_cast<std::int64_t>(completed));
  for (std::size_t at = 0; at < accumulators.size(); ++at) {
    const TrialAccumulator& accumulator = accumulators[at];
    const Measurement& texts = pending_[at];
    const std::size_t hits_growth = trial_decimal_length(accumulator.hits) - 1;
    // The 2 stands for the digits of the zero sum, 0 and 1, which the starting length already
    // includes.
    const std::size_t sum_growth = texts.sum_digits - 2;
    lengths.checkpoint += hits_growth + sum_growth;
    // An event's statistics grow by its hits, and a variable's by its histogram and sum, since its
    // hits are written as null.
    lengths.statistics += trial_is_event(accumulator) ? hits_growth : texts.histogram_body + sum_growth;
    if (completed == 0) continue;
    // The frequency or the mean writes a rational where zero trials have a
    // null.
    std::size_t ratio_digits = 0;
    if (trial_is_event(accumulator)) {
      // The ratio is reduced as in the written frequency: 50 hits in 100 trials give 1/2, so two
      // digits. With no hits the common divisor is the trial count itself, which gives 0/1.
      const std::uint64_t common = std::gcd(accumulator.hits, completed);
      ratio_digits = trial_decimal_length(accumulator.hits / common) + trial_decimal_length(completed / common);
    } else {
      // The mean is really computed, because its reduced digits cannot be told from the sum alone.
      // A failure here makes the caller take the trial back, which is why the final statistics can
      // be written later.
      if (auto mean = rational_divide_into(mean_, accumulator.sum, trials_); !mean) {
        return std::unexpected(mean.error());
      }
      ratio_digits = trial_rational_digits(mean_);
    }
    // The rational takes the place of the null in the starting text, so the null's length comes
    // off.
    lengths.statistics += rational_frame_ + ratio_digits - null_text_;
  }
  return lengths;
}

// Makes the lengths of the trial just counted the new base. Call it only when that trial's counts
// stay in the accumulators.
void TrialTextTotals::keep() { kept_ = pending_; }

// Returns to the lengths of the last kept trial, to go with counts that were taken back.
void TrialTextTotals::drop() { pending_ = kept_; }

// The comma between entries is not included; the caller adds it.
std::size_t TrialTextTotals::preview_entry_length(std::size_t outcome_length, std::uint64_t index) const {
  return preview_entry_frame_ + outcome_length + trial_decimal_length(index);
}

namespace {

// Everything the trial loop keeps. A trial counts straight into the
// accumulators and keeps what it counted as its undo record; only a trial
// that passes every check keeps its counts and its text lengths.
struct TrialRunState {
  explicit TrialRunState(std::vector<TrialAccumulator> counted)
      : accumulators(std::move(counted)), texts(accumulators) {}
  std::vector<TrialAccumulator> accumulators;
  // Declared after the accumulators because its constructor reads them, and members are
  // initialised in order of declaration.
  TrialTextTotals texts;
  std::uint64_t completed = 0;
  nlohmann::json preview = nlohmann::json::array();
  // Includes one byte per entry for a separating comma, as the checkpoint bytes below do.
  std::size_t preview_bytes = 0;
  nlohmann::json checkpoints = nlohmann::json::array();
  std::size_t checkpoint_bytes = 0;
  // Reused by every trial.
  std::vector<TrialMeasured> undo;
};

MathError trial_record_limit_error() {
  return math_error_with_code("record_limit", "The saved run reached its record capacity.");
}

// Takes a counted trial back out of the accumulators, newest first: the
// sum less the value is the old sum exactly, and a text counted once
// leaves the histogram.
void uncount_trial(TrialRunState& state) {
  // The condition tests before it decrements, so the unsigned index does not wrap and an empty
  // record does nothing.
  for (std::size_t at = state.undo.size(); at-- > 0;) {
    TrialAccumulator& accumulator = state.accumulators[at];
    const TrialMeasured& measured = state.undo[at];
    if (trial_is_event(accumulator)) {
      if (measured.holds) --accumulator.hits;
      continue;
    }
    auto sum = rational_subtract(accumulator.sum, measured.value);
    if (!sum) broken_invariant("run_probability_trials", "a counted value does not come back out of its sum");
    accumulator.sum = std::move(*sum);
    const auto counted = accumulator.histogram.find(measured.value_text);
    if (counted == accumulator.histogram.end()) {
      broken_invariant("run_probability_trials", "a counted value is missing from its histogram");
    }
    // An entry left at zero would still take up room under the histogram limit and appear in the
    // written statistics.
    if (--counted->second == 0) accumulator.histogram.erase(counted);
  }
  state.undo.clear();
  // Counts and text lengths have to go back together, or the next trial would be measured from the
  // wrong base.
  state.texts.drop();
}

// Counts the outcome into every accumulator, in request order, keeping the
// undo record and the pending text lengths; on a failure the trial is taken
// back.
MathOutcome<void> count_trial(const ProbabilityModel& model, const nlohmann::json& outcome, TrialRunState& state,
                              ComputationBudget& budget) {
  // The record still holds the previous trial, which was kept, so it must not be reversed along
  // with this one.
  state.undo.clear();
  for (std::size_t at = 0; at < state.accumulators.size(); ++at) {
    TrialAccumulator& accumulator = state.accumulators[at];
    auto measured = count_trial_measurement(model, accumulator, outcome, true, budget);
    if (!measured) {
      uncount_trial(state);
      return std::unexpected(measured.error());
    }
    // The lengths read the updated accumulator and the measured value, so this comes after the
    // counting and before the value is moved away.
    state.texts.count(at, accumulator, *measured);
    state.undo.push_back(std::move(*measured));
  }
  return {};
}

// One trial of the loop; a failure leaves the state as it was.
MathOutcome<void> run_one_trial(const ProbabilityModel& model, const TrialSampler& sampler,
                                const TrialRequestFields& fields, std::uint64_t index,
                                std::uint64_t checkpoint_interval, std::size_t fixed_bytes, std::size_t record_room,
                                TrialRunState& state, ComputationBudget& budget) {
  // The charge and the draw come before any change to the state, so their failures need no
  // undoing.
  if (auto counted = count_integer_operations(budget, 1); !counted) return counted;
  TrialStream stream(fields.seed, index);
  auto outcome = draw_trial_outcome(model, sampler, stream, budget, "The sampled rank is unavailable.");
  if (!outcome) return std::unexpected(outcome.error());
  if (auto counted = count_trial(model, *outcome, state, budget); !counted) return counted;

  // A provisional count: the state's own total moves only once the limits below have been passed.
  const std::uint64_t completed = state.completed + 1;
  auto lengths = state.texts.measure(state.accumulators, completed);
  if (!lengths) {
    uncount_trial(state);
    return std::unexpected(lengths.error());
  }
  const std::size_t checkpoint_length = lengths->checkpoint;
  const std::size_t statistics_length = lengths->statistics;
  // This trial's checkpoint is counted even when no checkpoint is due, because a stop at the next
  // trial would write it as the final one.
  if (checkpoint_length + state.checkpoint_bytes + statistics_length > kTrialCheckpointAndStatisticsByteLimit) {
    uncount_trial(state);
    return std::unexpected(trial_record_limit_error());
  }
  bool previewed = false;
  std::size_t entry_length = 0;
  // An outcome that does not fit the preview is left out of it, while the trial itself still
  // counts.
  if (state.preview.size() < kTrialPreviewEntryLimit) {
    const std::size_t outcome_length = trial_text_length(*outcome);
    previewed = outcome_length + state.preview_bytes + kTrialPreviewEntryFramingBytes < kTrialPreviewByteLimit;
    // The added byte is the comma between entries.
    if (previewed) entry_length = state.texts.preview_entry_length(outcome_length, index) + 1;
  }
  // The whole record: what is fixed, the preview with this trial's entry,
  // the checkpoints with this trial's (or the final one), the statistics.
  const std::size_t record_bytes = fixed_bytes + state.preview_bytes + entry_length + state.checkpoint_bytes +
                                   checkpoint_length + 1 + statistics_length;
  // Refusing here, before the trial is kept, means that the record written at the end describes
  // trials whose length was already checked.
  if (record_bytes > record_room) {
    uncount_trial(state);
    return std::unexpected(trial_record_limit_error());
  }

  // From here on the function returns no error, so counts, lengths, preview and checkpoints move
  // forward together.
  state.texts.keep();
  state.completed = completed;
  if (previewed) {
    state.preview.push_back(nlohmann::json{{"outcome", std::move(*outcome)}, {"trialIndex", index}});
    state.preview_bytes += entry_length;
  }
  // The length measured above is that of this same checkpoint, so it can be added without writing
  // the text again; the extra byte is a comma.
  if (completed % checkpoint_interval == 0) {
    state.checkpoints.push_back(trial_checkpoint(completed, state.accumulators));
    state.checkpoint_bytes += checkpoint_length + 1;
  }
  return {};
}

// Asks the exact evaluation for the value that the trials estimate: a probability for an event, an
// expectation for a variable. A failure gives a null value and does not spoil a finished run.
nlohmann::json trial_theoretical_value(const ProbabilitySpecification& specification,
                                       const nlohmann::json& input_statuses, const nlohmann::json& request,
                                       const TrialMeasurement& measurement, ComputationBudget& budget) {
  const bool event = measurement.kind == "event";
  const auto given = request.find("given");
  // Both id members carry the measurement's id, while the operation name chosen below decides the
  // question. A request without a condition passes null.
  const nlohmann::json arguments{{"count", 0},
                                 {"eventId", measurement.id},
                                 {"given", given == request.end() ? nlohmann::json(nullptr) : *given},
                                 {"variableId", measurement.id}};
  nlohmann::json value = nullptr;
  auto answer = probability_evaluate_operation(specification, input_statuses,
                                               event ? "probability_event" : "probability_distribution", arguments,
                                               budget);
  // The value is taken only from an answer marked exact, so another kind of result is not shown as
  // the theoretical one.
  if (answer && answer->is_object()) {
    const auto status = answer->find("status");
    const auto found = answer->find(event ? "probability" : "expectation");
    if (status != answer->end() && status->is_string() && *status == "exact" && found != answer->end()) {
      value = *found;
    }
  }
  return nlohmann::json{{"id", measurement.id}, {"kind", measurement.kind}, {"value", std::move(value)}};
}

}  // namespace

// Errors are returned for requests that cannot start. Once the loop has begun, a failing trial
// becomes the stopping reason of a normal record, even if no trial was completed. Callers must
// therefore read the status and not take a returned record as a full run.
MathOutcome<nlohmann::json> run_probability_trials(const ProbabilitySpecification& specification,
                                                   const nlohmann::json& input_statuses,
                                                   const nlohmann::json& request, ComputationBudget& budget,
                                                   std::size_t record_room) {
  auto fields = read_trial_request_fields(request);
  if (!fields) return std::unexpected(fields.error());
  auto setting = prepare_trial_setting(specification, input_statuses, request,
                                       "A zero-mass event cannot supply conditional trials.", budget);
  if (!setting) return std::unexpected(setting.error());
  const ProbabilityModel& model = setting->model;
  std::vector<TrialAccumulator> accumulators;
  // Checking the declarations up front turns an unknown event or variable into an error for the
  // request. Found first inside the loop, it would look like a run that stopped early.
  for (const TrialMeasurement& measurement : fields->measurements) {
    if (measurement.kind == "event") {
      if (auto event = probability_find_declared_event(model, measurement.id); !event) {
        return std::unexpected(event.error());
      }
    } else {
      auto variable = probability_find_declared_variable(model, measurement.id);
      if (!variable) return std::unexpected(variable.error());
      if (auto fits = probability_validate_variable_in_model(model, (*variable)->definition, budget); !fits) {
        return std::unexpected(fits.error());
      }
    }
    accumulators.push_back(
        TrialAccumulator{.measurement = measurement, .hits = 0, .sum = rational_zero(), .histogram = {}});
  }
  TrialRunState state(std::move(accumulators));
  auto sampler = choose_trial_sampler(model, setting->condition, setting->condition_probability,
                                      TrialSamplingRoad::kRun, budget);
  if (!sampler) return std::unexpected(sampler.error());

  const std::uint64_t count = fields->requested_count;
  // Rounds up, so the multiples of the interval up to the count do not exceed the target. A count
  // one above twice the target gives 3. For a count of 1 or more the interval is at least 1, which
  // the remainder in the loop needs.
  const std::uint64_t checkpoint_interval = (count + kTrialCheckpointTarget - 1) / kTrialCheckpointTarget;

  // The empty arrays are placeholders filled in after the loop. The full count and end index are
  // set now so that measuring this record allows for their largest values.
  nlohmann::json record{{"checkpoints", nlohmann::json::array()},
                        {"completedCount", count},
                        {"denominator", wire_write_rational_value(setting->condition_probability)},
                        {"endIndex", fields->start_index + count},
                        {"given", wire_write_event_expr_value(setting->condition)},
                        {"measurements", nlohmann::json::array()},
                        {"preview", nlohmann::json::array()},
                        {"previewExtent", "prefix"},
                        {"recipe", request},
                        {"sampler", kTrialSamplerTag},
                        {"status", "complete"},
                        {"stoppingReason", nullptr},
                        {"theoretical", nlohmann::json::array()},
                        {"version", kTrialRunVersion}};
  // The longest counts and the room kept for a stop and the theoretical
  // values are counted as if already written.
  const std::size_t fixed_bytes =
      trial_text_length(record) + kTrialRunStopReserveBytes + kTrialRunTheoreticalReserveBytes;

  // Holds the first failure of the loop. It stays empty when the requested count was reached.
  std::optional<MathError> stop;
  for (std::uint64_t index = fields->start_index; index < fields->start_index + count; ++index) {
    if (auto trial = run_one_trial(model, *sampler, *fields, index, checkpoint_interval, fixed_bytes, record_room,
                                   state, budget);
        !trial) {
      stop = std::move(trial.error());
      break;
    }
  }
  // Makes the last checkpoint match the final count. Five trials at an interval of 2 leave
  // checkpoints at 2 and 4, and this adds 5. A run without completed trials gets none.
  if (state.completed > 0 &&
      (state.checkpoints.empty() || state.checkpoints.back()["completedCount"] != state.completed)) {
    state.checkpoints.push_back(trial_checkpoint(state.completed, state.accumulators));
  }
  nlohmann::json theoretical = nlohmann::json::array();
  for (const TrialMeasurement& measurement : fields->measurements) {
    // These evaluations draw on the same budget as the trials, so a run that stopped for lack of
    // budget may have null values here.
    theoretical.push_back(trial_theoretical_value(specification, input_statuses, request, measurement, budget));
  }
  // Every trial counted passed its statistics at its own check, so writing
  // them again for the same count succeeds.
  auto statistics = write_trial_statistics_list(state.accumulators, state.completed);
  if (!statistics) broken_invariant("run_probability_trials", "statistics of committed trials do not write");

  record["checkpoints"] = std::move(state.checkpoints);
  // The stored recipe keeps the requested count, so after a stop the completed count can be lower.
  // Replay uses the completed count and end index to find the range.
  record["completedCount"] = state.completed;
  record["endIndex"] = fields->start_index + state.completed;
  record["measurements"] = std::move(*statistics);
  record["preview"] = std::move(state.preview);
  record["theoretical"] = std::move(theoretical);
  if (stop) {
    // Cancellation has its own status. Other stops, including the record and histogram limits, are
    // reported as workLimit, and the code and message tell them apart.
    record["status"] = stop->code == kCodeCanceled ? "canceled" : "workLimit";
    record["stoppingReason"] = nlohmann::json{{"code", stop->code}, {"message", stop->message}};
  }
  return record;
}

}  // namespace kelvra::core

/*
 * Rebuilds the rows of a saved run by running its completed trials through the same counting and
 * statistics functions that produced the record. The cheap checks of sampler, count and range come
 * first, so a record that fails them costs no model preparation or drawing. The loop then feeds
 * each outcome into fresh accumulators and compares it with the preview where an entry exists. The
 * statistics are compared once, after the last trial, because they describe the whole prefix. Rows
 * gathered before a failure are discarded with it, so a caller gets the full list or an error.
 */
#include "core/probability/trial_replay.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/json/member.h"
#include "core/probability/errors.h"
#include "core/probability/events.h"
#include "core/probability/limits.h"
#include "core/probability/model.h"
#include "core/probability/specification.h"
#include "core/probability/trial_runs.h"
#include "core/probability/trial_samplers.h"
#include "core/probability/trial_stream.h"

namespace kelvra::core {

namespace {

MathError trial_mismatch_error(std::string_view message) { return math_error_with_code("trial_mismatch", message); }

// Returns a shared null value when the object is not an object or lacks the key, so callers can
// compare or type-test the result without a presence check. Otherwise the reference points into
// the argument, which must outlive it.
const nlohmann::json& replay_member(const nlohmann::json& object, std::string_view key) {
  static const nlohmann::json absent;
  if (!object.is_object()) return absent;
  const auto found = object.find(key);
  return found == object.end() ? absent : *found;
}

}  // namespace

// Each early return carries the error of the first check that fails, so the order of the checks
// decides which error a doubly wrong record reports. The budget is shared by the preparation, the
// sampler choice and the trials.
MathOutcome<nlohmann::json> replay_probability_trial_run(const ProbabilitySpecification& specification,
                                                         const nlohmann::json& input_statuses,
                                                         const nlohmann::json& recipe,
                                                         const nlohmann::json& saved_run,
                                                         ComputationBudget& budget) {
  const nlohmann::json& sampler_tag = replay_member(saved_run, "sampler");
  // The strict comparison also looks at the number type: a version saved as 1.0 is refused, where
  // the JSON library's own equality would accept it as 1.
  if (!sampler_tag.is_string() || sampler_tag != kTrialSamplerTag ||
      !json_strictly_equal(replay_member(saved_run, "version"), nlohmann::json(1))) {
    return std::unexpected(
        math_error_with_code("sampler_unavailable", "This run requires its recorded sampler version."));
  }
  // A missing count, a zero count and one above the limit get the same error. The upper bound also
  // caps the rows held in memory at once.
  const auto completed = trial_json_unsigned(saved_run, "completedCount");
  if (!completed || *completed < 1 || *completed > kTrialReplayCountLimit) {
    return std::unexpected(
        math_error_with_code("data_trial_limit", "Choose a saved prefix of 1\u201310,000 completed trials."));
  }
  auto fields = read_trial_request_fields(recipe);
  if (!fields) return std::unexpected(fields.error());
  const auto end_index = trial_json_unsigned(saved_run, "endIndex");
  // The run may have asked for more trials than it completed, but not fewer. With start index 400
  // and 600 completed trials, the saved end index must be 1000.
  if (!json_strictly_equal(replay_member(saved_run, "recipe"), recipe) || fields->requested_count < *completed ||
      !end_index || *end_index != fields->start_index + *completed) {
    return std::unexpected(trial_mismatch_error("Saved range differs from its recorded recipe."));
  }

  // A run that stopped early is replayed as a request for just the trials it completed. Seed,
  // start index, measurements and condition stay those of the recipe.
  nlohmann::json prefix = recipe;
  prefix["requestedCount"] = *completed;
  auto prefix_fields = read_trial_request_fields(prefix);
  if (!prefix_fields) return std::unexpected(prefix_fields.error());
  auto setting =
      prepare_trial_setting(specification, input_statuses, prefix, "The saved condition has zero mass.", budget);
  if (!setting) return std::unexpected(setting.error());
  const ProbabilityModel& model = setting->model;
  auto sampler = choose_trial_sampler(model, setting->condition, setting->condition_probability,
                                      TrialSamplingRoad::kReplay, budget);
  if (!sampler) return std::unexpected(sampler.error());

  // Accumulators follow the order of the recipe's measurements, and the final comparison depends
  // on it because the statistics are a JSON array.
  std::vector<TrialAccumulator> accumulators;
  for (const TrialMeasurement& measurement : prefix_fields->measurements) {
    accumulators.push_back(
        TrialAccumulator{.measurement = measurement, .hits = 0, .sum = rational_zero(), .histogram = {}});
  }
  // The first preview entry of each index; other entries are not compared.
  std::map<std::uint64_t, const nlohmann::json*> previewed;
  // The map keeps pointers into the saved run, which stay valid because that run is not modified
  // here. A preview that is not an array, or an entry without a usable index, adds nothing to
  // compare.
  if (const nlohmann::json& preview = replay_member(saved_run, "preview"); preview.is_array()) {
    for (const nlohmann::json& entry : preview) {
      if (const auto index = trial_json_unsigned(entry, "trialIndex")) previewed.emplace(*index, &entry);
    }
  }

  nlohmann::json rows = nlohmann::json::array();
  const std::uint64_t start = prefix_fields->start_index;
  for (std::uint64_t index = start; index < start + *completed; ++index) {
    if (auto counted = count_data_operations(budget, 1); !counted) return std::unexpected(counted.error());
    // The stream is built anew from the seed and the index, so no trial depends on how much
    // randomness an earlier one consumed.
    TrialStream stream(prefix_fields->seed, index);
    auto outcome = draw_trial_outcome(model, *sampler, stream, budget, "Saved outcome is unavailable.");
    if (!outcome) return std::unexpected(outcome.error());
    nlohmann::json values = nlohmann::json::object();
    for (TrialAccumulator& accumulator : accumulators) {
      // Passing false turns off the limit on distinct histogram values, so that limit does not end
      // a replay.
      auto measured = count_trial_measurement(model, accumulator, *outcome, false, budget);
      if (!measured) return std::unexpected(measured.error());
      const std::string key = accumulator.measurement.kind + ":" + accumulator.measurement.id;
      if (accumulator.measurement.kind == "event") {
        values[key] = measured->holds;
      } else {
        values[key] = std::move(measured->value_text);
      }
    }
    // This comparison has to come before the outcome is moved into its row below.
    if (const auto entry = previewed.find(index); entry != previewed.end() &&
                                                  !json_strictly_equal(replay_member(*entry->second, "outcome"),
                                                                       *outcome)) {
      return std::unexpected(trial_mismatch_error("Reconstructed outcome differs from the saved preview."));
    }
    rows.push_back(
        nlohmann::json{{"outcome", std::move(*outcome)}, {"trialIndex", index}, {"values", std::move(values)}});
  }
  // Frequencies and means are divided by the completed count, not by the count the recipe first
  // asked for.
  auto statistics = write_trial_statistics_list(accumulators, *completed);
  if (!statistics) return std::unexpected(statistics.error());
  // Hits, sums, means, histograms and the order of the measurements must agree together, so a
  // change in a trial outside the preview can still be found here.
  if (!json_strictly_equal(*statistics, replay_member(saved_run, "measurements"))) {
    return std::unexpected(
        trial_mismatch_error("Reconstructed measurements differ from the saved counts or sums."));
  }
  return rows;
}

}  // namespace kelvra::core

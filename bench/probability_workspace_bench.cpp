// The probability workspace as the student waits on it, through the
// notebook service on a real store. Each call is timed alone; the reported
// p95 is over the repetitions, and every benchmark's name carries its goal.
//
// Trial runs of the fair die of app/testing/probability_trial_runs.h:
// - start_probability_trials of 100,000 trials counting "odd" and the
//   face: the receipt, and the "probabilityTrialsFinished" event after it;
// - list_probability_runs of a notebook holding 20 runs of 100,000 trials
//   of four measurements each.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "app/testing/probability_trial_runs.h"
#include "app/testing/service_fixture.h"
#include "bench/percentiles.h"
#include "core/json/format.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::TestService;
using TrialClock = std::chrono::steady_clock;

double trial_seconds_since(TrialClock::time_point start) {
  return std::chrono::duration<double>(TrialClock::now() - start).count();
}

constexpr std::uint64_t kBenchTrialCount = 100'000;
constexpr int kListedRuns = 20;

// The receipt and the finished event of one start, each timed from what
// came before it.
struct TrialStartTimes {
  double receipt = 0;
  double finished = 0;
};

TrialStartTimes time_trial_start(TestService& service, const testing::TrialDieNotebook& book) {
  const json args = testing::die_trial_start(service, book, testing::die_trial_recipe(kBenchTrialCount));
  const std::string run_id = args["commandId"];
  const auto start = TrialClock::now();
  auto started = service.run("start_probability_trials", args);
  const double receipt = trial_seconds_since(start);
  if (!started) std::abort();
  const json event = service.wait_for_event(run_id, "probabilityTrialsFinished", std::chrono::milliseconds(20'000));
  const double finished = trial_seconds_since(start) - receipt;
  if (!event.is_object()) std::abort();
  return {receipt, finished};
}

void BM_start_probability_trials_100k_fair_die_receipt__goal_25ms(benchmark::State& state) {
  TestService service;
  const testing::TrialDieNotebook book = testing::add_trial_die_notebook(service);
  for (auto _ : state) state.SetIterationTime(time_trial_start(service, book).receipt);
}

void BM_start_probability_trials_100k_fair_die_finished_after_receipt__goal_300ms(benchmark::State& state) {
  TestService service;
  const testing::TrialDieNotebook book = testing::add_trial_die_notebook(service);
  for (auto _ : state) state.SetIterationTime(time_trial_start(service, book).finished);
}

void BM_list_probability_runs_20_full_runs__goal_10ms(benchmark::State& state) {
  TestService service;
  const testing::TrialDieNotebook book = testing::add_trial_die_notebook(service);
  json recipe = testing::die_trial_recipe(kBenchTrialCount);
  recipe["measurements"] = json::array({{{"id", "odd"}, {"kind", "event"}},
                                        {{"id", "high"}, {"kind", "event"}},
                                        {{"id", "never"}, {"kind", "event"}},
                                        {{"id", "face"}, {"kind", "variable"}}});
  std::size_t stored_bytes = 0;
  for (int run = 0; run < kListedRuns; ++run) {
    const json finished = testing::finished_die_run(service, book, recipe);
    if (!finished.is_object()) std::abort();
    stored_bytes += core::json_value_text_size(finished);
  }
  const json args{{"notebookId", book.notebook_id}};
  for (auto _ : state) {
    const auto start = TrialClock::now();
    auto listed = service.run("list_probability_runs", args);
    state.SetIterationTime(trial_seconds_since(start));
    if (!listed || (*listed)["runs"].size() != static_cast<std::size_t>(kListedRuns)) std::abort();
  }
  state.counters["KiB_per_run"] = static_cast<double>(stored_bytes) / kListedRuns / 1024.0;
}

KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_start_probability_trials_100k_fair_die_receipt__goal_25ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_start_probability_trials_100k_fair_die_finished_after_receipt__goal_300ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_list_probability_runs_20_full_runs__goal_10ms);

}  // namespace
}  // namespace kelvra::app

// The probability workspace as the student waits on it, through the
// notebook service on a real store. Each call is timed alone; the reported
// p95 is over the repetitions, and every benchmark's name carries its goal.
//
// Trial runs of the fair die of app/testing/probability_trial_runs.h:
// - start_probability_trials of 100,000 trials counting "odd" and the
//   face: the receipt, and the "probabilityTrialsFinished" event after it;
// - list_probability_runs of a notebook holding 20 runs of 100,000 trials
//   of four measurements each.
//
// The foundation's own part of an operation, without the service:
// - run_probability_operation's own part, the work it adds to the engine's
//   answer: the input values (eight of them linked to the algebra group
//   "S"), the captured context, the view's fingerprint and the measure of
//   the answer against 256 KiB, on an item of 256 atoms whose specification
//   is about 128 KiB, for a law page of 64 outcomes. With
//   KELVRA_PROBABILITY_VIEW_OBJECTS naming a file, the fingerprinted view and
//   the answer are written there once, so bench/peers/probability_vs_peers.py
//   can time its peer on the same objects.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/connected/linked_inputs.h"
#include "app/foundation/geometry/request_inputs.h"
#include "app/foundation/probability/inputs.h"
#include "app/foundation/probability/item.h"
#include "app/foundation/probability/operations.h"
#include "app/testing/probability_items.h"
#include "app/testing/probability_trial_runs.h"
#include "app/testing/service_fixture.h"
#include "bench/percentiles.h"
#include "core/json/format.h"
#include "core/probability/specification_json.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::TestService;
using Clock = std::chrono::steady_clock;

double trial_seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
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
  const auto start = Clock::now();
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
    const auto start = Clock::now();
    auto listed = service.run("list_probability_runs", args);
    state.SetIterationTime(trial_seconds_since(start));
    if (!listed || (*listed)["runs"].size() != static_cast<std::size_t>(kListedRuns)) std::abort();
  }
  state.counters["KiB_per_run"] = static_cast<double>(stored_bytes) / kListedRuns / 1024.0;
}

KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_start_probability_trials_100k_fair_die_receipt__goal_25ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_start_probability_trials_100k_fair_die_finished_after_receipt__goal_300ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_list_probability_runs_20_full_runs__goal_10ms);

using testing::ProbabilityItemsBuilder;

constexpr std::size_t kAtoms = 256;
constexpr std::size_t kLinkedInputs = 8;
constexpr std::size_t kSpecificationBytes = 131'072;

// 256 atoms weighted by the inputs "w<i>" and scored by "s<i>", their ids
// and labels long enough, and the experiment's text filled, for the
// specification's compact text to come within a few bytes of 128 KiB.
json large_atoms_specification() {
  const auto build = [](std::size_t id_bytes, std::size_t experiment_bytes) {
    json outcomes = json::array();
    json weights = json::array();
    json scores = json::array();
    for (std::size_t k = 0; k < kAtoms; ++k) {
      std::string id = "outcome-" + std::to_string(k) + "-";
      id.resize(id_bytes, 'x');
      outcomes.push_back({{"id", id}, {"label", "Label " + id}});
      weights.push_back({{"outcome", testing::probability_atom(id)}, {"inputId", "w" + std::to_string(k)}});
      scores.push_back({{"outcome", testing::probability_atom(id)}, {"inputId", "s" + std::to_string(k)}});
    }
    return json{{"kind", "probabilityInvestigation"},
                {"name", "Many outcomes"},
                {"experiment", std::string(experiment_bytes, 'e')},
                {"parameters", json::array()},
                {"space", {{"kind", "atoms"}, {"outcomes", outcomes}}},
                {"law", {{"kind", "relativeWeights"}, {"entries", weights}}},
                {"events", json::array()},
                {"variables", {{{"id", "score"}, {"name", "Score"}, {"definition", {{"kind", "valueTable"}, {"entries", scores}}}}}}};
  };
  const auto text_bytes = [](const json& specification) {
    auto read = core::wire_read_probability_specification_value(specification);
    return read ? core::wire_write_probability_specification_json(*read).value_or("").size() : 0;
  };
  std::size_t id_bytes = 120;
  // Each byte of the ids adds about a kilobyte, well within the room the
  // experiment's text may fill.
  while (id_bytes > 16 && text_bytes(build(id_bytes, 0)) > kSpecificationBytes) --id_bytes;
  const std::size_t room = kSpecificationBytes - text_bytes(build(id_bytes, 0));
  return build(id_bytes, room);
}

ProbabilityItemsBuilder large_item_notebook() {
  ProbabilityItemsBuilder notebook;
  std::vector<std::pair<std::string, std::string>> bindings;
  for (std::size_t k = 0; k < kAtoms; ++k) {
    const std::string letter(1, static_cast<char>('c' + k % kLinkedInputs));
    bindings.emplace_back("w" + std::to_string(k), k < kLinkedInputs ? "@" + letter : std::to_string(k % 7 + 1));
    bindings.emplace_back("s" + std::to_string(k), std::to_string(k) + "/3");
  }
  notebook.numbers().group.symbols({"f", "g", "h", "i", "j"});
  notebook.probability("w", large_atoms_specification(), bindings);
  return notebook;
}

void BM_probability_operation_own_part_256_atoms_128KiB__goal_1ms(benchmark::State& state) {
  ProbabilityItemsBuilder notebook = large_item_notebook();
  const MathDocumentState& workspace = notebook.workspace();
  json request = ProbabilityItemsBuilder::request("w", "probability_law");
  // The captured context holds the item and so its 128 KiB specification:
  // a page of 64 of the long outcomes keeps the answer within 256 KiB.
  request["count"] = 64;
  // The engine's answer, computed once: only what the foundation adds to
  // it is timed.
  core::ComputationBudget engine_budget = core::start_computation_budget();
  auto answer = run_probability_operation(workspace, request, engine_budget);
  if (!answer) return state.SkipWithError(answer.error().message.c_str());
  const json result = answer->at("result");
  const ProbabilityContext& context = notebook.context("w");
  // The share of each step, in milliseconds, summed over the repetitions.
  double values_ms = 0, inputs_ms = 0, fingerprint_ms = 0, measure_ms = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    core::ComputationBudget budget = core::start_computation_budget();
    auto values = evaluate_probability_inputs(workspace, context, budget);
    const auto valued = Clock::now();
    auto inputs = load_probability_item_context(workspace, request);
    const auto captured = Clock::now();
    auto fingerprint = probability_view_fingerprint(context, request);
    const auto printed = Clock::now();
    if (!values || !inputs || !fingerprint) return state.SkipWithError("the item's own part failed");
    json copied = result;
    const auto measure_start = Clock::now();
    auto measured = check_response_size(write_linked_operation_answer(request, std::move(*inputs), "probability_law",
                                                                      probability_profile_value(), std::move(copied)),
                                        kProbabilityResultLimitMessage);
    const auto end = Clock::now();
    values_ms += std::chrono::duration<double, std::milli>(valued - start).count();
    inputs_ms += std::chrono::duration<double, std::milli>(captured - valued).count();
    fingerprint_ms += std::chrono::duration<double, std::milli>(printed - captured).count();
    measure_ms += std::chrono::duration<double, std::milli>(end - measure_start).count();
    // The copy of the engine's result stands for the engine's own answer,
    // which the operation moves in; it is not timed.
    state.SetIterationTime(std::chrono::duration<double>((printed - start) + (end - measure_start)).count());
    if (!measured) return state.SkipWithError(measured.error().message.c_str());
    benchmark::DoNotOptimize(measured);
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["values_ms"] = values_ms / calls;
  state.counters["captured_context_ms"] = inputs_ms / calls;
  state.counters["fingerprint_ms"] = fingerprint_ms / calls;
  state.counters["measure_ms"] = measure_ms / calls;
  state.counters["answer_bytes"] = static_cast<double>(core::print_json_value(*answer).size());
  state.counters["linked_inputs"] = static_cast<double>(kLinkedInputs);
  auto specification = core::wire_read_probability_specification_value(notebook.item("w").meaning->at("payload"));
  state.counters["specification_bytes"] =
      static_cast<double>(core::wire_write_probability_specification_json(*specification).value_or("").size());

  if (const char* path = std::getenv("KELVRA_PROBABILITY_VIEW_OBJECTS"); path != nullptr) {
    json view = {{"context", wire_write_probability_context_value(context)}, {"request", request}, {"version", 1}};
    std::ofstream(path) << core::print_json_value(json{{"answer", *answer}, {"view", std::move(view)}});
  }
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_probability_operation_own_part_256_atoms_128KiB__goal_1ms);

}  // namespace
}  // namespace kelvra::app

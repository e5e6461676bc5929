// The probability workspace as the student waits on it, through the
// notebook service on a real store. Each call is timed alone; the reported
// p95 is over the repetitions, and every benchmark's name carries its goal.
//
// The workspace notebook: one probability item "w" of 256 listed outcomes
// o0 ... o255 whose relative weights 1 ... 256 are typed inputs, with the
// events "low" (the first half) and "even" and the variable "index".
//
// - run_math_operation: probability_law, one page of all 256 rows, on a
//   running service with its answers forgotten before each call; and the
//   same page under a new request id, answered from the cache;
// - read_math_item: the item's workspace;
// - review_probability and accept_probability of the same proposal, the
//   review with its law preview.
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

#include "app/exact_inputs/request_inputs.h"
#include "app/finite_items/probability_inputs.h"
#include "app/finite_items/probability_item.h"
#include "app/foundation/probability/operations.h"
#include "app/group_links/linked_inputs.h"
#include "app/identity/probability.h"
#include "app/json/item_request.h"
#include "app/testing/probability_items.h"
#include "app/testing/probability_trial_runs.h"
#include "app/testing/service_fixture.h"
#include "bench/percentiles.h"
#include "bench/workspace_notebook.h"
#include "core/json/format.h"
#include "core/probability/specification_json.h"
#include "core/text/sha256.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::TestService;
using Clock = std::chrono::steady_clock;

// The label names the answer by the start of its digest, so a change that
// should leave the answers as they were can be checked run against run.
void label_with_digest(benchmark::State& state, const json& answer) {
  state.SetLabel("sha256 " + core::sha256_hex(core::print_json_value(answer)).substr(0, 16));
}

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
    label_with_digest(state, *listed);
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
  auto answer = run_probability_operation(workspace, read_item_request(request), engine_budget);
  if (!answer) return state.SkipWithError(answer.error().message.c_str());
  const json result = *answer->result;
  const json written = write_item_operation_answer(*answer);
  const ProbabilityContext& context = notebook.context("w");
  // The share of each step, in milliseconds, summed over the repetitions.
  double values_ms = 0, inputs_ms = 0, fingerprint_ms = 0, measure_ms = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    core::ComputationBudget budget = core::start_computation_budget();
    auto values = evaluate_probability_input_values(workspace, context, budget);
    const auto valued = Clock::now();
    auto inputs = load_probability_item_context(workspace, read_item_request(request));
    const auto captured = Clock::now();
    if (!inputs) return state.SkipWithError("the item's own part failed");
    // The operation prints the context written for the captured context.
    auto fingerprint = probability_view_fingerprint(inputs->at("context"), read_item_request(request));
    const auto printed = Clock::now();
    if (!values || !fingerprint) return state.SkipWithError("the item's own part failed");
    json copied = result;
    const ItemRequest answered = read_item_request(request);
    const auto measure_start = Clock::now();
    auto measured = check_operation_answer_size(ItemOperationAnswer{.request = answered,
                                                                    .inputs = {.value = std::move(*inputs), .text = {}},
                                                                    .operation = "probability_law",
                                                                    .profile_id = kFiniteProbabilityProfileId,
                                                                    .result = std::move(copied)},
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
    label_with_digest(state, write_item_operation_answer(std::move(*measured)));
    benchmark::DoNotOptimize(measured);
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["values_ms"] = values_ms / calls;
  state.counters["captured_context_ms"] = inputs_ms / calls;
  state.counters["fingerprint_ms"] = fingerprint_ms / calls;
  state.counters["measure_ms"] = measure_ms / calls;
  state.counters["answer_bytes"] = static_cast<double>(core::print_json_value(written).size());
  state.counters["linked_inputs"] = static_cast<double>(kLinkedInputs);
  auto specification = core::wire_read_probability_specification_value((*notebook.item("w").meaning)->at("payload"));
  state.counters["specification_bytes"] =
      static_cast<double>(core::wire_write_probability_specification_json(*specification).value_or("").size());

  if (const char* path = std::getenv("KELVRA_PROBABILITY_VIEW_OBJECTS"); path != nullptr) {
    json view = {{"context", wire_write_probability_context_value(context)}, {"request", request}, {"version", 1}};
    std::ofstream(path) << core::print_json_value(json{{"answer", written}, {"view", std::move(view)}});
  }
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_probability_operation_own_part_256_atoms_128KiB__goal_1ms);

using WorkspaceClock = std::chrono::steady_clock;

double probability_seconds_since(WorkspaceClock::time_point start) {
  return std::chrono::duration<double>(WorkspaceClock::now() - start).count();
}

constexpr int kOutcomes = 256;

json outcome_key(int index) { return testing::probability_atom("o" + std::to_string(index)); }

// 256 outcomes weighted 1 ... 256 by their inputs w0 ... w255.
json many_outcomes_specification() {
  json outcomes = json::array();
  json weights = json::array();
  json values = json::array();
  json low = json::array();
  json even = json::array();
  for (int index = 0; index < kOutcomes; ++index) {
    const std::string id = "o" + std::to_string(index);
    outcomes.push_back({{"id", id}, {"label", "Outcome " + std::to_string(index)}});
    weights.push_back({{"outcome", outcome_key(index)}, {"inputId", "w" + std::to_string(index)}});
    values.push_back({{"outcome", outcome_key(index)}, {"inputId", "w" + std::to_string(index)}});
    if (index < kOutcomes / 2) low.push_back(outcome_key(index));
    if (index % 2 == 0) even.push_back(outcome_key(index));
  }
  return {{"kind", "probabilityInvestigation"},
          {"name", "Many outcomes"},
          {"experiment", "One draw of 256 weighted outcomes."},
          {"parameters", json::array()},
          {"space", {{"kind", "atoms"}, {"outcomes", outcomes}}},
          {"law", {{"kind", "relativeWeights"}, {"entries", weights}}},
          {"events",
           {{{"id", "low"}, {"name", "low"}, {"expression", {{"kind", "outcomes"}, {"keys", low}}}},
            {{"id", "even"}, {"name", "even"}, {"expression", {{"kind", "outcomes"}, {"keys", even}}}}}},
          {"variables",
           {{{"id", "index"}, {"name", "Index"}, {"definition", {{"kind", "valueTable"}, {"entries", values}}}}}}};
}

std::vector<std::pair<std::string, std::string>> many_outcomes_values() {
  std::vector<std::pair<std::string, std::string>> bindings;
  for (int index = 0; index < kOutcomes; ++index) {
    bindings.emplace_back("w" + std::to_string(index), std::to_string(index + 1));
  }
  return bindings;
}

struct ProbabilityBenchNotebook {
  ProbabilityBenchNotebook() {
    ProbabilityItemsBuilder builder;
    builder.probability("w", many_outcomes_specification(), many_outcomes_values(), false);
    id = bench::write_workspace_notebook(test, std::move(builder.workspace()));
  }

  json base() { return test.current_document(id)["id"]; }
  void forget_answers() { test.forget_answers(); }

  TestService test;
  std::string id;
};

json law_page_request(const ProbabilityBenchNotebook& notebook, const std::string& request_id) {
  return {{"notebookId", notebook.id},
          {"requestId", request_id},
          {"profile", "finite-probability-v1"},
          {"item", ProbabilityItemsBuilder::ref("w")},
          {"operation", "probability_law"},
          {"count", kOutcomes}};
}

bool holds_the_law(const json& answer) {
  const json& result = answer["result"];
  return result.is_object() && result.contains("rows") && result["rows"].size() == kOutcomes;
}

void BM_probability_law_256_rows__goal_10ms(benchmark::State& state) {
  static ProbabilityBenchNotebook notebook;
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  const json request = law_page_request(notebook, "bench");
  for (auto _ : state) {
    notebook.forget_answers();
    const auto start = WorkspaceClock::now();
    auto answer = notebook.test.run("run_math_operation", request);
    const double took = probability_seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    if (!holds_the_law(*answer)) return state.SkipWithError("the page lost rows");
    state.SetIterationTime(took);
    label_with_digest(state, *answer);
    benchmark::DoNotOptimize(answer);
  }
}

void BM_probability_law_256_rows_cached__goal_2ms(benchmark::State& state) {
  static ProbabilityBenchNotebook notebook;
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  if (!notebook.test.run("run_math_operation", law_page_request(notebook, "first"))) {
    return state.SkipWithError("the first page failed");
  }
  int calls = 0;
  for (auto _ : state) {
    const std::string request_id = "again-" + std::to_string(++calls);
    const json request = law_page_request(notebook, request_id);
    const auto start = WorkspaceClock::now();
    auto answer = notebook.test.run("run_math_operation", request);
    const double took = probability_seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    if (!holds_the_law(*answer) || (*answer)["arguments"]["requestId"] != request_id) {
      return state.SkipWithError("the kept page was not answered");
    }
    state.SetIterationTime(took);
    label_with_digest(state, *answer);
    benchmark::DoNotOptimize(answer);
  }
}

void BM_read_math_item_256_outcomes__goal_5ms(benchmark::State& state) {
  static ProbabilityBenchNotebook notebook;
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  const json request = {{"notebookId", notebook.id}, {"versionId", "w@1"}};
  for (auto _ : state) {
    const auto start = WorkspaceClock::now();
    auto answer = notebook.test.run("read_math_item", request);
    const double took = probability_seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    if ((*answer)["item"]["id"] != "w@1") return state.SkipWithError("another item was read");
    state.SetIterationTime(took);
    label_with_digest(state, *answer);
    benchmark::DoNotOptimize(answer);
  }
}

json many_outcomes_proposal() {
  json bindings = json::array();
  for (const auto& [input_id, value] : many_outcomes_values()) {
    bindings.push_back(ProbabilityItemsBuilder::local(input_id, value));
  }
  return {{"specification", many_outcomes_specification()}, {"bindings", bindings}, {"text", "Many outcomes"}};
}

void BM_review_probability_256_outcomes_with_law_preview__goal_30ms(benchmark::State& state) {
  ProbabilityBenchNotebook notebook;
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  json request = many_outcomes_proposal();
  request["notebookId"] = notebook.id;
  request["baseDocumentId"] = notebook.base();
  for (auto _ : state) {
    const auto start = WorkspaceClock::now();
    auto review = notebook.test.run("review_probability", request);
    const double took = probability_seconds_since(start);
    if (!review) return state.SkipWithError(review.error().message.c_str());
    if (!(*review)["lawPreview"].is_object()) return state.SkipWithError("the review lost its preview");
    state.SetIterationTime(took);
    state.counters["payload_bytes"] = static_cast<double>(request.dump().size());
    benchmark::DoNotOptimize(review);
  }
}

// Accepted once per repetition, timed alone; the undo after it, which brings
// the notebook back, is not timed.
void BM_accept_probability_256_outcomes__goal_40ms(benchmark::State& state) {
  ProbabilityBenchNotebook notebook;
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  json payload = many_outcomes_proposal();
  payload["mappingConfirmed"] = true;
  for (auto _ : state) {
    payload["baseDocumentId"] = notebook.base();
    json command = notebook.test.edit(notebook.id, payload);
    const auto start = WorkspaceClock::now();
    auto receipt = notebook.test.run("accept_probability", std::move(command));
    const double took = probability_seconds_since(start);
    if (!receipt) return state.SkipWithError(receipt.error().message.c_str());
    state.SetIterationTime(took);
    if (auto undone = notebook.test.run("undo_edit", notebook.test.edit(notebook.id, json::object())); !undone) {
      return state.SkipWithError(("undo: " + undone.error().message).c_str());
    }
  }
}

KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_probability_law_256_rows__goal_10ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_probability_law_256_rows_cached__goal_2ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_read_math_item_256_outcomes__goal_5ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_review_probability_256_outcomes_with_law_preview__goal_30ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_accept_probability_256_outcomes__goal_40ms);

}  // namespace
}  // namespace kelvra::app

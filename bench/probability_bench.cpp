// The probability engine on the answers a student waits on, each under a
// fresh budget with the real clock, as a request runs it. Laws, through the
// engine's one entry:
// - a 256-row page of the unordered 5-of-52 hands at offset 2,000,000
//   (each row found from its rank, none of the 2,000,000 before it listed);
// - the distribution of the sum of 5 dice (7,776 ordered outcomes) with E,
//   E[X^2] and Var, and of 6 dice (46,656), which the walk's charges stop
//   part way ("partial");
// - 256 atoms under relative weights, normalised, with their whole law as
//   one first page of 256 rows.
// Trials, through the run and the replay:
// - 100,000 trials of a fair die counting an event and summing a variable,
//   complete;
// - 100,000 trials of 256 weighted atoms under a condition, and the ticket
//   sampler that run builds (a scan of the 256 atoms);
// - 5-of-52 hands until the integer operations run out ("workLimit");
// - the replay of a saved run of 10,000 fair-die trials into rows.
// For the peer comparison (bench/peers/probability_vs_peers.py): the
// distribution of the sum of 4 dice.
//
// Goals (Release, median): the hands page <= 10 ms, 5 dice <= 30 ms, 6 dice
// to the stop <= 100 ms, the weighted first page <= 2 ms; the die trials
// <= 200 ms, the weighted sampler <= 1 ms and its trials <= 300 ms, the hands
// trials to their stop <= 80 ms, the replay <= 60 ms. The counters report the
// integer operations and candidates each answer paid for, how far a stopped
// scan or run got, and each answer's and run record's SHA-256 is printed
// once (on standard error, so the JSON output stays clean) for the notes.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/percentiles.h"
#include "core/budget.h"
#include "core/counting/specification.h"
#include "core/json/format.h"
#include "core/probability/entry.h"
#include "core/probability/specification.h"
#include "core/probability/testing/model_fixtures.h"
#include "core/probability/testing/probability_builders.h"
#include "core/probability/testing/trial_requests.h"
#include "core/probability/trial_replay.h"
#include "core/probability/trial_runs.h"
#include "core/probability/trial_samplers.h"
#include "core/text/sha256.h"

namespace kelvra::core {
namespace {

using bench::percentile_95;
using nlohmann::json;
using test_support::probability_die_specification;
using test_support::probability_die_statuses;
using test_support::probability_indexed_statuses;
using test_support::probability_indexed_sum_specification;
using test_support::probability_model_fixture_atom;
using test_support::probability_model_fixture_exact;
using test_support::trial_request;

// A model with the input statuses that make it exact.
struct BenchModel {
  ProbabilitySpecification specification;
  json statuses;
};

// Unordered hands of 5 from the 52 named cards "c0" to "c51" (2,598,960
// outcomes, uniform); the event "hasC0" holds when card c0 is in the hand.
const BenchModel& hands_of_five() {
  static const BenchModel made = [] {
    pool::Named cards{"cards", "Cards", {}};
    for (int card = 0; card < 52; ++card) {
      cards.members.push_back(Member{"c" + std::to_string(card), "C" + std::to_string(card)});
    }
    ProbabilitySpecification specification = test_support::probability_specification(
        space::Counting{CountingSpecification{
            .kind = "countingInvestigation",
            .name = "Hands",
            .parameters = {},
            .pools = {std::move(cards)},
            .root = choice::Draw{"hand", "cards", size_ref::Literal{"5"}, "unordered", "forbidden", {}},
        }},
        law::Uniform{});
    specification.events = {Event{
        "hasC0", "Holds c0",
        event_expr::Primitive{{},
                              predicate::Occurrences{test_support::probability_member("c0", "cards"), "ge",
                                                     size_ref::Literal{"1"}}}}};
    return BenchModel{std::move(specification), json::object()};
  }();
  return made;
}

// Ordered throws of `dice` dice with faces 1 to 6; the variable "sum".
BenchModel dice_sum(std::uint64_t dice) {
  return BenchModel{probability_indexed_sum_specification(6, dice),
                    probability_indexed_statuses(6, [](std::uint64_t i) { return std::to_string(i + 1); })};
}

const BenchModel& dice_sum_of(std::uint64_t dice) {
  static const BenchModel four = dice_sum(4), five = dice_sum(5), six = dice_sum(6);
  return dice == 4 ? four : dice == 5 ? five : six;
}

// Atoms "a0" to "a255" under relative weights 1 to 256 (inputs "w0" ...);
// the variable "value" gives atom i the value i (inputs "v0" ...); the
// events "kept" (value >= 64) and "low" (value < 128).
const BenchModel& weighted_atoms() {
  static const BenchModel made = [] {
    std::vector<Member> atoms;
    law::RelativeWeights weights;
    variable_expr::ValueTable values;
    json statuses = json::object();
    for (int atom = 0; atom < 256; ++atom) {
      const std::string number = std::to_string(atom);
      atoms.push_back(Member{"a" + number, "A" + number});
      weights.entries.push_back(LawEntry{probability_model_fixture_atom("a" + number), "w" + number});
      values.entries.push_back(LawEntry{probability_model_fixture_atom("a" + number), "v" + number});
      statuses["w" + number] = probability_model_fixture_exact(std::to_string(atom + 1));
      statuses["v" + number] = probability_model_fixture_exact(number);
    }
    ProbabilitySpecification specification =
        test_support::probability_specification(space::Atoms{std::move(atoms)}, std::move(weights));
    specification.variables = {Variable{"value", "Value", std::move(values)}};
    specification.events = {
        Event{"kept", "Kept", event_expr::ValueCompare{"value", "ge", scalar_ref::Literal{"64"}}},
        Event{"low", "Low", event_expr::ValueCompare{"value", "lt", scalar_ref::Literal{"128"}}}};
    return BenchModel{std::move(specification), std::move(statuses)};
  }();
  return made;
}

const BenchModel& fair_die() {
  static const BenchModel made{probability_die_specification(), probability_die_statuses()};
  return made;
}

// The work a budget recorded.
struct BudgetSpent {
  std::uint64_t integer_operations = 0;
  std::uint64_t candidates = 0;
};

BudgetSpent spent_by(const ComputationBudget& budget) { return {budget.integer_operations, budget.candidates}; }

void report_budget(benchmark::State& state, const BudgetSpent& spent) {
  state.counters["integer_operations"] = static_cast<double>(spent.integer_operations);
  state.counters["candidates"] = static_cast<double>(spent.candidates);
}

// Prints a line to standard error once per benchmark (the benchmark
// function runs once per repetition).
void print_once(std::string_view name, const std::string& line) {
  static std::set<std::string, std::less<>> printed;
  if (printed.emplace(name).second) std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(name.size()), name.data(), line.c_str());
}

// Times the operation once per iteration through the engine's entry under a
// fresh budget. `accept` judges the answer (a wrong one stops the
// benchmark); the counters show the work of the last call.
template <typename Accept>
void time_probability(benchmark::State& state, std::string_view bench_name, const BenchModel& model, std::string_view name,
                      const json& arguments, Accept accept) {
  std::optional<MathOutcome<json>> last;
  BudgetSpent spent;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    last = probability_evaluate_operation(model.specification, model.statuses, name, arguments, budget);
    if (!*last || !accept(**last)) {
      state.SkipWithError(*last ? "unexpected answer" : last->error().message.c_str());
      return;
    }
    spent = spent_by(budget);
    benchmark::DoNotOptimize(*last);
  }
  report_budget(state, spent);
  const json& answer = **last;
  if (answer.contains("rows")) state.counters["rows"] = static_cast<double>(answer["rows"].size());
  if (answer.contains("scanned")) state.counters["scanned"] = static_cast<double>(answer["scanned"].get<double>());
  std::string line = "answer sha256 " + sha256_hex(print_json_value(answer));
  if (answer.contains("diagnostic")) {
    line += ", stopped by " + answer["diagnostic"]["code"].get<std::string>() + " (" +
            answer["diagnostic"]["message"].get<std::string>() + ")";
  }
  print_once(bench_name, line);
}

auto answered(std::string_view status, std::size_t rows) {
  return [status, rows](const json& answer) {
    return answer["status"] == status && (!answer.contains("rows") || answer["rows"].size() == rows);
  };
}

void BM_law_256_rows_of_5_of_52_hands_at_offset_2000000(benchmark::State& state) {
  time_probability(state, __func__, hands_of_five(), "probability_law", {{"offset", "2000000"}, {"count", 256}},
                   [](const json& answer) { return answer["rows"].size() == 256; });
}

void BM_distribution_of_sum_of_5_dice(benchmark::State& state) {
  time_probability(state, __func__, dice_sum_of(5), "probability_distribution", {{"variableId", "sum"}, {"count", 26}},
                   answered("exact", 26));
}

void BM_distribution_of_sum_of_4_dice(benchmark::State& state) {
  time_probability(state, __func__, dice_sum_of(4), "probability_distribution", {{"variableId", "sum"}, {"count", 21}},
                   answered("exact", 21));
}

void BM_distribution_of_sum_of_6_dice_to_its_stop(benchmark::State& state) {
  time_probability(state, __func__, dice_sum_of(6), "probability_distribution", {{"variableId", "sum"}, {"count", 31}},
                   [](const json& answer) { return answer["status"] == "partial"; });
}

void BM_law_first_page_of_256_weighted_atoms(benchmark::State& state) {
  time_probability(state, __func__, weighted_atoms(), "probability_law", {{"count", 256}},
                   [](const json& answer) { return answer["rows"].size() == 256; });
}

// Times a run of the request once per iteration; prints the record's
// SHA-256 and its stop, and reports how far it got. A status outside
// `expected_statuses` stops the benchmark. A run the budget's two-second
// deadline stops ends at a trial that depends on the machine's speed (the
// "complete" counter is then 0), so its record and digest are reproducible
// only when it completes or stops at a counter.
void time_trial_run(benchmark::State& state, std::string_view bench_name, const BenchModel& model, const json& request,
                    const std::set<std::string, std::less<>>& expected_statuses) {
  json record;
  BudgetSpent spent;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto run = run_probability_trials(model.specification, model.statuses, request, budget);
    if (!run) {
      state.SkipWithError(run.error().message.c_str());
      return;
    }
    if (!expected_statuses.contains((*run)["status"].get<std::string>())) {
      static std::string why;
      why = "unexpected run status: " + print_json_value((*run)["status"]) + " " +
            print_json_value((*run)["stoppingReason"]) + " after " + print_json_value((*run)["completedCount"]);
      state.SkipWithError(why.c_str());
      return;
    }
    spent = spent_by(budget);
    record = std::move(*run);
    benchmark::DoNotOptimize(record);
  }
  report_budget(state, spent);
  state.counters["trials"] = static_cast<double>(record["completedCount"].get<std::uint64_t>());
  state.counters["complete"] = record["status"] == "complete" ? 1 : 0;
  std::string line = "record sha256 " + sha256_hex(print_json_value(record)) + ", " +
                     std::to_string(record["completedCount"].get<std::uint64_t>()) + " trials, " +
                     record["status"].get<std::string>();
  if (record["stoppingReason"].is_object()) {
    line += " (" + record["stoppingReason"]["code"].get<std::string>() + ": " +
            record["stoppingReason"]["message"].get<std::string>() + ")";
  }
  print_once(bench_name, line);
}

const std::vector<std::pair<std::string, std::string>> kDieMeasured = {{"odd", "event"}, {"face", "variable"}};

void BM_trials_100000_of_a_fair_die(benchmark::State& state) {
  time_trial_run(state, __func__, fair_die(), trial_request(100'000, kDieMeasured), {"complete", "workLimit"});
}

json weighted_request() {
  json request = trial_request(100'000, {{"low", "event"}, {"value", "variable"}});
  request["given"] = "kept";
  return request;
}

void BM_trials_100000_of_256_weighted_atoms_under_a_condition(benchmark::State& state) {
  time_trial_run(state, __func__, weighted_atoms(), weighted_request(), {"complete", "workLimit"});
}

void BM_trials_of_5_of_52_hands_to_the_work_limit(benchmark::State& state) {
  time_trial_run(state, __func__, hands_of_five(), trial_request(100'000, {{"hasC0", "event"}}), {"workLimit"});
}

// The sampler the weighted run builds: its condition read and weighed
// once, outside the timing; the scan of the atoms into tickets timed.
void BM_ticket_sampler_of_256_weighted_atoms_under_a_condition(benchmark::State& state) {
  const BenchModel& model = weighted_atoms();
  const json request = weighted_request();
  ComputationBudget preparing = start_computation_budget();
  auto setting = prepare_trial_setting(model.specification, model.statuses, request, "zero mass", preparing);
  if (!setting) {
    state.SkipWithError(setting.error().message.c_str());
    return;
  }
  std::size_t tickets = 0;
  BudgetSpent spent;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto sampler = choose_trial_sampler(setting->model, setting->condition, setting->condition_probability,
                                        TrialSamplingRoad::kRun, budget);
    if (!sampler || !std::holds_alternative<TicketSampler>(*sampler)) {
      state.SkipWithError(sampler ? "not a ticket sampler" : sampler.error().message.c_str());
      return;
    }
    tickets = std::get<TicketSampler>(*sampler).outcomes.size();
    spent = spent_by(budget);
    benchmark::DoNotOptimize(*sampler);
  }
  report_budget(state, spent);
  state.counters["outcomes"] = static_cast<double>(tickets);
}

void BM_replay_of_10000_fair_die_trials(benchmark::State& state) {
  const BenchModel& model = fair_die();
  const json recipe = trial_request(10'000, kDieMeasured);
  ComputationBudget running = start_computation_budget();
  auto saved = run_probability_trials(model.specification, model.statuses, recipe, running);
  if (!saved || (*saved)["status"] != "complete") {
    state.SkipWithError(saved ? "the saved run did not complete" : saved.error().message.c_str());
    return;
  }
  json rows;
  BudgetSpent spent;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto replayed = replay_probability_trial_run(model.specification, model.statuses, recipe, *saved, budget);
    if (!replayed || replayed->size() != 10'000) {
      state.SkipWithError(replayed ? "unexpected rows" : replayed.error().message.c_str());
      return;
    }
    spent = spent_by(budget);
    rows = std::move(*replayed);
    benchmark::DoNotOptimize(rows);
  }
  report_budget(state, spent);
  state.counters["rows"] = static_cast<double>(rows.size());
  print_once(__func__, "saved record sha256 " + sha256_hex(print_json_value(*saved)) + ", rows sha256 " +
                               sha256_hex(print_json_value(rows)));
}

#define KELVRA_PROBABILITY_BENCHMARK(name, unit) \
  BENCHMARK(name)->Unit(unit)->Repetitions(10)->ComputeStatistics("p95", percentile_95)->ReportAggregatesOnly(true)

KELVRA_PROBABILITY_BENCHMARK(BM_law_256_rows_of_5_of_52_hands_at_offset_2000000, benchmark::kMillisecond);
KELVRA_PROBABILITY_BENCHMARK(BM_distribution_of_sum_of_5_dice, benchmark::kMillisecond);
KELVRA_PROBABILITY_BENCHMARK(BM_distribution_of_sum_of_6_dice_to_its_stop, benchmark::kMillisecond);
KELVRA_PROBABILITY_BENCHMARK(BM_law_first_page_of_256_weighted_atoms, benchmark::kMicrosecond);
KELVRA_PROBABILITY_BENCHMARK(BM_trials_100000_of_a_fair_die, benchmark::kMillisecond);
KELVRA_PROBABILITY_BENCHMARK(BM_ticket_sampler_of_256_weighted_atoms_under_a_condition, benchmark::kMicrosecond);
KELVRA_PROBABILITY_BENCHMARK(BM_trials_100000_of_256_weighted_atoms_under_a_condition, benchmark::kMillisecond);
KELVRA_PROBABILITY_BENCHMARK(BM_trials_of_5_of_52_hands_to_the_work_limit, benchmark::kMillisecond);
KELVRA_PROBABILITY_BENCHMARK(BM_replay_of_10000_fair_die_trials, benchmark::kMillisecond);
KELVRA_PROBABILITY_BENCHMARK(BM_distribution_of_sum_of_4_dice, benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::core

// What a small run_math_operation costs beyond its computation: C(100, 50)
// of a counting item, the Euclid rows of two 40-digit integers and the
// summary of 200 data values, each through the notebook service on a real
// store with its answers forgotten before each call, beside the floor of
// the same road (list_notebooks on a store of one notebook) and the split
// of each call:
//   load_ms     the review input read under the store lock,
//   answer_ms   the foundation's answer on that input as the service's
//               computation asks it (the engine, its inputs' values and
//               the answer's JSON value; for the Euclid rows, which the
//               service asks on the inputs it keeps for the request, the
//               operation on a copy of them, its result written as text),
//   text_ms     the answer written as the JSON text the window receives,
//   road_ms     what is left of the whole call (the runner, the envelope,
//               the result cache's key and store, the permit).
// The goal: a call costs no more than twice the floor plus its engine.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/item_request.h"
#include "app/foundation/counting/operations.h"
#include "app/foundation/data/operations.h"
#include "app/foundation/integers/investigations.h"
#include "app/testing/counting_items.h"
#include "app/testing/service_fixture.h"
#include "app/testing/stored_data_documents.h"
#include "bench/data_table_rows.h"
#include "bench/percentiles.h"
#include "bench/workspace_notebook.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::CountingItemsBuilder;
using testing::NumberItemsBuilder;
using testing::TestService;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr std::size_t kSummaryValues = 200;
// 40 digits each.
constexpr const char* kFortyDigitsA = "3141592653589793238462643383279502884197";
constexpr const char* kFortyDigitsB = "2718281828459045235360287471352662497757";

// An item operation over the arguments as sent, read into its domain's record.
using ItemOperation = Result<ItemOperationAnswer> (*)(const MathDocumentState&, const json&,
                                                      core::ComputationBudget&);

// What the service computes for a request: the operation over the arguments
// as sent, or, for a domain whose service road keeps the request's inputs
// (made once by `context`), the operation on a copy of those inputs, as the
// service's computation copies them and calls it.
struct ServiceOperation {
  ItemOperation operation = nullptr;
  InvestigationContextStep context = nullptr;
  InvestigationOperationOnInputs on_inputs = nullptr;
};

// One notebook of the service and the request a student's window sends on
// it.
struct OperationNotebook {
  TestService test;
  std::string id;
  json request;
};

void counting_notebook(OperationNotebook& notebook) {
  CountingItemsBuilder builder;
  builder.counting("r", testing::choose_from_numbers_specification(), {{"n", "100"}, {"k", "50"}}, false);
  notebook.id = bench::write_workspace_notebook(notebook.test, std::move(builder.workspace()));
  notebook.request = CountingItemsBuilder::request("r", "counting_count");
  notebook.request["profile"] = "finite-counting-v1";
}

void euclid_notebook(OperationNotebook& notebook) {
  NumberItemsBuilder builder;
  builder.integer("e", {{"x", kFortyDigitsA}, {"y", kFortyDigitsB}}, false);
  notebook.id = bench::write_workspace_notebook(notebook.test, std::move(builder.workspace()));
  notebook.request = NumberItemsBuilder::request("e", "integer_euclid");
  notebook.request.update({{"a", "e:x"}, {"b", "e:y"}, {"profile", "integer-number-theory-v1"}});
}

// The first 200 records of the bench table as the data item "d", stored the
// way an accepted table is.
void data_notebook(OperationNotebook& notebook) {
  notebook.id = notebook.test.create_notebook();
  const std::vector<core::data::Row> rows(bench::table_rows().begin(),
                                          bench::table_rows().begin() + kSummaryValues);
  if (!testing::store_data_table(*notebook.test.service, notebook.id, bench::table_specification(), rows)) {
    notebook.id.clear();
    return;
  }
  notebook.request = {{"item", {{"itemId", "d"}, {"versionId", "d@1"}}},
                      {"profile", "finite-data-v1"},
                      {"operation", "data_summary"},
                      {"columnId", "mass"},
                      {"recipe", {{"missing", "excludeWithCounts"}}}};
}

json with_ids(const OperationNotebook& notebook, int call) {
  json request = notebook.request;
  request["notebookId"] = notebook.id;
  request["requestId"] = "bench-" + std::to_string(call);
  return request;
}

// The floor: the cheapest command on the same road.
void BM_floor_list_notebooks(benchmark::State& state) {
  TestService test;
  const std::string id = test.create_notebook();
  if (id.empty()) return state.SkipWithError("the notebook was not written");
  for (auto _ : state) {
    const auto start = Clock::now();
    auto answer = test.run("list_notebooks", json::object());
    const double took = seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    state.SetIterationTime(took);
    benchmark::DoNotOptimize(answer);
  }
}

// The whole call computed afresh, with its split as counters.
void time_operation(benchmark::State& state, void (*make)(OperationNotebook&), ServiceOperation operation) {
  OperationNotebook notebook;
  make(notebook);
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  int call = 0;
  // The first call reads what the store reads once.
  if (auto first = notebook.test.run("run_math_operation", with_ids(notebook, ++call)); !first) {
    return state.SkipWithError(first.error().message.c_str());
  }
  for (auto _ : state) {
    const json request = with_ids(notebook, ++call);
    notebook.test.forget_answers();
    auto start = Clock::now();
    auto answer = notebook.test.run("run_math_operation", request);
    const double whole = seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());

    start = Clock::now();
    auto loaded = bench::load_request_snapshot(notebook.test, request);
    const double load = seconds_since(start);
    if (!loaded) return state.SkipWithError(loaded.error().message.c_str());
    Result<json> inputs = json();
    if (operation.on_inputs != nullptr) inputs = operation.context(loaded->state, loaded->request);
    if (!inputs) return state.SkipWithError(inputs.error().message.c_str());
    start = Clock::now();
    core::ComputationBudget budget = core::start_computation_budget();
    auto direct = operation.on_inputs != nullptr
                      ? operation.on_inputs(loaded->state, loaded->request,
                                            InvestigationInputs{.value = *inputs, .text = {}}, budget)
                      : operation.operation(loaded->state, loaded->request.as_received(), budget);
    const double computed = seconds_since(start);
    if (!direct) return state.SkipWithError(direct.error().message.c_str());
    start = Clock::now();
    const std::string text = answer->dump();
    const double written = seconds_since(start);

    state.SetIterationTime(whole);
    state.counters["load_ms"] = load * 1e3;
    state.counters["answer_ms"] = computed * 1e3;
    state.counters["text_ms"] = written * 1e3;
    state.counters["road_ms"] = (whole - load - computed) * 1e3;
    benchmark::DoNotOptimize(text);
  }
}

void BM_counting_count_C_100_50(benchmark::State& state) {
  time_operation(state, counting_notebook, {.operation = read_item_request_then<run_counting_operation>});
}

void BM_integer_euclid_40_digits(benchmark::State& state) {
  time_operation(state, euclid_notebook,
                 {.context = load_integer_item_context, .on_inputs = run_integer_operation_on_inputs});
}

void BM_data_summary_of_200_values(benchmark::State& state) {
  time_operation(state, data_notebook, {.operation = read_data_request_then<run_data_operation>});
}

KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_floor_list_notebooks);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_counting_count_C_100_50);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_integer_euclid_40_digits);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_data_summary_of_200_values);

}  // namespace
}  // namespace kelvra::app

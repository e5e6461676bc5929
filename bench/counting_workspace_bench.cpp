// The counting workspace as the student waits on it, through the notebook
// service on a real store. Each call is timed alone; the reported p95 is
// over the repetitions, and every benchmark's name carries its goal.
//
// The notebook: one algebra group "S" of 32 members (a := -7, b := 5/2,
// c := 1 ... p := 14, r := 15 ... z := 23 and A := 24 ... G := 30) and the
// counting items of the benchmark, linked to it.
//
// - run_math_operation: counting_outcomes, 32 rows of an ordered draw of 3
//   of 20, on a running service with its answers forgotten before each call;
//   the same page under a new request id, answered from the cache; and the
//   split of the foundation's share (parameter values, fingerprint, captured
//   context and the answer's measure: the operation less the engine alone)
//   from the review input's load;
// - review_counting and accept_counting of a specification of about 32 KiB:
//   32 choices (a product of 31 draws), 128 named objects in four pools, 16
//   parameters of which 8 are bound to the group's letters.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/finite_items/counting_item.h"
#include "app/finite_items/counting_parameters.h"
#include "app/foundation/counting/operations.h"
#include "app/foundation/request_readers.h"
#include "app/json/item_request.h"
#include "app/store/notebook_store.h"
#include "app/testing/counting_items.h"
#include "app/testing/service_fixture.h"
#include "app/testing/written_answers.h"
#include "bench/percentiles.h"
#include "bench/workspace_notebook.h"
#include "core/counting/entry.h"
#include "core/counting/specification_json.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::CountingItemsBuilder;
using testing::TestService;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

constexpr int kPageRows = 32;
constexpr int kChoices = 32;
constexpr int kPools = 4;
constexpr int kMembersPerPool = 32;
constexpr int kParameters = 16;
constexpr int kLinkedParameters = 8;
constexpr std::size_t kReviewMaxBytes = 32'768;

// The group of 32 members: the builder's sixteen and r := 15 ... z := 23,
// A := 24 ... G := 30, with the context naming every letter.
CountingItemsBuilder group_notebook() {
  CountingItemsBuilder builder;
  builder.numbers.group.symbols({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q"});
  const std::string more = "rstuvwxyzABCDEFG";
  for (std::size_t k = 0; k < more.size(); ++k) {
    const std::string letter(1, more[k]);
    builder.numbers.group.member("mx" + std::to_string(k), letter + " := " + std::to_string(k + 15));
    builder.numbers.group.symbols({letter});
  }
  return builder;
}

// Three of twenty, ordered, without repetition: 6,840 outcomes, with one
// parameter bound to the group so its values are read too.
core::CountingSpecification three_of_twenty() {
  using namespace core;
  return CountingSpecification{
      .kind = "countingInvestigation",
      .name = "Podium",
      .parameters = {CountingParameter{"k", "k"}},
      .pools = {pool::Indexed{"runners", "Runners", size_ref::Literal{"20"}}},
      .root = choice::Draw{"podium", "runners", size_ref::Parameter{"k"}, "ordered", "forbidden", {}},
  };
}

struct CountingNotebook {
  explicit CountingNotebook(CountingItemsBuilder builder)
      : id(bench::write_workspace_notebook(test, std::move(builder.workspace()))) {}

  json edit(json payload) {
    payload["baseDocumentId"] = test.current_document(id)["id"];
    return test.edit(id, std::move(payload));
  }
  void forget_answers() { test.forget_answers(); }

  TestService test;
  std::string id;
};

CountingItemsBuilder podium_builder() {
  CountingItemsBuilder builder = group_notebook();
  builder.counting("r", three_of_twenty(), {{"k", "@e"}});  // e := 3
  return builder;
}

json page_request(const CountingNotebook& notebook, const char* request_id) {
  return {{"notebookId", notebook.id},
          {"requestId", request_id},
          {"profile", "finite-counting-v1"},
          {"item", CountingItemsBuilder::ref("r")},
          {"operation", "counting_outcomes"},
          {"nodeId", "podium"},
          {"count", kPageRows}};
}

bool holds_the_page(const json& answer) {
  const json& result = answer["result"];
  return result.is_object() && result.contains("rows") && result["rows"].size() == kPageRows &&
         result["nextCursor"].is_object();
}

void BM_counting_outcomes_32_rows_of_3_of_20__goal_5ms(benchmark::State& state) {
  static CountingNotebook notebook(podium_builder());
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  const json request = page_request(notebook, "bench");
  for (auto _ : state) {
    notebook.forget_answers();
    const auto start = Clock::now();
    auto answer = notebook.test.run("run_math_operation", request);
    const double took = seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    if (!holds_the_page(*answer)) return state.SkipWithError("the page lost rows");
    state.SetIterationTime(took);
    benchmark::DoNotOptimize(answer);
  }
}

void BM_counting_outcomes_32_rows_of_3_of_20_cached__goal_1ms(benchmark::State& state) {
  static CountingNotebook notebook(podium_builder());
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  if (!notebook.test.run("run_math_operation", page_request(notebook, "first"))) {
    return state.SkipWithError("the first page failed");
  }
  int calls = 0;
  for (auto _ : state) {
    const std::string request_id = "again-" + std::to_string(++calls);
    const json request = page_request(notebook, request_id.c_str());
    const auto start = Clock::now();
    auto answer = notebook.test.run("run_math_operation", request);
    const double took = seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    if (!holds_the_page(*answer) || (*answer)["arguments"]["requestId"] != request_id) {
      return state.SkipWithError("the kept page was not answered");
    }
    state.SetIterationTime(took);
    benchmark::DoNotOptimize(answer);
  }
}

// The foundation's share of the page: the operation on the loaded review
// input less the engine alone on the same specification, values and
// arguments. The time is that share; the load and the engine are counters.
void BM_counting_outcomes_foundation_share_32_group_members__goal_2ms(benchmark::State& state) {
  CountingNotebook notebook(podium_builder());
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  const json request = page_request(notebook, "bench");
  for (auto _ : state) {
    auto start = Clock::now();
    auto loaded = bench::load_request_snapshot(notebook.test, request);
    const double load = seconds_since(start);
    if (!loaded) return state.SkipWithError(loaded.error().message.c_str());

    start = Clock::now();
    core::ComputationBudget budget = core::start_computation_budget();
    auto answer = testing::written_answer(run_counting_operation(loaded->state, loaded->request, budget));
    const double operation = seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    if (!holds_the_page(*answer)) return state.SkipWithError("the page lost rows");

    auto item = find_document_item(loaded->state, loaded->request);
    if (!item) return state.SkipWithError(item.error().message.c_str());
    auto specification = read_counting_item_specification(**item);
    auto context = find_item_counting_context(loaded->state, **item);
    if (!specification || !context) return state.SkipWithError("the item did not read");
    core::ComputationBudget values_budget = core::start_computation_budget();
    auto values = evaluate_counting_inputs(loaded->state, **context, values_budget);
    if (!values) return state.SkipWithError(values.error().message.c_str());
    start = Clock::now();
    core::ComputationBudget engine_budget = core::start_computation_budget();
    auto engine = core::counting_evaluate_operation(*specification, *values, "counting_outcomes",
                                                    loaded->request.counting_arguments, engine_budget);
    const double engine_time = seconds_since(start);
    if (!engine) return state.SkipWithError(engine.error().message.c_str());

    state.SetIterationTime(operation - engine_time);
    state.counters["load_ms"] = load * 1e3;
    state.counters["operation_ms"] = operation * 1e3;
    state.counters["engine_ms"] = engine_time * 1e3;
    benchmark::DoNotOptimize(answer);
  }
}

// Four pools of 32 named people with long labels, 16 parameters p1 ... p16
// (p1 ... p8 bound to the group's c ... j, 1 ... 8; the others typed 2), and
// a product of 31 draws, each of length p((i mod 16) + 1) from pool i mod 4,
// padded in its labels to just under the review's 32 KiB.
json large_proposal() {
  json pools = json::array();
  for (int pool = 0; pool < kPools; ++pool) {
    json members = json::array();
    for (int member = 0; member < kMembersPerPool; ++member) {
      const std::string id = "p" + std::to_string(pool) + "m" + std::to_string(member);
      members.push_back({{"id", id}, {"label", "Person " + id + " of the long list"}});
    }
    pools.push_back({{"kind", "named"}, {"id", "pool" + std::to_string(pool)}, {"name", "Pool"}, {"members", members}});
  }
  json parameters = json::array();
  json bindings = json::array();
  CountingItemsBuilder letters = group_notebook();
  for (int k = 1; k <= kParameters; ++k) {
    const std::string id = "p" + std::to_string(k);
    parameters.push_back({{"id", id}, {"name", id}});
    bindings.push_back(k <= kLinkedParameters ? letters.scalar(id, std::string(1, static_cast<char>('c' + k - 1)))
                                              : CountingItemsBuilder::local(id, "2"));
  }
  json parts = json::array();
  for (int part = 0; part < kChoices - 1; ++part) {
    const std::string id = "d" + std::to_string(part);
    parts.push_back({{"id", "part" + std::to_string(part)},
                     {"label", "Stage " + std::to_string(part)},
                     {"choice",
                      {{"kind", "draw"},
                       {"id", id},
                       {"poolId", "pool" + std::to_string(part % kPools)},
                       {"length", {{"kind", "parameter"}, {"parameterId", "p" + std::to_string(part % kParameters + 1)}}},
                       {"order", "ordered"},
                       {"repetition", "forbidden"}}}});
  }
  json proposal = {{"specification",
                    {{"kind", "countingInvestigation"},
                     {"name", "Committees"},
                     {"parameters", parameters},
                     {"pools", pools},
                     {"root", {{"kind", "product"}, {"id", "root"}, {"parts", parts}}}}},
                   {"bindings", bindings},
                   {"scopeRef", {{"scopeId", "S"}, {"versionId", "S@1"}}},
                   {"text", ""}};
  // The authored text fills what is left of the 32 KiB, less room for the
  // envelope's own keys.
  const std::size_t written = proposal.dump().size() + 256;
  if (written < kReviewMaxBytes) proposal["text"] = std::string(kReviewMaxBytes - written, 't');
  return proposal;
}

void BM_review_counting_32KiB_specification__goal_10ms(benchmark::State& state) {
  CountingNotebook notebook(group_notebook());
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  json request = large_proposal();
  request["notebookId"] = notebook.id;
  request["baseDocumentId"] = notebook.test.current_document(notebook.id)["id"];
  for (auto _ : state) {
    const auto start = Clock::now();
    auto review = notebook.test.run("review_counting", request);
    const double took = seconds_since(start);
    if (!review) return state.SkipWithError(review.error().message.c_str());
    if ((*review)["values"].size() != kParameters) return state.SkipWithError("the review lost parameters");
    state.SetIterationTime(took);
    state.counters["payload_bytes"] = static_cast<double>(request.dump().size());
    benchmark::DoNotOptimize(review);
  }
}

// Accepted once per repetition, timed alone; the undo after it, which brings
// the notebook back, is not timed.
void BM_accept_counting_32KiB_specification__goal_20ms(benchmark::State& state) {
  CountingNotebook notebook(group_notebook());
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  json payload = large_proposal();
  payload["mappingConfirmed"] = true;
  for (auto _ : state) {
    json command = notebook.edit(payload);
    const auto start = Clock::now();
    auto receipt = notebook.test.run("accept_counting", std::move(command));
    const double took = seconds_since(start);
    if (!receipt) return state.SkipWithError(receipt.error().message.c_str());
    state.SetIterationTime(took);
    if (auto undone = notebook.test.run("undo_edit", notebook.test.edit(notebook.id, json::object())); !undone) {
      return state.SkipWithError(("undo: " + undone.error().message).c_str());
    }
  }
}

KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_counting_outcomes_32_rows_of_3_of_20__goal_5ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_counting_outcomes_32_rows_of_3_of_20_cached__goal_1ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_counting_outcomes_foundation_share_32_group_members__goal_2ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_review_counting_32KiB_specification__goal_10ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_accept_counting_32KiB_specification__goal_20ms);

}  // namespace
}  // namespace kelvra::app

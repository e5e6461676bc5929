// The registered operations the working checker runs for every line a
// student writes: check_identity of a quadratic equation against its
// factored form (agreement) and against a wrong line (a counterexample),
// find_slip over ten wrong lines of quadratic equations, and a working step
// appended through the service on a real store (the check, the evidence,
// the conclusion item and the new document version in one command).

#include <benchmark/benchmark.h>

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "app/operations/registered_operations.h"
#include "app/store/view_common.h"
#include "app/testing/operation_documents.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app {
namespace {

using nlohmann::json;

void run_operation_bench(benchmark::State& state, const char* item, const char* id, json arguments,
                         const char* outcome) {
  const testing::OperationDocument document;
  const ScalarOperationRequest request =
      read_scalar_operation_request(document.request(item, id, std::move(arguments)));
  const core::Notation& notation = core::lookup_notation("en");
  for (auto _ : state) {
    auto record = run_registered_operation(document.state, request, notation);
    if (!record || record->outcome != outcome) {
      state.SkipWithError(record ? ("unexpected " + write_operation_record(*record).dump()).c_str()
                                 : record.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(record);
  }
}

void BM_check_identity_established(benchmark::State& state) {
  run_operation_bench(state, "quadratic", "check_identity", {{"conclusion", "(x - 2)*(x - 3) = 0"}}, "established");
}
BENCHMARK(BM_check_identity_established)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_check_identity_refuted(benchmark::State& state) {
  run_operation_bench(state, "quadratic", "check_identity", {{"conclusion", "x = 1"}}, "refuted");
}
BENCHMARK(BM_check_identity_refuted)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Wrong next lines of x^2 - 5x + 6 = 0 and x^2 - 9 = 0, each a typical slip
// or no slip at all; the argument picks one.
constexpr std::array<std::pair<const char*, const char*>, 10> kWrongLines = {{
    {"quadratic", "x^2 - 5x = 6"},
    {"quadratic", "x^2 + 5x + 6 = 0"},
    {"quadratic", "(x - 2)*(x + 3) = 0"},
    {"quadratic", "x = (-5 + 1)/2"},
    {"quadratic", "x^2 = 5x + 6"},
    {"squares", "x^2 = -9"},
    {"squares", "x = 9"},
    {"squares", "x^2 = 9/2"},
    {"squares", "x = 3"},
    {"squares", "(x - 9)*(x + 9) = 0"},
}};

void BM_find_slip(benchmark::State& state) {
  const auto& [item, line] = kWrongLines[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(line);
  run_operation_bench(state, item, "find_slip", {{"conclusion", line}}, "established");
}
BENCHMARK(BM_find_slip)->DenseRange(0, 9)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Each append meets the same one-item document: the notebook is made while
// the clock stops.
void BM_append_working_step(benchmark::State& state) {
  testing::TestService test;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string notebook = test.create_notebook();
    auto saved = test.run("save_expression_draft", test.edit(notebook, {{"expression", "x^2 - 9 = 0"}}));
    auto prepared = saved ? test.run("prepare_math_items", test.edit(notebook, json::object())) : saved;
    if (!prepared) {
      state.SkipWithError(prepared.error().message.c_str());
      return;
    }
    const json batch = (*prepared)["changes"]["mathReviewBatchId"];
    auto accepted =
        test.run("accept_math_items",
                 test.edit(notebook, {{"batchId", batch}, {"choices", json::array({{{"mode", "acceptMeaning"}}})}}));
    if (!accepted) {
      state.SkipWithError(accepted.error().message.c_str());
      return;
    }
    json item;
    if (auto guard = lock_notebook_store(*test.service)) {
      auto current = store_read_current_document(guard->connection(), notebook);
      if (current && *current && !(*current)->items.empty()) item = core::write_json_value((*current)->items.front());
    }
    if (item.is_null()) {
      state.SkipWithError("the accepted item is not in the document");
      return;
    }
    const json edit = test.edit(notebook, {{"item", item}, {"conclusion", "x^2 = 9"}, {"relation", "equivalent"}});
    state.ResumeTiming();
    auto appended = test.run("append_working_step", edit);
    if (!appended) {
      state.SkipWithError(appended.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(appended);
  }
}
BENCHMARK(BM_append_working_step)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace kelvra::app

// The data workspace as the student waits on it, through the notebook
// service on a real store, on the table T of bench/data_table_rows.h
// (10,000 rows of 10 columns, about 8 MiB) captured as the data item "d" of
// a notebook's current document. Each call is timed alone; the reported p95
// is over the repetitions, and every benchmark's name carries its goal.
//
// - read_data_rows: a page of 200 rows sorted by "mass", with the service's
//   answers forgotten before each call;
// - run_math_operation: data_summary of "mass", missing values excluded
//   with their counts, the answers forgotten the same way;
// - a data guide's check of 32 computations on T (the captured case bound,
//   then one step visiting it 31 times), on the guide material built from
//   the item's review input, without reaching the computation limit.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/data/versions.h"
#include "app/foundation/data/views.h"
#include "app/guides/data_family.h"
#include "app/store/document_change.h"
#include "app/store/domains/data.h"
#include "app/testing/data_documents.h"
#include "app/testing/guide_steps.h"
#include "app/testing/service_fixture.h"
#include "bench/data_table_rows.h"
#include "bench/percentiles.h"
#include "core/data/data_json.h"
#include "core/json/format.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::TestService;
using DataBenchClock = std::chrono::steady_clock;

double data_bench_seconds_since(DataBenchClock::time_point start) {
  return std::chrono::duration<double>(DataBenchClock::now() - start).count();
}

// A notebook whose current document holds T as the data item "d", written
// as one change the way an accepted table is stored.
struct DataBenchNotebook {
  DataBenchNotebook() {
    id = test.create_notebook();
    MathDocumentChange change;
    auto records = write_dataset_version(id, bench::table_specification(), bench::table_rows(), nullptr, change,
                                         false, {});
    if (!records) {
      id.clear();
      return;
    }
    Item item;
    item.id = "d@1";
    item.notebook_id = id;
    item.item_id = "d";
    item.authored_text = bench::table_specification().name;
    item.meaning = json{{"family", testing::data_investigation_family()},
                        {"payload", core::wire_write_data_specification_value(bench::table_specification())}};
    item.context_version_id = records->context.id;
    Document document;
    document.id = "doc";
    document.notebook_id = id;
    document.items.push_back(ItemRef{"d", "d@1"});
    change.items.push_back(std::move(item));
    change.document = std::move(document);
    change.data_records.versions.push_back(records->version);
    change.data_records.contexts.push_back(records->context);
    auto guard = lock_notebook_store(*test.service);
    if (!guard || !store_execute(guard->connection(), "BEGIN")) {
      id.clear();
      return;
    }
    auto saved = store_save_math_change(guard->connection(), id, change);
    if (!store_execute(guard->connection(), saved ? "COMMIT" : "ROLLBACK") || !saved) id.clear();
  }

  json on_item(json args) const {
    args["notebookId"] = id;
    args["item"] = {{"itemId", "d"}, {"versionId", "d@1"}};
    return args;
  }

  // A repeated request is answered from the service's cache; the goals are
  // for computing.
  void forget_answers() {
    if (auto kept = test.service->result_cache->lock()) (*kept)->clear();
  }

  TestService test;
  std::string id;
};

void time_data_operation(benchmark::State& state, const char* command, const json& request) {
  DataBenchNotebook notebook;
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  int request_number = 0;
  for (auto _ : state) {
    json args = notebook.on_item(request);
    args["requestId"] = "r" + std::to_string(++request_number);
    notebook.forget_answers();
    const auto start = DataBenchClock::now();
    auto answer = notebook.test.run(command, std::move(args));
    const double took = data_bench_seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    state.SetIterationTime(took);
    benchmark::DoNotOptimize(answer);
  }
}

void BM_read_data_rows_sorted_page_of_200__goal_40ms(benchmark::State& state) {
  time_data_operation(state, "read_data_rows",
                      {{"sort", {{"columnId", "mass"}, {"descending", false}}}, {"offset", 0}, {"count", 200}});
}

void BM_run_math_operation_data_summary__goal_40ms(benchmark::State& state) {
  time_data_operation(state, "run_math_operation",
                      {{"profile", "finite-data-v1"},
                       {"operation", "data_summary"},
                       {"columnId", "mass"},
                       {"recipe", {{"missing", "excludeWithCounts"}}}});
}

// The guide material is built once, as a guide's start builds it; the check
// itself is timed: one bound case and 31 visits of it by one step.
void BM_data_guide_check_32_computations__goal_2s(benchmark::State& state) {
  DataBenchNotebook notebook;
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  Result<json> kernel = std::unexpected(invalid_data_error());
  {
    auto guard = lock_notebook_store(*notebook.test.service);
    if (!guard) return state.SkipWithError("the store is locked");
    auto input = store_load_data_item_review(guard->connection(), notebook.on_item({{"versionId", "d@1"}}));
    if (!input) return state.SkipWithError(input.error().message.c_str());
    kernel = build_data_guide_kernel(input->state, notebook.on_item({{"recipe", {{"missing", "excludeWithCounts"}}}}));
  }
  if (!kernel) return state.SkipWithError(kernel.error().message.c_str());
  GuideAnchor anchor;
  anchor.profile = {"finite-data-v1", 1};
  anchor.snapshot = std::move(*kernel);
  const std::vector<std::string> visits(31, "current");
  const StepProposal step = testing::guide_step_of("data_summary", visits, {{"columnId", "mass"}});
  for (auto _ : state) {
    GuideComputation computation([] { return false; });
    const auto start = DataBenchClock::now();
    auto bound = data_guide_family()->bind_case(anchor, CaseProposal{"current", json::object()}, computation);
    if (!bound) return state.SkipWithError(bound.error().message.c_str());
    const std::vector<GuideCase> cases{std::move(*bound)};
    const GuideStep checked = data_guide_family()->evaluate_case(step, cases, computation, [] { return false; });
    const double took = data_bench_seconds_since(start);
    if (checked.diagnostic) return state.SkipWithError(checked.diagnostic->message.c_str());
    if (checked.cards.size() != visits.size() || computation.work_count != 32) {
      return state.SkipWithError("the check did not run 32 computations");
    }
    state.SetIterationTime(took);
    state.counters["snapshot_bytes"] = static_cast<double>(core::json_value_text_size(cases.front().snapshot));
  }
}

KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_read_data_rows_sorted_page_of_200__goal_40ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_run_math_operation_data_summary__goal_40ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_data_guide_check_32_computations__goal_2s);

}  // namespace
}  // namespace kelvra::app

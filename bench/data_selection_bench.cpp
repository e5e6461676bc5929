// What the data foundation builds behind the Model lens, a selection and
// the companion, as the student waits on it, on a captured table of 10,000
// observations of the numeric column "value" taking the 200 values
// 1 ... 200 (each 50 times), kept in chunks of 128 rows and timed in the
// foundation on the loaded review input. Each call is timed alone; the
// reported p95 is over the repetitions, and every benchmark's name carries
// its goal.
//
// - build_empirical_model of "value": four frequency pages, 200 outcomes;
// - a data_rows listing of the 200 first members of a histogram bar (bars of
//   five values, 250 rows each), the bar's analysis run again inside;
// - build_data_question_context of that bar: the histogram and an excerpt
//   of its rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/data_answers.h"
#include "app/json/item_request.h"
#include "app/foundation/data/empirical_model.h"
#include "app/foundation/data/operations.h"
#include "app/foundation/data/question_context.h"
#include "app/testing/data_documents.h"
#include "app/testing/written_answers.h"
#include "bench/percentiles.h"
#include "core/data/testing/data_fixtures.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::DataDocumentBuilder;
using SelectionBenchClock = std::chrono::steady_clock;
constexpr int kSelectionBenchValues = 200;

double selection_bench_seconds_since(SelectionBenchClock::time_point start) {
  return std::chrono::duration<double>(SelectionBenchClock::now() - start).count();
}

// Row r holds 1 + (37 r mod 200): every value 50 times, spread over the
// chunks.
DataDocumentBuilder selection_bench_notebook() {
  std::vector<std::vector<std::string>> records;
  for (int row = 0; row < 10'000; ++row) records.push_back({std::to_string(1 + (row * 37) % 200)});
  DataDocumentBuilder notebook;
  notebook.data_item("d", test_support::data_specification({test_support::data_column("value", core::data::ColumnKind::Numeric)}),
                     records, 128);
  return notebook;
}

// Bars of five values each over 1 ... 200.
json membership_bench_histogram() {
  json edges = json::array();
  for (int edge = 1; edge <= kSelectionBenchValues + 1; edge += 5) edges.push_back(std::to_string(edge));
  return {{"operation", "data_histogram"}, {"columnId", "value"}, {"edges", std::move(edges)}};
}

template <typename Run>
void time_data_foundation_call(benchmark::State& state, Run run) {
  const DataDocumentBuilder notebook = selection_bench_notebook();
  for (auto _ : state) {
    const auto start = SelectionBenchClock::now();
    Result<json> answer = run(notebook.state);
    const double took = selection_bench_seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    state.SetIterationTime(took);
    benchmark::DoNotOptimize(answer);
  }
}

void BM_build_empirical_model_10000_rows_200_values__goal_25ms(benchmark::State& state) {
  const json request = {{"item", DataDocumentBuilder::ref_value("d")}, {"columnId", "value"}};
  time_data_foundation_call(state, [&](const MathDocumentState& workspace) -> Result<json> {
    // The model as the command answers it: built, then written once.
    auto model = build_empirical_model(workspace, read_data_request(request));
    if (!model) return std::unexpected(std::move(model.error()));
    json written = write_empirical_model_answer(*model);
    if (written.at("specification").at("space").at("outcomes").size() != kSelectionBenchValues) {
      return std::unexpected(invalid_request_error("the model did not have 200 outcomes"));
    }
    return written;
  });
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_build_empirical_model_10000_rows_200_values__goal_25ms);

void BM_histogram_bar_membership_listing_200_rows__goal_20ms(benchmark::State& state) {
  json request = DataDocumentBuilder::request("d", "data_rows");
  request["count"] = 200;
  request["membership"] = {
      {"datasetVersionId", "d-version"}, {"arguments", membership_bench_histogram()}, {"resultPath", "/bins/0"}};
  time_data_foundation_call(state, [&](const MathDocumentState& workspace) -> Result<json> {
    core::ComputationBudget budget = core::start_computation_budget();
    auto listed = testing::written_answer(run_data_operation(workspace, read_data_request(request), budget));
    if (listed && listed->at("result").at("rows").size() != 200) {
      return std::unexpected(invalid_request_error("the bar did not list 200 rows"));
    }
    return listed;
  });
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_histogram_bar_membership_listing_200_rows__goal_20ms);

void BM_data_question_context_of_a_histogram_bar__goal_30ms(benchmark::State& state) {
  const json request = {{"item", DataDocumentBuilder::ref_value("d")}};
  const json selection = {{"arguments", membership_bench_histogram()}, {"resultPath", "/bins/0"}};
  time_data_foundation_call(state, [&](const MathDocumentState& workspace) {
    return build_data_question_context(workspace, read_data_request(request), selection);
  });
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_data_question_context_of_a_histogram_bar__goal_30ms);

}  // namespace
}  // namespace kelvra::app

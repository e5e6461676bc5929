// Captured data set beside a probability model, as the student waits on it.
// The table: 10,000 observations of the numeric column "value", taking the
// 200 values 1 ... 200 (the same rows on every run: a fixed seed), captured
// as the data item "d" in chunks of 128 rows. The model: the probability
// item "w" of 200 atoms o1 ... o200 weighted 1 ... 200 by typed inputs, with
// the variable "value" giving atom o<k> the value k. Each call is timed
// alone; the reported p95 is over the repetitions, and every benchmark's
// name carries its goal.
//
// - run_data_operation_written: data_model_comparison of "value" against the
//   variable, in the foundation on the loaded review input: on chunks
//   loaded afresh for every call, and on chunks already counted;
// - run_math_operation: the same comparison through the notebook service on
//   a real store, its answers forgotten before each call: after an earlier
//   request has read the items (the goal), and as the first request after
//   they were stored.
//
// With KELVRA_DATA_BENCH_FILES set to a folder, the table is written there
// as "comparison.csv" and the model's values and weights as
// "comparison_model.json" (bench/peers/data_vs_pandas.py reads them).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/finite_items/probability_item.h"
#include "app/foundation/data/operations.h"
#include "app/foundation/data/versions.h"
#include "app/json/item_request.h"
#include "app/store/document_change.h"
#include "app/store/notebook_store.h"
#include "app/testing/data_documents.h"
#include "app/testing/probability_items.h"
#include "app/testing/service_fixture.h"
#include "app/testing/stored_data_documents.h"
#include "app/testing/written_answers.h"
#include "bench/data_table_t.h"
#include "bench/percentiles.h"
#include "core/data/cells.h"
#include "core/data/data_json.h"
#include "core/data/testing/data_fixtures.h"
#include "core/json/codec.h"
#include "core/json/format.h"
#include "core/probability/specification.h"
#include "core/probability/specification_json.h"
#include "core/text/sha256.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using testing::DataDocumentBuilder;
using testing::ProbabilityItemsBuilder;
using ComparisonBenchClock = std::chrono::steady_clock;

constexpr std::size_t kComparisonBenchRows = 10'000;
constexpr int kComparisonBenchValues = 200;
constexpr std::size_t kComparisonBenchChunkRows = 128;

double comparison_bench_seconds_since(ComparisonBenchClock::time_point start) {
  return std::chrono::duration<double>(ComparisonBenchClock::now() - start).count();
}

core::data::DataSpecification comparison_bench_specification() {
  return test_support::data_specification({test_support::data_column("value", core::data::ColumnKind::Numeric)});
}

// The observed values, as field texts: each of 1 ... 200 drawn alike.
const std::vector<std::vector<std::string>>& comparison_bench_records() {
  static const std::vector<std::vector<std::string>> records = [] {
    bench::data_table_detail::TableRandom random{20'260'101};
    std::vector<std::vector<std::string>> made;
    made.reserve(kComparisonBenchRows);
    for (std::size_t row = 0; row < kComparisonBenchRows; ++row) {
      made.push_back({std::to_string(1 + random.below(kComparisonBenchValues))});
    }
    return made;
  }();
  return records;
}

// 200 atoms weighted by "w<k>", the variable "value" by "v<k>".
json comparison_bench_model_specification() {
  json outcomes = json::array();
  json weights = json::array();
  json values = json::array();
  for (int k = 1; k <= kComparisonBenchValues; ++k) {
    const std::string id = "o" + std::to_string(k);
    outcomes.push_back({{"id", id}, {"label", "Outcome " + std::to_string(k)}});
    weights.push_back({{"outcome", testing::probability_atom(id)}, {"inputId", "w" + std::to_string(k)}});
    values.push_back({{"outcome", testing::probability_atom(id)}, {"inputId", "v" + std::to_string(k)}});
  }
  return {{"kind", "probabilityInvestigation"},
          {"name", "Two hundred values"},
          {"experiment", "One draw of 200 weighted outcomes."},
          {"parameters", json::array()},
          {"space", {{"kind", "atoms"}, {"outcomes", outcomes}}},
          {"law", {{"kind", "relativeWeights"}, {"entries", weights}}},
          {"events", json::array()},
          {"variables",
           {{{"id", "value"}, {"name", "Value"}, {"definition", {{"kind", "valueTable"}, {"entries", values}}}}}}};
}

ProbabilityItemsBuilder comparison_bench_model() {
  std::vector<std::pair<std::string, std::string>> bindings;
  for (int k = 1; k <= kComparisonBenchValues; ++k) {
    bindings.emplace_back("w" + std::to_string(k), std::to_string(k));
    bindings.emplace_back("v" + std::to_string(k), std::to_string(k));
  }
  ProbabilityItemsBuilder models;
  models.probability("w", comparison_bench_model_specification(), bindings, false);
  return models;
}

// The comparison request, without the notebook.
json comparison_bench_request() {
  return {{"item", DataDocumentBuilder::ref_value("d")},
          {"operation", "data_model_comparison"},
          {"columnId", "value"},
          {"recipe", json::object()},
          {"model",
           {{"item", ProbabilityItemsBuilder::ref("w")},
            {"contextId", "w-context"},
            {"mappingConfirmed", true},
            {"kind", "variable"},
            {"variableId", "value"}}}};
}

// The label names the answer by the start of its digest, so a faster
// comparison is seen to answer the same bytes.
void comparison_bench_label(benchmark::State& state, const json& answer) {
  state.SetLabel("sha256 " + core::sha256_hex(core::print_json_value(answer)).substr(0, 16));
}

const bool kComparisonBenchFilesWritten = [] {
  const char* folder = std::getenv("KELVRA_DATA_BENCH_FILES");
  if (folder == nullptr) return false;
  std::ofstream table(std::string(folder) + "/comparison.csv", std::ios::binary);
  table << "value\n";
  for (const auto& record : comparison_bench_records()) table << record.front() << "\n";
  json model = {{"values", json::array()}, {"weights", json::array()}};
  for (int k = 1; k <= kComparisonBenchValues; ++k) {
    model["values"].push_back(k);
    model["weights"].push_back(k);
  }
  std::ofstream(std::string(folder) + "/comparison_model.json") << core::print_json_value(model);
  return true;
}();

// The model's items beside "d", all in one in-memory review input. As the
// service loads it, the input holds the model's checked specification and
// the texts of the specification, its item and its context, which the store
// connection keeps from the first request that names the model on.
DataDocumentBuilder comparison_bench_notebook() {
  ProbabilityItemsBuilder models = comparison_bench_model();
  DataDocumentBuilder notebook;
  notebook.state = models.workspace();
  notebook.data_item("d", comparison_bench_specification(), comparison_bench_records(), kComparisonBenchChunkRows);
  const Item model = models.item("w");
  if (auto kept = keep_probability_item_version(model)) {
    notebook.state.probability_versions.insert_or_assign(model.id, std::move(*kept));
  }
  for (const ProbabilityContext& context : notebook.state.probability_contexts) {
    if (auto text = core::write_json_sorted_text(context)) {
      notebook.state.probability_context_texts.insert_or_assign(context.id,
                                                                std::make_shared<const std::string>(std::move(*text)));
    }
  }
  return notebook;
}

// One comparison on `notebook`, timed alone.
void time_foundation_comparison(benchmark::State& state, const DataDocumentBuilder& notebook) {
  const json request = comparison_bench_request();
  for (auto _ : state) {
    core::ComputationBudget budget = core::start_computation_budget();
    const auto start = ComparisonBenchClock::now();
    auto answer =
        testing::written_answer(run_data_operation_written(notebook.state, read_data_request(request), budget));
    const double took = comparison_bench_seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    if (answer->at("result").at("totalBins") != kComparisonBenchValues) {
      return state.SkipWithError("the comparison did not give 200 rows");
    }
    state.SetIterationTime(took);
    comparison_bench_label(state, *answer);
    state.counters["answer_bytes"] = static_cast<double>(core::json_value_text_size(*answer));
  }
}

// Every call on chunks loaded afresh, as the first comparison after the
// table was read.
void BM_data_model_comparison_foundation_10000_rows_200_values__goal_25ms(benchmark::State& state) {
  time_foundation_comparison(state, comparison_bench_notebook());
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_data_model_comparison_foundation_10000_rows_200_values__goal_25ms);

// Every call but the first on chunks already counted: the service keeps the
// loaded chunks between requests, and the chunks keep the tally of a column
// over their rows once it has been counted.
void BM_data_model_comparison_foundation_10000_rows_200_values_chunks_counted(benchmark::State& state) {
  // As the service keeps them from the first request on, the model's
  // captured inputs are kept too.
  static const DataDocumentBuilder notebook = [] {
    DataDocumentBuilder made = comparison_bench_notebook();
    const json model_item = comparison_bench_request().at("model").at("item");
    auto captured = load_probability_item_context_written(made.state, read_item_request(json{{"item", model_item}}));
    auto text = captured ? core::print_json_reply(*captured) : std::unexpected(std::string("not captured"));
    if (text) {
      made.state.kept_model_inputs.insert_or_assign(core::print_json_value(model_item),
                                                    std::make_shared<const std::string>(std::move(*text)));
    }
    return made;
  }();
  time_foundation_comparison(state, notebook);
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_data_model_comparison_foundation_10000_rows_200_values_chunks_counted);

// A notebook of a real store whose current document holds "w" and "d",
// written as one change the way accepted items are stored.
struct ComparisonBenchService {
  ComparisonBenchService() {
    id = test.create_notebook();
    ProbabilityItemsBuilder models = comparison_bench_model();
    MathDocumentChange change;
    auto rows = core::data::data_parse_table(comparison_bench_specification(), comparison_bench_records(), "d");
    if (!rows) {
      id.clear();
      return;
    }
    auto records = write_dataset_version(id, comparison_bench_specification(), *rows, nullptr, change, false, {});
    if (!records) {
      id.clear();
      return;
    }
    Item data = DataDocumentBuilder().data_item("d", comparison_bench_specification(), {}).item("d");
    data.notebook_id = id;
    data.context_version_id = records->context.id;
    Item model = models.item("w");
    model.notebook_id = id;
    ProbabilityContext model_context = models.context("w");
    model_context.notebook_id = id;
    Document document;
    document.id = "doc";
    document.notebook_id = id;
    document.items = {ItemRef{"w", "w@1"}, ItemRef{"d", "d@1"}};
    change.items = {std::move(model), std::move(data)};
    change.probability_contexts.push_back(std::move(model_context));
    change.document = std::move(document);
    change.data_records.versions.push_back(records->version);
    change.data_records.contexts.push_back(records->context);
    if (!testing::save_math_change_in(*test.service, id, change)) id.clear();
  }

  testing::TestService test;
  std::string id;
};

// The comparison through the service, its answer computed rather than
// recalled.
CommandAnswer run_comparison_request(ComparisonBenchService& notebook) {
  static int request_number = 0;
  json args = comparison_bench_request();
  args["notebookId"] = notebook.id;
  args["profile"] = "finite-data-v1";
  args["requestId"] = "r" + std::to_string(++request_number);
  notebook.test.forget_answers();
  return notebook.test.run("run_math_operation", std::move(args));
}

void time_comparison_requests(benchmark::State& state, ComparisonBenchService& notebook) {
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  for (auto _ : state) {
    const auto start = ComparisonBenchClock::now();
    auto answer = run_comparison_request(notebook);
    const double took = comparison_bench_seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    state.SetIterationTime(took);
    benchmark::DoNotOptimize(answer);
  }
}

// As the student meets it: an earlier request of the open store has read
// the item's rows. Kept for all the calls.
void BM_run_math_operation_data_model_comparison_200_values__goal_40ms(benchmark::State& state) {
  static const std::unique_ptr<ComparisonBenchService> notebook = [] {
    auto made = std::make_unique<ComparisonBenchService>();
    if (!made->id.empty()) (void)run_comparison_request(*made);
    return made;
  }();
  time_comparison_requests(state, *notebook);
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_run_math_operation_data_model_comparison_200_values__goal_40ms);

// The first request after the items were stored, in a service of its own.
void BM_run_math_operation_data_model_comparison_200_values_first_read(benchmark::State& state) {
  ComparisonBenchService notebook;
  time_comparison_requests(state, notebook);
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_run_math_operation_data_model_comparison_200_values_first_read)->Repetitions(10);

}  // namespace
}  // namespace kelvra::app

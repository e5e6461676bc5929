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
//   both after an earlier request has read the item (the goals), and as the
//   first request after the item was stored;
// - a data guide's check of 32 computations on T (the captured case bound,
//   then one step visiting it 31 times), on the guide material built from
//   the item's review input, without reaching the computation limit;
// - review_data of T uploaded as a staged import, under its declared
//   specification;
// - accept_data of T's first 5,000 records as a new item (T whole is over
//   the 32 MiB snapshot once its rows point at the sealed original), in a
//   notebook of its own for each call; beside it the same
//   acceptance in its three parts, as the item edit path runs them: the
//   review input loaded, the change prepared, and the transaction storing
//   it;
// - edit_data_rows correcting one cell of "d", always of its current
//   version.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/item_request.h"
#include "app/foundation/data/versions.h"
#include "app/foundation/router.h"
#include "app/store/command_applier.h"
#include "app/store/item_review_store.h"
#include "bench/data_table_t.h"
#include "core/text/sha256.h"
#include "app/foundation/data/views.h"
#include "app/guides/data_family.h"
#include "app/store/document_change.h"
#include "app/store/domains/data.h"
#include "app/store/domains/data_imports.h"
#include "app/testing/data_documents.h"
#include "app/testing/stored_data_documents.h"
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
    if (!testing::store_data_table(*test.service, id, bench::table_specification(), bench::table_rows())) id.clear();
  }

  json on_item(json args) const {
    args["notebookId"] = id;
    args["item"] = {{"itemId", "d"}, {"versionId", "d@1"}};
    return args;
  }

  TestService test;
  std::string id;
};

// One request on the notebook, its answer computed rather than recalled.
CommandAnswer run_data_request(DataBenchNotebook& notebook, const char* command, const json& request) {
  static int request_number = 0;
  json args = notebook.on_item(request);
  args["requestId"] = "r" + std::to_string(++request_number);
  notebook.test.forget_answers();
  return notebook.test.run(command, std::move(args));
}

void time_data_operation(benchmark::State& state, DataBenchNotebook& notebook, const char* command,
                         const json& request) {
  if (notebook.id.empty()) return state.SkipWithError("the notebook was not written");
  for (auto _ : state) {
    const auto start = DataBenchClock::now();
    auto answer = run_data_request(notebook, command, request);
    const double took = data_bench_seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    state.SetIterationTime(took);
    benchmark::DoNotOptimize(answer);
  }
}

// As the student meets it: the item's rows were read by an earlier request
// of the open store (the first page shown), so each timed request computes
// on rows the store's reader keeps. Kept for all the calls.
void time_warm_data_operation(benchmark::State& state, const char* command, const json& request) {
  static const std::unique_ptr<DataBenchNotebook> notebook = [] {
    auto made = std::make_unique<DataBenchNotebook>();
    if (!made->id.empty()) (void)run_data_request(*made, "read_data_rows", {{"offset", 0}, {"count", 200}});
    return made;
  }();
  time_data_operation(state, *notebook, command, request);
}

// The first request after the item was stored, in a service of its own:
// every chunk is read and parsed.
void time_first_data_operation(benchmark::State& state, const char* command, const json& request) {
  DataBenchNotebook notebook;
  time_data_operation(state, notebook, command, request);
}

const json& sorted_page_request() {
  static const json request = {
      {"sort", {{"columnId", "mass"}, {"descending", false}}}, {"offset", 0}, {"count", 200}};
  return request;
}

const json& summary_request() {
  static const json request = {{"profile", "finite-data-v1"},
                               {"operation", "data_summary"},
                               {"columnId", "mass"},
                               {"recipe", {{"missing", "excludeWithCounts"}}}};
  return request;
}

void BM_read_data_rows_sorted_page_of_200__goal_40ms(benchmark::State& state) {
  time_warm_data_operation(state, "read_data_rows", sorted_page_request());
}

void BM_run_math_operation_data_summary__goal_40ms(benchmark::State& state) {
  time_warm_data_operation(state, "run_math_operation", summary_request());
}

void BM_read_data_rows_sorted_page_of_200_first_read(benchmark::State& state) {
  time_first_data_operation(state, "read_data_rows", sorted_page_request());
}

void BM_run_math_operation_data_summary_first_read(benchmark::State& state) {
  time_first_data_operation(state, "run_math_operation", summary_request());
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
    auto input = store_load_data_item_review(guard->connection(),
                                             read_review_load_request(notebook.on_item({{"versionId", "d@1"}})));
    if (!input) return state.SkipWithError(input.error().message.c_str());
    kernel = build_data_guide_kernel(input->state, read_data_request(notebook.on_item({{"recipe", {{"missing", "excludeWithCounts"}}}})));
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

// A refused command ends the run, saying why.
void data_bench_run_or_abort(TestService& test, const std::string& command, const json& args) {
  auto answer = test.run(command, args);
  if (answer) return;
  std::fprintf(stderr, "%s: %s\n", command.c_str(), answer.error().message.c_str());
  std::abort();
}

// T's header and its first `records` records, every field quoted, read back
// as the same fields.
std::string table_t_first_records(std::size_t records) {
  std::string text(bench::kDataTableHeader);
  text += '\n';
  const auto& parsed = bench::parsed_table().records;
  for (std::size_t record = 0; record < std::min(records, parsed.size()); ++record) {
    for (std::size_t field = 0; field < parsed[record].size(); ++field) {
      if (field > 0) text += ',';
      text += '"';
      for (const char c : parsed[record][field]) text += c == '"' ? std::string("\"\"") : std::string(1, c);
      text += '"';
    }
    text += '\n';
  }
  return text;
}

// `table` (T unless given) uploaded and sealed as the import `import_id`,
// in chunks of 64 KiB.
void upload_table_t_import(TestService& test, const std::string& notebook_id, const std::string& import_id,
                           const std::string& table = bench::data_table_t()) {
  data_bench_run_or_abort(test, "begin_data_import",
                          test.edit(notebook_id, {{"importId", import_id}, {"byteLength", table.size()}, {"name", "T.csv"}}));
  for (std::size_t offset = 0; offset < table.size(); offset += kDataImportChunkMaxBytes) {
    const std::size_t end = std::min<std::size_t>(table.size(), offset + kDataImportChunkMaxBytes);
    data_bench_run_or_abort(
        test, "write_data_import_chunk",
        test.edit(notebook_id, {{"importId", import_id},
                                {"offset", offset},
                                {"bytes", std::vector<std::uint8_t>(table.begin() + static_cast<std::ptrdiff_t>(offset),
                                                                    table.begin() + static_cast<std::ptrdiff_t>(end))}}));
  }
  data_bench_run_or_abort(test, "finish_data_import",
                          test.edit(notebook_id, {{"importId", import_id}, {"sha256", core::sha256_hex(table)}}));
}

// The review request of the staged T in a notebook without a document.
json table_t_review_request(const std::string& import_id) {
  core::data::DataSpecification specification = bench::table_specification();
  specification.observation_unit = "One station reading";
  return {{"importId", import_id},
          {"specification", core::wire_write_data_specification_value(specification)},
          {"baseDocumentId", nullptr}};
}

void BM_review_data_of_T__goal_250ms(benchmark::State& state) {
  // Kept for all the calls (and removed at exit): the review stores nothing.
  static const std::unique_ptr<TestService> test = std::make_unique<TestService>();
  static const std::string notebook_id = [] {
    const std::string id = test->create_notebook("Review");
    upload_table_t_import(*test, id, "T");
    return id;
  }();
  static int request_number = 0;
  for (auto _ : state) {
    json args = table_t_review_request("T");
    args["notebookId"] = notebook_id;
    args["requestId"] = "review-" + std::to_string(++request_number);
    const auto start = DataBenchClock::now();
    auto answer = test->run("review_data", std::move(args));
    const double took = data_bench_seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    if ((*answer)["rowCount"] != bench::kDataTableRecords) return state.SkipWithError("the review lost rows");
    state.SetIterationTime(took);
  }
}

// T as a whole is refused on acceptance ("Keep the interpreted snapshot
// within 32 MiB."): every accepted cell's origin then names the sealed
// original too. Its first 5,000 records are accepted instead.
constexpr std::size_t kAcceptedRecords = 5'000;

// The accepting command of a fresh notebook holding the staged part of T.
json accepting_table_t(TestService& test, const std::string& notebook_id) {
  static const std::string table = table_t_first_records(kAcceptedRecords);
  upload_table_t_import(test, notebook_id, "T", table);
  json accepting = table_t_review_request("T");
  accepting["mappingConfirmed"] = true;
  return test.edit(notebook_id, std::move(accepting));
}

void BM_accept_data_of_half_T__goal_600ms(benchmark::State& state) {
  TestService test;
  for (auto _ : state) {
    const std::string notebook_id = test.create_notebook("Accept");
    json args = accepting_table_t(test, notebook_id);
    const auto start = DataBenchClock::now();
    auto answer = test.run("accept_data", std::move(args));
    const double took = data_bench_seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    state.SetIterationTime(took);
  }
}

// The same acceptance in its parts; the time is the storing transaction's,
// and the counters give each part's median.
void BM_accept_data_of_half_T_transaction__goal_250ms(benchmark::State& state) {
  TestService test;
  std::vector<double> load_ms;
  std::vector<double> prepare_ms;
  std::vector<double> transaction_ms;
  for (auto _ : state) {
    const std::string notebook_id = test.create_notebook("Accept");
    json args = accepting_table_t(test, notebook_id);
    auto guard = lock_notebook_store(*test.service);
    if (!guard) return state.SkipWithError("the store is locked");
    auto start = DataBenchClock::now();
    auto input = store_load_item_review(guard->connection(), read_review_load_request(args));
    const double loaded = data_bench_seconds_since(start);
    if (!input) return state.SkipWithError(input.error().message.c_str());
    start = DataBenchClock::now();
    auto change = route_math_document_command("accept_data", args, *input);
    const double prepared = data_bench_seconds_since(start);
    if (!change) return state.SkipWithError(change.error().message.c_str());
    auto shared = std::make_shared<const MathDocumentChange>(std::move(*change));
    // As the item edit path does, the change is freed after the store's part.
    start = DataBenchClock::now();
    auto applied = store_apply_command(guard->store(), "accept_data", read_received_mutation(std::move(args)), shared);
    const double stored = data_bench_seconds_since(start);
    shared.reset();
    if (!applied) return state.SkipWithError(applied.error().message.c_str());
    state.SetIterationTime(stored);
    load_ms.push_back(loaded * 1000);
    prepare_ms.push_back(prepared * 1000);
    transaction_ms.push_back(stored * 1000);
  }
  for (auto* times : {&load_ms, &prepare_ms, &transaction_ms}) std::sort(times->begin(), times->end());
  state.counters["load_median_ms"] = load_ms[load_ms.size() / 2];
  state.counters["prepare_median_ms"] = prepare_ms[prepare_ms.size() / 2];
  state.counters["transaction_median_ms"] = transaction_ms[transaction_ms.size() / 2];
}

void BM_edit_data_rows_one_cell__goal_150ms(benchmark::State& state) {
  // Kept for all the calls (and removed at exit), each editing the version
  // the one before made.
  static const std::unique_ptr<DataBenchNotebook> notebook = std::make_unique<DataBenchNotebook>();
  if (notebook->id.empty()) return state.SkipWithError("the notebook was not written");
  static int edit_number = 0;
  for (auto _ : state) {
    const json document = notebook->test.current_document(notebook->id);
    const json patch = {{"cells",
                         {{{"rowId", bench::table_rows().front().id},
                           {"columnId", "mass"},
                           {"rawText", std::to_string(++edit_number) + ".5"}}}}};
    json args = notebook->test.edit(
        notebook->id, {{"item", document["items"][0]}, {"baseDocumentId", document["id"]}, {"patch", patch}});
    const auto start = DataBenchClock::now();
    auto answer = notebook->test.run("edit_data_rows", std::move(args));
    const double took = data_bench_seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    state.SetIterationTime(took);
  }
}

KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_read_data_rows_sorted_page_of_200__goal_40ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_run_math_operation_data_summary__goal_40ms);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_read_data_rows_sorted_page_of_200_first_read)->Repetitions(10);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_run_math_operation_data_summary_first_read)->Repetitions(10);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_data_guide_check_32_computations__goal_2s);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_review_data_of_T__goal_250ms);
// Ten calls each: every one uploads and stores T afresh.
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_accept_data_of_half_T__goal_600ms)->Repetitions(10);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_accept_data_of_half_T_transaction__goal_250ms)->Repetitions(10);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_edit_data_rows_one_cell__goal_150ms);

}  // namespace
}  // namespace kelvra::app

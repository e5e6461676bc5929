// The data engine on the paths a student waits on, over the table of
// bench/data_table_t.h (10,000 records of 10 fields, about 8 MB):
// - reading the table into field texts;
// - the review of a fresh import: reading, the default specification, the
//   typed rows with the dataset's check, and the quality of every column
//   (the counters split it into reading, typing, checking and quality);
// - a filter of 64 objects nested 8 deep, checked once and run on every row;
// - through the engine's one entry, on the 10,000 rows typed under the
//   table's own specification: the summary of "mass" (missing values left
//   out and counted), its histogram between 65 edges, its summary per site
//   (64 groups), a page of 200 rows sorted by it with previews, and the
//   frequencies of "site".
//
// Goals (Release, median): reading <= 25 ms, the review <= 150 ms, the
// filter <= 10 ms, the summary <= 20 ms, the histogram <= 10 ms, the group
// summary <= 25 ms, the sorted page <= 15 ms. Each answer's SHA-256 is
// printed once on standard error, so a faster engine is seen to answer the
// same bytes.
//
// With KELVRA_DATA_BENCH_FILES set to a folder, the table is written there
// as "table.csv" and the filter as "filter.json" (bench/peers/
// data_vs_pandas.py reads them).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/data_table_rows.h"
#include "bench/data_table_t.h"
#include "bench/percentiles.h"
#include "core/budget.h"
#include "core/data/analysis.h"
#include "core/data/cells.h"
#include "core/data/delimited_table.h"
#include "core/data/filters.h"
#include "core/data/records.h"
#include "core/data/specification.h"
#include "core/json/format.h"
#include "core/text/sha256.h"

namespace kelvra::core::data {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

double milliseconds_between(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

void print_answer_once(std::string_view name, const json& answer) {
  static std::set<std::string, std::less<>> printed;
  if (printed.emplace(name).second) {
    std::fprintf(stderr, "%.*s: answer sha256 %s\n", static_cast<int>(name.size()), name.data(),
                 sha256_hex(print_json_value(answer)).c_str());
  }
}

bool never_canceled() { return false; }

using bench::parsed_table;
using bench::table_rows;
using bench::table_specification;

json compare_leaf(const char* column_id, const char* op, const char* value) {
  return {{"kind", "compare"},
          {"columnId", column_id},
          {"typedValue", {{"kind", "numeric"}, {"value", value}}},
          {"op", op}};
}

json sites_leaf(std::size_t first, std::size_t count) {
  json ids = json::array();
  for (std::size_t index = first; index < first + count; ++index) ids.push_back(bench::data_table_site(index % 64));
  return {{"kind", "inCategories"}, {"columnId", "site"}, {"categoryIds", std::move(ids)}};
}

// 64 objects, the deepest at depth 8: a spine of eight "all"s and "any"s,
// each but the last holding the next, five plain tests and one "not"; the
// last holds seven tests.
const json& wide_deep_filter() {
  static const json made = [] {
    const auto tests_at = [](std::size_t level, std::size_t count) {
      std::vector<json> tests;
      const std::vector<json> kinds = {
          compare_leaf("mass", "gt", std::to_string(-900 + 60 * static_cast<int>(level)).c_str()),
          compare_leaf("count", "le", std::to_string(45'000 - 1'000 * static_cast<int>(level)).c_str()),
          sites_leaf(level * 5, 40),
          compare_leaf("visits", "ge", std::to_string(10 * level).c_str()),
          {{"kind", "isMissing"}, {"columnId", "level"}},
          compare_leaf("reading", "lt", "5000"),
          compare_leaf("level", "ne", "0"),
      };
      for (std::size_t index = 0; index < count; ++index) tests.push_back(kinds[(index + level) % kinds.size()]);
      return tests;
    };
    json spine = {{"kind", "any"}, {"terms", tests_at(7, 7)}};
    for (std::size_t level = 7; level-- > 0;) {
      std::vector<json> terms = tests_at(level, 5);
      terms.push_back({{"kind", "not"}, {"term", compare_leaf("mass", "lt", "-950")}});
      terms.insert(terms.begin() + static_cast<std::ptrdiff_t>(level % 3), std::move(spine));
      spine = {{"kind", level % 2 == 0 ? "any" : "all"}, {"terms", std::move(terms)}};
    }
    return spine;
  }();
  return made;
}

// Writes the table and the filter for the pandas peer, once at start.
[[maybe_unused]] const bool kDataBenchFilesWritten = [] {
  const char* folder = std::getenv("KELVRA_DATA_BENCH_FILES");
  if (folder == nullptr) return false;
  std::ofstream(std::string(folder) + "/table.csv", std::ios::binary) << bench::data_table_t();
  std::ofstream(std::string(folder) + "/filter.json") << print_json_value(wide_deep_filter());
  return true;
}();

void BM_read_table_10000x10_8MB__goal_25ms(benchmark::State& state) {
  const std::string& text = bench::data_table_t();
  std::optional<MathOutcome<ParsedTable>> last;
  for (auto _ : state) {
    const auto start = Clock::now();
    last = data_read_delimited_table(text, U',', true, never_canceled);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!*last) return state.SkipWithError(last->error().message.c_str());
  }
  state.counters["records"] = static_cast<double>((*last)->records.size());
  state.counters["bytes"] = static_cast<double>(text.size());
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_read_table_10000x10_8MB__goal_25ms);

// Read, default specification, typed rows with their check, quality. The
// check is timed once more on its own after each call (not counted), so
// the typing share is the parse less the check.
void BM_review_path_table__goal_150ms(benchmark::State& state) {
  const std::string& text = bench::data_table_t();
  double reading_ms = 0, specification_ms = 0, parsing_ms = 0, checking_ms = 0, quality_ms = 0;
  std::optional<MathOutcome<json>> last;
  for (auto _ : state) {
    const auto start = Clock::now();
    auto table = data_read_delimited_table(text, U',', true, never_canceled);
    const auto read = Clock::now();
    if (!table) return state.SkipWithError(table.error().message.c_str());
    const DataSpecification specification = data_default_specification(*table);
    const auto specified = Clock::now();
    auto rows = data_parse_table(specification, table->records, "import");
    const auto typed = Clock::now();
    if (!rows) return state.SkipWithError(rows.error().message.c_str());
    ComputationBudget budget = start_computation_budget();
    last = data_evaluate_operation(specification, *rows, "data_quality", json::object(), budget);
    const auto end = Clock::now();
    if (!*last) return state.SkipWithError(last->error().message.c_str());
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    const auto check_start = Clock::now();
    if (!data_check_dataset(specification, *rows)) return state.SkipWithError("the check refused its own rows");
    checking_ms += milliseconds_between(check_start, Clock::now());
    reading_ms += milliseconds_between(start, read);
    specification_ms += milliseconds_between(read, specified);
    parsing_ms += milliseconds_between(specified, typed);
    quality_ms += milliseconds_between(typed, end);
  }
  const double calls = static_cast<double>(state.iterations());
  state.counters["reading_ms"] = reading_ms / calls;
  state.counters["specification_ms"] = specification_ms / calls;
  state.counters["typing_ms"] = (parsing_ms - checking_ms) / calls;
  state.counters["checking_ms"] = checking_ms / calls;
  state.counters["quality_ms"] = quality_ms / calls;
  print_answer_once("review path quality", **last);
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_review_path_table__goal_150ms);

// The filter as the entry runs it: checked and compiled once, then one walk
// per row, the rows in dataset order.
void BM_filter_64_objects_depth_8_over_10000_rows__goal_10ms(benchmark::State& state) {
  const DataSpecification& specification = table_specification();
  const std::vector<Row>& rows = table_rows();
  json counts;
  std::uint64_t operations = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    ComputationBudget budget = start_computation_budget();
    auto compiled = data_validate_filter(specification, wide_deep_filter());
    if (!compiled) return state.SkipWithError(compiled.error().message.c_str());
    std::vector<const Row*> held;
    held.reserve(rows.size());
    for (const Row& row : rows) held.push_back(&row);
    auto outcomes = data_evaluate_compiled_filter_rows(*compiled, held, budget);
    if (!outcomes) return state.SkipWithError(outcomes.error().message.c_str());
    std::size_t tally[4] = {0, 0, 0, 0};
    for (const FilterOutcome outcome : *outcomes) ++tally[static_cast<int>(outcome)];
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    counts = {{"included", tally[0]}, {"false", tally[1]}, {"unknown", tally[2]}, {"invalid", tally[3]}};
    operations = budget.data_operations;
  }
  state.counters["included"] = counts["included"].get<double>();
  state.counters["data_operations"] = static_cast<double>(operations);
  print_answer_once("filter outcomes", counts);
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_filter_64_objects_depth_8_over_10000_rows__goal_10ms);

// One analysis through the entry on the table's 10,000 typed rows.
void time_analysis(benchmark::State& state, std::string_view name, std::string_view operation,
                   const json& arguments) {
  const DataSpecification& specification = table_specification();
  const std::vector<Row>& rows = table_rows();
  std::optional<MathOutcome<json>> last;
  std::uint64_t operations = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    ComputationBudget budget = start_computation_budget();
    last = data_evaluate_operation(specification, rows, operation, arguments, budget);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!*last) return state.SkipWithError(last->error().message.c_str());
    operations = budget.data_operations;
  }
  state.counters["data_operations"] = static_cast<double>(operations);
  state.counters["answer_bytes"] = static_cast<double>(json_value_text_size(**last));
  if (const auto rows_listed = (*last)->find("rows"); rows_listed != (*last)->end()) {
    state.counters["rows"] = static_cast<double>(rows_listed->size());
  }
  print_answer_once(name, **last);
}

const json kLeaveMissingOut = {{"missing", "excludeWithCounts"}};

void BM_summary_of_mass_10000_rows__goal_20ms(benchmark::State& state) {
  time_analysis(state, "summary", "data_summary", {{"columnId", "mass"}, {"recipe", kLeaveMissingOut}});
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_summary_of_mass_10000_rows__goal_20ms);

// 65 edges: -1024 to 1024 by 32.
json histogram_edges() {
  json edges = json::array();
  for (int edge = -1024; edge <= 1024; edge += 32) edges.push_back(std::to_string(edge));
  return edges;
}

void BM_histogram_of_mass_65_edges_10000_rows__goal_10ms(benchmark::State& state) {
  time_analysis(state, "histogram", "data_histogram",
                {{"columnId", "mass"}, {"edges", histogram_edges()}, {"recipe", kLeaveMissingOut}});
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_histogram_of_mass_65_edges_10000_rows__goal_10ms);

void BM_group_summary_of_mass_by_64_sites_10000_rows__goal_25ms(benchmark::State& state) {
  time_analysis(state, "group summary", "data_group_summary",
                {{"groupColumnId", "site"},
                 {"columnId", "mass"},
                 {"includeMissingGroup", false},
                 {"recipe", kLeaveMissingOut}});
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_group_summary_of_mass_by_64_sites_10000_rows__goal_25ms);

void BM_sorted_page_of_200_with_previews_10000_rows__goal_15ms(benchmark::State& state) {
  time_analysis(state, "sorted page", "data_rows",
                {{"sort", {{"columnId", "mass"}, {"descending", true}}}, {"count", 200}, {"preview", true}});
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_sorted_page_of_200_with_previews_10000_rows__goal_15ms);

void BM_frequency_of_64_sites_10000_rows(benchmark::State& state) {
  time_analysis(state, "frequency", "data_frequency", {{"columnId", "site"}});
}
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_frequency_of_64_sites_10000_rows);

}  // namespace
}  // namespace kelvra::core::data

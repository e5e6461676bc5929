// Connected operations on an algebra group, through the runner: resolution
// of the members through the group's givens and definitions, the exact
// forms, the engine, the verification and the whole result record.
//
// A system at its limit: eight equations in eight unknowns, every
// coefficient a fraction, one solution; then the same system with three
// coefficients supplied by two given values and one definition, so that
// resolution substitutes into the rows before elimination.
//
// An inequality at its limit: a quotient of two quadratics under seven
// assumptions of the context, sixteen critical points in all, twelve of
// them irrational.
//
// Resolution through a chain of a hundred nested definitions, the deepest
// a group allows.
//
// A notebook on a real store whose current document holds 100 items in 8
// groups, each group with a saved system of two of its members: the review
// loader reading it all, and run_math_operation solving one of the systems
// through the service as the IPC wrapper calls it.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/foundation/connected/connected_runner.h"
#include "app/foundation/connected/resolution.h"
#include "app/store/item_review_store.h"
#include "app/store/notebook_store.h"
#include "app/testing/connected_group_rows.h"
#include "app/testing/connected_groups.h"
#include "app/testing/service_fixture.h"
#include "bench/algebra_notebooks.h"
#include "bench/percentiles.h"

namespace kelvra::app {
namespace {

using bench::kNotebookGroups;
using bench::kNotebookItems;
using bench::percentile_95;
using bench::write_group_notebook;
using nlohmann::json;
using testing::ConnectedGroupBuilder;


ConnectedGroupBuilder system_group(const std::vector<std::string>& equations) {
  ConnectedGroupBuilder builder;
  builder.saved_system(equations, testing::kEightFractionUnknowns);
  return builder;
}

json operation_request(const ConnectedGroupBuilder& builder, const char* id, json extra) {
  json request = builder.request();
  request["operation"] = {{"id", id}, {"version", 1}};
  for (auto& [key, value] : extra.items()) request[key] = value;
  return request;
}

void run_until_done(benchmark::State& state, const ConnectedGroupBuilder& builder, const json& arguments) {
  const ConnectedOperationRequest request = read_connected_operation_request(arguments);
  for (auto _ : state) {
    core::ComputationBudget budget = core::start_computation_budget();
    auto record = run_connected_operation(builder.workspace, request, budget);
    if (!record || record->outcome != ConnectedOutcome::established) {
      state.SkipWithError(record ? (record->diagnostic ? record->diagnostic->message : std::string()).c_str()
                                 : record.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(record);
  }
}

const json kSystem = {{"system", {{"systemId", "T"}, {"versionId", "T@1"}}}};

void BM_solve_system_eight_by_eight_fractions(benchmark::State& state) {
  const ConnectedGroupBuilder builder = system_group(testing::kEightFractionEquations);
  run_until_done(state, builder, operation_request(builder, "solve_system", kSystem));
}

void BM_solve_system_with_givens_and_a_definition(benchmark::State& state) {
  // The diagonal 2 of the first three rows comes from a = 2, b = 4 and
  // c := b − a.
  std::vector<std::string> equations = testing::kEightFractionEquations;
  const std::pair<const char*, const char*> replaced[] = {{"(2)*p", "a*p"}, {"(2)*q", "(b/2)*q"}, {"(2)*r", "c*r"}};
  for (std::size_t row = 0; row < 3; ++row) {
    equations[row].replace(equations[row].find(replaced[row].first), std::string(replaced[row].first).size(),
                           replaced[row].second);
  }
  ConnectedGroupBuilder builder = system_group(equations);
  builder.given("a", 2).given("b", 4).member("c", "c := b - a").bind("c", "c");
  run_until_done(state, builder, operation_request(builder, "solve_system", kSystem));
}

void BM_solve_inequality_sixteen_points(benchmark::State& state) {
  // ±√2 and (1 ± √5)/2 from the relation; ±√3, (−3 ± √5)/2, 2 ± √3 and ±√10
  // from the assumptions, with the rational points ±1/2, 3 and −3/2.
  ConnectedGroupBuilder builder;
  builder.member("relation", "(x^2 - 2)/(x^2 - x - 1) >= 0");
  const char* assumptions[] = {"x^2 - 3 \\ne 0", "x^2 + 3x + 1 \\ne 0", "x^2 - 4x + 1 \\ne 0", "x^2 - 10 < 0",
                               "4x^2 - 1 \\ne 0", "x \\ne 3",           "2x + 3 \\ne 0"};
  for (std::size_t i = 0; i < std::size(assumptions); ++i) {
    const std::string item = "assumed" + std::to_string(i);
    builder.member(item, assumptions[i]);
    builder.context().assumptions.push_back(ConnectedGroupBuilder::ref(item));
  }
  builder.context().symbols.push_back(ContextSymbol{builder.symbol("x"), "x", "scalar"});
  run_until_done(state, builder,
                 operation_request(builder, "solve_inequality",
                                   {{"item", {{"itemId", "relation"}, {"versionId", "relation@1"}}},
                                    {"arguments", {{"targetSymbolId", "x"}}}}));
}

void BM_resolve_hundred_nested_definitions(benchmark::State& state) {
  // m = d1 + 0, d1 := d2, ..., d99 := d100, d100 := 1.
  ConnectedGroupBuilder builder;
  const auto name = [&](int level) { return builder.symbol("d" + std::to_string(level)); };
  builder.member("m", core::Meaning(core::item::Expression{
                          core::Expr(core::expr::Add{{core::make_symbol(name(1)), core::make_integer(0)}})}));
  for (int level = 1; level <= 100; ++level) {
    const std::string item = "d" + std::to_string(level);
    core::Expr value = level == 100 ? core::make_integer(1) : core::make_symbol(name(level + 1));
    builder.member(item, core::Meaning(core::item::ScalarDefinition{name(level), std::move(value)})).bind(item, item);
  }
  const Scope& group = builder.workspace.scopes.front();
  const Context& context = builder.workspace.contexts.front();
  for (auto _ : state) {
    core::ComputationBudget budget = core::start_computation_budget();
    ConnectedResolution resolution(builder.workspace, group, context, budget);
    auto meaning = resolve_connected_member(resolution, ConnectedGroupBuilder::ref("m"));
    if (!meaning) {
      state.SkipWithError(meaning.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(meaning);
  }
}

void BM_review_loader_eight_groups_eight_systems(benchmark::State& state) {
  testing::TestService test;
  const std::string notebook = write_group_notebook(test);
  auto guard = lock_notebook_store(*test.service);
  if (notebook.empty() || !guard) {
    state.SkipWithError("the notebook was not written");
    return;
  }
  const json args = {{"notebookId", notebook}};
  for (auto _ : state) {
    auto review = store_load_item_review(guard->connection(), read_review_load_request(args));
    if (!review || review->state.items.size() != kNotebookItems || review->state.scopes.size() != kNotebookGroups ||
        review->state.systems.size() != kNotebookGroups) {
      state.SkipWithError(review ? "groups or systems were lost" : review.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(review);
  }
}

// The same load on a connection opened for it, with no record read yet: the
// first review after the notebook opens. Opening is not timed.
void BM_review_loader_eight_groups_first_read(benchmark::State& state) {
  testing::TestService test;
  const std::string notebook = write_group_notebook(test);
  if (notebook.empty()) {
    state.SkipWithError("the notebook was not written");
    return;
  }
  const std::string path = (test.folder.path() / kNotebookDatabaseFileName).string();
  const json args = {{"notebookId", notebook}};
  for (auto _ : state) {
    state.PauseTiming();
    auto connection = store_open_connection(path);
    if (!connection) {
      state.SkipWithError("the store did not open");
      return;
    }
    state.ResumeTiming();
    auto review = store_load_item_review(*connection, read_review_load_request(args));
    if (!review || review->state.scopes.size() != kNotebookGroups) {
      state.SkipWithError(review ? "groups were lost" : review.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(review);
    state.PauseTiming();
    connection->close();
    state.ResumeTiming();
  }
}

void BM_run_math_operation_in_eight_groups(benchmark::State& state) {
  testing::TestService test;
  const std::string notebook = write_group_notebook(test);
  if (notebook.empty()) {
    state.SkipWithError("the notebook was not written");
    return;
  }
  // The last group: a = 9, so x = 5, y = 4.
  const json request = {{"notebookId", notebook},
                        {"requestId", "bench"},
                        {"scope", {{"scopeId", "g7"}, {"versionId", "g7@1"}}},
                        {"system", {{"systemId", "sys7"}, {"versionId", "sys7@1"}}},
                        {"operation", {{"id", "solve_system"}, {"version", 1}}}};
  const json solution = {testing::exact_value(5), testing::exact_value(4)};
  for (auto _ : state) {
    auto record = test.run("run_math_operation", request);
    if (!record || (*record)["outcome"] != "established" || (*record)["result"]["origin"] != solution) {
      state.SkipWithError(record ? ("unexpected " + record->dump()).c_str() : record.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(record);
  }
}

#define KELVRA_CONNECTED_BENCHMARK(name)                                                                  \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->Repetitions(10)->ComputeStatistics("p95", percentile_95) \
      ->ReportAggregatesOnly(true)

KELVRA_CONNECTED_BENCHMARK(BM_solve_system_eight_by_eight_fractions);
KELVRA_CONNECTED_BENCHMARK(BM_solve_system_with_givens_and_a_definition);
KELVRA_CONNECTED_BENCHMARK(BM_solve_inequality_sixteen_points);
KELVRA_CONNECTED_BENCHMARK(BM_resolve_hundred_nested_definitions);
KELVRA_CONNECTED_BENCHMARK(BM_review_loader_eight_groups_eight_systems);
KELVRA_CONNECTED_BENCHMARK(BM_review_loader_eight_groups_first_read);
KELVRA_CONNECTED_BENCHMARK(BM_run_math_operation_in_eight_groups);

}  // namespace
}  // namespace kelvra::app

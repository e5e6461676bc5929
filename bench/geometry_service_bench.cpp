// The reviews of the functions and geometry workspace as the student waits
// on them: each sent through the service to a notebook on a real store, as
// the window sends it, and timed alone (the 95th percentile over the calls).
//
// A construction of 20 objects: two free points and eighteen objects built
// from them (midpoints, lines, circles, intersections, a perpendicular, a
// projection and the four transformations).
//
// A function of three interval pieces on the whole line.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/testing/service_fixture.h"
#include "bench/geometry_objects.h"
#include "bench/percentiles.h"

namespace kelvra::app {
namespace {

using bench::percentile_95;
using bench::twenty_objects;
using nlohmann::json;
using testing::TestService;

json three_pieces() {
  return {{"name", "f"},
          {"argument", "x"},
          {"pieces", json::array({{{"domain", "(-inf, 0)"}, {"expression", "-x"}},
                                  {{"domain", "[0, 1)"}, {"expression", "x^2"}},
                                  {{"domain", "[1, inf)"}, {"expression", "2x - 1"}}})},
          {"domain", "R"},
          {"codomain", "R"}};
}

// Each call timed alone; a review never changes the notebook.
void run_review(benchmark::State& state, std::string_view name, json request) {
  TestService test;
  request["notebookId"] = test.create_notebook();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto answer = test.run(std::string(name), request);
    const auto took = std::chrono::steady_clock::now() - start;
    if (!answer) {
      state.SkipWithError(answer.error().message.c_str());
      return;
    }
    state.SetIterationTime(std::chrono::duration<double>(took).count());
    // How many objects the construction review evaluated to a value.
    if (const auto evaluation = answer->find("evaluation"); evaluation != answer->end() && evaluation->is_array()) {
      double valued = 0;
      for (const json& entry : *evaluation) valued += entry.contains("value") && !entry["value"].is_null() ? 1 : 0;
      state.counters["valued"] = valued;
    }
    benchmark::DoNotOptimize(answer);
  }
}

void BM_review_geometry_construction_of_20_objects(benchmark::State& state) {
  run_review(state, "review_geometry_construction",
             {{"title", "Twenty objects"}, {"objects", twenty_objects()}, {"parameters", json::array()}});
}

void BM_review_function_specification_of_three_pieces(benchmark::State& state) {
  run_review(state, "review_function_specification", {{"specification", three_pieces()}});
}

#define KELVRA_GEOMETRY_REVIEW_BENCHMARK(name)                                                     \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(40) \
      ->ComputeStatistics("p95", percentile_95)->ReportAggregatesOnly(true)

KELVRA_GEOMETRY_REVIEW_BENCHMARK(BM_review_geometry_construction_of_20_objects);
KELVRA_GEOMETRY_REVIEW_BENCHMARK(BM_review_function_specification_of_three_pieces);

}  // namespace
}  // namespace kelvra::app

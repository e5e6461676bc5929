// The functions and geometry workspace as the student drags and computes,
// each call timed alone (the 95th percentile over the repetitions), on a
// notebook of a real store:
//
// - one drag frame of a construction of 20 objects (two free points, lines
//   and circles with their intersections, and one function curve): the
//   preview alone on the loaded review input, then through
//   preview_geometry_inputs with the split of its work (loading the review
//   input, applying and reviewing the new inputs, evaluating the objects,
//   sampling the curve);
// - a construction of four function curves read over the default window;
// - a table of 32 rows of a function whose body holds pi, a square root and
//   a logarithm, computed, and then answered again from the cache.

#include <benchmark/benchmark.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/foundation/geometry/commands.h"
#include "app/foundation/geometry/evaluation.h"
#include "app/foundation/geometry/overlay.h"
#include "app/foundation/geometry/plots.h"
#include "app/foundation/geometry/preview.h"
#include "app/json/geometry_value_displays.h"
#include "app/function_items/function_definitions.h"
#include "app/function_items/object_items.h"
#include "app/group_links/scalar_bindings.h"
#include "app/service/geometry_commands.h"
#include "app/service/geometry_computation.h"
#include "app/testing/geometry_notebook.h"
#include "bench/geometry_objects.h"
#include "bench/percentiles.h"

namespace kelvra::app {
namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The twenty objects with their last one, a segment, turned into the curve
// of the function item `function`.
json twenty_objects_with_curve(const std::string& function) {
  json objects = bench::twenty_objects();
  objects.back() = bench::object("F", {{"kind", "functionCurve"}, {"function", function}});
  return objects;
}

// A notebook holding the functions and the construction one benchmark works
// on, made through the service as the window makes them.
class Workspace {
 public:
  // Accepts name(x) = body on R; answers the item's reference.
  json accept_function(const std::string& name, const std::string& body, const std::string& domain = "R") {
    auto accepted = notebook.test.run(
        "accept_function_specification",
        notebook.edit(
            {{"specification",
              {{"name", name}, {"argument", "x"}, {"expression", body}, {"domain", domain}, {"codomain", "R"}}}}));
    if (!accepted) return failed(accepted.error().message);
    const json listed = notebook.document()["items"].back();
    return listed.is_array() ? json{{"itemId", listed[0]}, {"versionId", listed[1]}} : listed;
  }

  // Accepts the construction; answers its reference.
  json accept_construction(const std::string& title, json objects) {
    auto accepted = notebook.test.run("accept_geometry_construction",
                                      notebook.edit({{"title", title}, {"objects", std::move(objects)}}));
    if (!accepted) return failed(accepted.error().message);
    return notebook.construction_ref();
  }

  // The review input and request as the service loads them for `args`.
  GeometryRequest load(const json& args) {
    auto guard = lock_notebook_store(*notebook.test.service);
    if (!guard) return {};
    auto loaded = load_geometry_request(guard->connection(), read_geometry_review_request(args));
    if (!loaded) {
      failed(loaded.error().message);
      return {};
    }
    return std::move(*loaded);
  }

  json failed(const std::string& message) {
    error = message;
    return nullptr;
  }

  testing::GeometryNotebook notebook;
  std::string error;  // the first setup failure, reported as the benchmark's error
};

// A drag of B(4, 2) along a grid of step 1/100: every frame sends new exact
// inputs.
json drag_frame(const Workspace& workspace, const json& construction, int frame) {
  return {{"notebookId", workspace.notebook.id},
          {"requestId", "drag"},
          {"baseDocumentId", nullptr},
          {"constructionRef", construction},
          {"values", {{"@object:B:x", "4." + std::to_string(10 + frame % 90)}}},
          {"generation", frame}};
}

// The workspace of the drag benchmarks: f(x) = x^2/4 - 1 and the twenty
// objects drawing its curve.
struct DragWorkspace {
  Workspace workspace;
  json construction;
  std::string error;

  DragWorkspace() {
    const json f = workspace.accept_function("f", "x^2/4 - 1");
    if (workspace.error.empty())
      construction = workspace.accept_construction("Twenty objects", twenty_objects_with_curve(f["itemId"]));
    error = workspace.error;
  }

  json frame(int index) {
    json request = drag_frame(workspace, construction, index);
    request["baseDocumentId"] = workspace.notebook.document_id();
    return request;
  }
};

void BM_preview_frame_of_20_objects_in_the_core(benchmark::State& state) {
  DragWorkspace drag;
  if (!drag.error.empty()) return state.SkipWithError(drag.error.c_str());
  const GeometryRequest loaded = drag.workspace.load(drag.frame(0));
  // The frame before: a drag's first frame follows the construction's read.
  core::ComputationBudget before = core::start_computation_budget();
  if (auto warmed = preview_geometry_input_change(loaded.input, read_geometry_item_request(drag.frame(0)), before);
      !warmed) {
    return state.SkipWithError(warmed.error().message.c_str());
  }
  int frame = 0;
  for (auto _ : state) {
    const GeometryItemRequest request = read_geometry_item_request(drag.frame(++frame));
    const auto start = Clock::now();
    core::ComputationBudget budget = core::start_computation_budget();
    auto previewed = preview_geometry_input_change(loaded.input, request, budget);
    if (!previewed) return state.SkipWithError(previewed.error().message.c_str());
    const json answer = write_geometry_input_preview_value(*previewed);
    const double took = seconds_since(start);
    state.SetIterationTime(took);
    benchmark::DoNotOptimize(answer);
  }
}

void BM_preview_geometry_inputs_of_20_objects(benchmark::State& state) {
  DragWorkspace drag;
  if (!drag.error.empty()) return state.SkipWithError(drag.error.c_str());
  if (auto warmed = drag.workspace.notebook.test.run("preview_geometry_inputs", drag.frame(0)); !warmed) {
    return state.SkipWithError(warmed.error().message.c_str());
  }
  int frame = 0;
  for (auto _ : state) {
    json request = drag.frame(++frame);
    request["requestId"] = "drag-" + std::to_string(frame);
    const auto start = Clock::now();
    auto answer = drag.workspace.notebook.test.run("preview_geometry_inputs", std::move(request));
    const double took = seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    state.SetIterationTime(took);
    benchmark::DoNotOptimize(answer);
  }
}

// The same frame's work in its four parts, each one's share reported in
// milliseconds (mean over the repetitions); the time is their sum.
void BM_preview_frame_split(benchmark::State& state) {
  DragWorkspace drag;
  if (!drag.error.empty()) return state.SkipWithError(drag.error.c_str());
  double load = 0, apply = 0, evaluation = 0, sampling = 0;
  if (auto warmed = drag.workspace.notebook.test.run("preview_geometry_inputs", drag.frame(0)); !warmed) {
    return state.SkipWithError(warmed.error().message.c_str());
  }
  int frame = 0;
  for (auto _ : state) {
    const json request = drag.frame(++frame);
    auto start = Clock::now();
    const GeometryRequest loaded = drag.workspace.load(request);
    load += seconds_since(start);
    if (!drag.workspace.error.empty()) return state.SkipWithError(drag.workspace.error.c_str());

    start = Clock::now();
    core::ComputationBudget budget = core::start_computation_budget();
    const json arguments = {{"payload",
                             {{"baseDocumentId", request["baseDocumentId"]},
                              {"constructionRef", request["constructionRef"]},
                              {"values", request["values"]}}}};
    auto edit = apply_geometry_command("set_geometry_inputs", arguments, loaded.input, budget);
    if (!edit) return state.SkipWithError(edit.error().message.c_str());
    apply += seconds_since(start);

    start = Clock::now();
    const MathDocumentState proposed = overlay_proposed_records(loaded.input, *edit);
    const Construction& construction = edit->constructions.front();
    auto objects = geometry_members_from_items(proposed, construction);
    auto inputs = resolve_construction_inputs(proposed, construction, budget);
    auto functions = collect_construction_functions(proposed, construction, budget);
    if (!objects || !inputs || !functions) return state.SkipWithError("the proposed construction does not read");
    auto evaluated = evaluate_construction_nominal(*objects, *inputs, *functions, budget);
    if (!evaluated) return state.SkipWithError(evaluated.error().message.c_str());
    auto written = write_construction_evaluation_value(evaluated->reports, evaluated->measured);
    auto rendering = write_geometry_rendering(evaluated->reports);
    evaluation += seconds_since(start);

    start = Clock::now();
    auto curves = plot_construction_curves(proposed, construction, read_geometry_item_request(request), budget);
    if (!curves) return state.SkipWithError(curves.error().message.c_str());
    sampling += seconds_since(start);

    state.SetIterationTime(load + apply + evaluation + sampling);
    benchmark::DoNotOptimize(written);
    benchmark::DoNotOptimize(rendering);
    benchmark::DoNotOptimize(curves);
    state.counters["load_ms"] = load * 1e3;
    state.counters["apply_and_review_ms"] = apply * 1e3;
    state.counters["evaluation_ms"] = evaluation * 1e3;
    state.counters["sampling_ms"] = sampling * 1e3;
    load = apply = evaluation = sampling = 0;
  }
}

void BM_read_construction_of_four_function_curves(benchmark::State& state) {
  Workspace workspace;
  json objects = json::array();
  const std::vector<std::pair<std::string, std::string>> functions = {
      {"f", "x^2/4 - 1"}, {"g", "sin(x)"}, {"h", "sqrt(x + 4)"}, {"k", "1/(x - 1)"}};
  for (const auto& [name, body] : functions) {
    const json item = workspace.accept_function(name, body, name == "h" ? "[-4, inf)" : name == "k" ? "R\\{1}" : "R");
    if (!workspace.error.empty()) return state.SkipWithError((name + ": " + workspace.error).c_str());
    objects.push_back(bench::object("curve-" + name, {{"kind", "functionCurve"}, {"function", item["itemId"]}}));
  }
  const json construction = workspace.accept_construction("Four curves", std::move(objects));
  if (!workspace.error.empty()) return state.SkipWithError(workspace.error.c_str());
  const json request = {{"notebookId", workspace.notebook.id}, {"constructionRef", construction}};
  for (auto _ : state) {
    const auto start = Clock::now();
    auto answer = workspace.notebook.test.run("read_geometry_construction", request);
    const double took = seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    state.SetIterationTime(took);
    state.counters["curves"] = static_cast<double>((*answer)["curves"].size());
    benchmark::DoNotOptimize(answer);
  }
}

// 0, pi/16, ..., 31 pi/16.
json thirty_two_rows() {
  json rows = json::array({"0"});
  for (int k = 1; k < 32; ++k) rows.push_back(std::to_string(k) + "*pi/16");
  return rows;
}

struct TableWorkspace {
  Workspace workspace;
  json request;
  std::string error;

  TableWorkspace() {
    const json item = workspace.accept_function("f", "pi*x + sqrt(x + 1) + log(x + 2)", "[0, inf)");
    error = workspace.error;
    request = {{"notebookId", workspace.notebook.id},
               {"requestId", "table"},
               {"profile", "functions-geometry"},
               {"item", item},
               {"operation", "table"},
               {"rows", thirty_two_rows()}};
  }
  void forget_answers() { workspace.notebook.test.forget_answers(); }
};

void BM_table_of_32_rows_with_pi_a_root_and_a_logarithm(benchmark::State& state) {
  TableWorkspace table;
  if (!table.error.empty()) return state.SkipWithError(table.error.c_str());
  for (auto _ : state) {
    table.forget_answers();
    const auto start = Clock::now();
    auto answer = table.workspace.notebook.test.run("run_math_operation", table.request);
    const double took = seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    state.SetIterationTime(took);
    state.counters["rows"] = static_cast<double>((*answer)["result"]["rows"].size());
    benchmark::DoNotOptimize(answer);
  }
}

// The computation of a repeated request on its loaded review input: the
// inputs captured, the key written and the kept answer found.
void BM_table_answered_from_the_cache(benchmark::State& state) {
  TableWorkspace table;
  if (!table.error.empty()) return state.SkipWithError(table.error.c_str());
  const GeometryRequest loaded = table.workspace.load(table.request);
  ComputationResultCache& cache = *table.workspace.notebook.test.service->result_cache;
  core::ComputationBudget first = core::start_computation_budget();
  if (auto computed =
          run_geometry_computation(loaded.input, loaded.body, first, cache, GeometryComputationMode::operation);
      !computed) {
    return state.SkipWithError(computed.error().message.c_str());
  }
  for (auto _ : state) {
    const auto start = Clock::now();
    core::ComputationBudget budget = core::start_computation_budget();
    auto answer =
        run_geometry_computation(loaded.input, loaded.body, budget, cache, GeometryComputationMode::operation);
    const double took = seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    state.SetIterationTime(took);
    benchmark::DoNotOptimize(answer);
  }
}

// The same repeat as the window sends it: the review input loaded again, the
// permit taken, then the kept answer.
void BM_table_answered_from_the_cache_through_the_service(benchmark::State& state) {
  TableWorkspace table;
  if (!table.error.empty()) return state.SkipWithError(table.error.c_str());
  if (auto computed = table.workspace.notebook.test.run("run_math_operation", table.request); !computed) {
    return state.SkipWithError(computed.error().message.c_str());
  }
  for (auto _ : state) {
    const auto start = Clock::now();
    auto answer = table.workspace.notebook.test.run("run_math_operation", table.request);
    const double took = seconds_since(start);
    if (!answer) return state.SkipWithError(answer.error().message.c_str());
    state.SetIterationTime(took);
    benchmark::DoNotOptimize(answer);
  }
}

KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_preview_frame_of_20_objects_in_the_core);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_preview_geometry_inputs_of_20_objects);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_preview_frame_split);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_read_construction_of_four_function_curves);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_table_of_32_rows_with_pi_a_root_and_a_logarithm);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_table_answered_from_the_cache);
KELVRA_BENCHMARK_EACH_CALL_ALONE(BM_table_answered_from_the_cache_through_the_service);

}  // namespace
}  // namespace kelvra::app

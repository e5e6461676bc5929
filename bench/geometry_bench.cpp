// The geometry engine on the constructions a student builds: the check of a
// construction of 64 objects whose coordinates stay rational (each midpoint
// halves the distance to a fixed point), and a regular pentagon stepped out
// vertex by vertex by circle–circle intersections on its circumcircle, grown
// past one turn to 16, 32 and 64 objects, whose nested square roots are the
// hardest exact comparisons a construction asks for. Each run reports the
// work steps the check charged against the budget's 16,384 and the share of
// objects whose exact comparisons stayed unresolved ("unavailable").

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/budget.h"
#include "core/functions/function_builders.h"
#include "core/geometry/construction.h"
#include "core/geometry/construction_check.h"

namespace kelvra::core {
namespace {

namespace ct = construct;

GeometryObject geometry_bench_object(std::string id, Constructor constructor) {
  return {id, id, std::move(constructor)};
}

std::string numbered(const char* prefix, int number) { return std::string(prefix).append(std::to_string(number)); }

// A = (0, 0), B = (1, 0), then each midpoint of the last point and B.
std::vector<GeometryObject> rational_chain(int size) {
  std::vector<GeometryObject> objects = {
      geometry_bench_object("A", ct::FreePoint{functions_zero(), functions_zero()}),
      geometry_bench_object("B", ct::FreePoint{functions_one(), functions_zero()}),
  };
  std::string last = "A";
  for (int index = 1; static_cast<int>(objects.size()) < size; ++index) {
    std::string id = numbered("M", index);
    objects.push_back(geometry_bench_object(id, ct::Midpoint{last, "B"}));
    last = std::move(id);
  }
  return objects;
}

FunctionExpr geometry_bench_root_of(FunctionExpr radicand) {
  return functions_make_elementary_call("sqrt", std::move(radicand));
}

// In the unit circle the regular pentagon's side is √((5 − √5)/2) and its
// diagonal √((5 + √5)/2).
FunctionExpr pentagon_chord(bool diagonal) {
  FunctionExpr root_five = geometry_bench_root_of(functions_make_small_rational(5, 1));
  if (!diagonal) root_five = functions_make_negate(std::move(root_five));
  return geometry_bench_root_of(
      functions_make_divide(functions_make_add(functions_make_small_rational(5, 1), std::move(root_five)),
                            functions_make_small_rational(2, 1)));
}

// Stepped around: the circumcircle of radius 1 about O, the vertex (1, 0),
// and then in turn a circle of the side's length about the last vertex and
// its intersection with the circumcircle on the left of O → vertex (the next
// vertex counter-clockwise), on past the first turn. Each vertex is built on
// the one before, so its exact coordinates nest one level deeper.
std::vector<GeometryObject> pentagon_stepped_around(int size) {
  std::vector<GeometryObject> objects = {
      geometry_bench_object("O", ct::FreePoint{functions_zero(), functions_zero()}),
      geometry_bench_object("P0", ct::FreePoint{functions_one(), functions_zero()}),
      geometry_bench_object("rim", ct::Circle{"O", functions_one()}),
  };
  for (int vertex = 0; static_cast<int>(objects.size()) < size; ++vertex) {
    const std::string around = numbered("C", vertex);
    objects.push_back(geometry_bench_object(around, ct::Circle{numbered("P", vertex), pentagon_chord(false)}));
    if (static_cast<int>(objects.size()) == size) break;
    objects.push_back(geometry_bench_object(numbered("P", vertex + 1), ct::Intersection{"rim", around, "left"}));
  }
  return objects;
}

// From the first vertex: about O, pentagons of circumradius 1, 2, 3, …, each
// with its first vertex (k, 0) on the x axis and the other four cut from its
// circumcircle by the circles of the side and of the diagonal about that
// vertex, on either side. Every vertex is one intersection away from
// rational points.
std::vector<GeometryObject> pentagons_from_first_vertex(int size) {
  std::vector<GeometryObject> objects = {
      geometry_bench_object("O", ct::FreePoint{functions_zero(), functions_zero()}),
  };
  const auto add = [&](GeometryObject object) {
    if (static_cast<int>(objects.size()) < size) objects.push_back(std::move(object));
  };
  for (int k = 1; static_cast<int>(objects.size()) < size; ++k) {
    const FunctionExpr scale = functions_make_small_rational(k, 1);
    const std::string first = numbered("A", k), rim = numbered("rim", k);
    const std::string side = numbered("side", k), diagonal = numbered("diagonal", k);
    add(geometry_bench_object(first, ct::FreePoint{scale, functions_zero()}));
    add(geometry_bench_object(rim, ct::Circle{"O", scale}));
    add(geometry_bench_object(side, ct::Circle{first, functions_make_multiply(scale, pentagon_chord(false))}));
    add(geometry_bench_object(diagonal, ct::Circle{first, functions_make_multiply(scale, pentagon_chord(true))}));
    add(geometry_bench_object(numbered("B", k), ct::Intersection{rim, side, "left"}));
    add(geometry_bench_object(numbered("E", k), ct::Intersection{rim, side, "right"}));
    add(geometry_bench_object(numbered("C", k), ct::Intersection{rim, diagonal, "left"}));
    add(geometry_bench_object(numbered("D", k), ct::Intersection{rim, diagonal, "right"}));
  }
  return objects;
}

// A check that runs out of work steps fails as a whole; its time and steps
// are still the figures asked for, so the failure is a counter, not a skip.
void run_check(benchmark::State& state, const std::vector<GeometryObject>& objects) {
  std::uint64_t steps = 0;
  std::size_t unavailable = 0;
  bool failed = false;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto reports = geometry_check_construction(objects, {}, {}, budget);
    steps = budget.steps;
    failed = !reports.has_value();
    if (failed) {
      state.SetLabel(reports.error().code);
    } else {
      unavailable = static_cast<std::size_t>(std::count_if(
          reports->begin(), reports->end(), [](const auto& report) { return report.status == "unavailable"; }));
    }
    benchmark::DoNotOptimize(reports);
  }
  state.counters["objects"] = static_cast<double>(objects.size());
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["step_share"] = static_cast<double>(steps) / static_cast<double>(kBudgetStepLimit);
  state.counters["unavailable_rate"] = static_cast<double>(unavailable) / static_cast<double>(objects.size());
  state.counters["failed"] = failed ? 1 : 0;
}

void BM_check_rational_chain(benchmark::State& state) {
  run_check(state, rational_chain(static_cast<int>(kGeometryObjectLimit)));
}
BENCHMARK(BM_check_rational_chain)->Unit(benchmark::kMillisecond);

void BM_check_pentagon_stepped_around(benchmark::State& state) {
  run_check(state, pentagon_stepped_around(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_check_pentagon_stepped_around)->Arg(7)->Arg(9)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_check_pentagons_from_first_vertex(benchmark::State& state) {
  run_check(state, pentagons_from_first_vertex(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_check_pentagons_from_first_vertex)->Arg(9)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::core

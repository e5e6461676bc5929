// The per-node cost that logic walks pay for being stoppable: one visit charged
// on the node-visit budget. A walk charges every node it visits, so the figure
// is the cost of one visit over a million-visit walk, the clock read every 128
// visits included; starting the budget is part of the walk and included too.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/budget.h"
#include "core/drawing/stroke_readings.h"
#include "core/working/move_classification.h"
#include "core/working/solve_path.h"
#include "core/working/working_variants.h"

namespace kelvra::core {
namespace {

void BM_check_visit_budget_per_visit(benchmark::State& state) {
  for (auto _ : state) {
    VisitBudget budget = start_cancelable_visit_budget(make_cancel_flag());
    for (std::uint64_t visit = 0; visit < kVisitBudgetLimit; ++visit) {
      auto outcome = check_visit_budget(budget);
      if (!outcome) [[unlikely]] {
        state.SkipWithError("a visit inside the budget failed");
        return;
      }
      benchmark::DoNotOptimize(outcome);
    }
  }
  // Seconds per visit, shown by the library as ns.
  state.counters["per_visit"] =
      benchmark::Counter(static_cast<double>(kVisitBudgetLimit),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_check_visit_budget_per_visit)->Unit(benchmark::kMillisecond);

// Reading one 200-point stroke on a 21 by 21 lattice, the size of a page
// exercise: along a parabola (straightness test, turn-back walk, every
// column read) and along a straight line (every lattice point against every
// segment, then every candidate pair against every point).

constexpr DrawingGrid kBenchGrid{-10, 10, -10, 10, 1};
constexpr double kBenchCanvas = 400;
constexpr int kBenchStrokePoints = 200;

// The stroke of y = f(x) for x from `from` to `to`, in canvas coordinates.
std::vector<std::vector<DrawingPoint>> stroke_of(double from, double to, const std::function<double(double)>& f) {
  std::vector<DrawingPoint> stroke;
  for (int i = 0; i < kBenchStrokePoints; ++i) {
    const double x = from + (to - from) * i / (kBenchStrokePoints - 1);
    stroke.push_back({(x + 10) / 20 * kBenchCanvas, (10 - f(x)) / 20 * kBenchCanvas});
  }
  return {stroke};
}

void read_strokes_loop(benchmark::State& state, const std::vector<std::vector<DrawingPoint>>& strokes) {
  for (auto _ : state) {
    std::vector<StrokeReading> readings = read_drawing_strokes(kBenchGrid, kBenchCanvas, kBenchCanvas, strokes);
    benchmark::DoNotOptimize(readings);
  }
}

void BM_ReadDrawingStrokesParabola(benchmark::State& state) {
  read_strokes_loop(state, stroke_of(-3, 3, [](double x) { return x * x - 5; }));
}
BENCHMARK(BM_ReadDrawingStrokesParabola)->Unit(benchmark::kMicrosecond);

void BM_ReadDrawingStrokesLine(benchmark::State& state) {
  read_strokes_loop(state, stroke_of(-8, 8, [](double x) { return x / 2; }));
}
BENCHMARK(BM_ReadDrawingStrokesLine)->Unit(benchmark::kMicrosecond);

// The book work on a textbook equation, engine only: the names of the moves
// of a ten-line working, the next line of a line with a bracket, a like
// exercise whose first seed fits, and one whose 4,000 draws all fail (the
// working stops before the numbers are collected, so it never ends in
// x = c and every draw replays the recipe in vain).

const std::vector<std::string> kTenLineWorking{"3(x+2)-4=x+10", "3x+6-4=x+10", "3x+2=x+10", "3x-x+2=10",
                                               "2x+2=10",       "2x=10-2",     "2x=8",      "x=8/2",
                                               "x=4",           "4=x"};

void BM_AnnotateTenLines(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(annotate_working(kTenLineWorking));
}
BENCHMARK(BM_AnnotateTenLines)->Unit(benchmark::kMillisecond);

void BM_NextWorkingLine(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(next_working_line("2(x+1)=x+5"));
}
BENCHMARK(BM_NextWorkingLine)->Unit(benchmark::kMillisecond);

void BM_LikeFirstSeedFits(benchmark::State& state) {
  const std::vector<std::string> working{"2x+3=11", "2x=11-3", "2x=8", "x=4"};
  for (auto _ : state) {
    auto like = make_like_working(working, 1);
    if (!like) {
      state.SkipWithError("no like working for seed 1");
      return;
    }
    benchmark::DoNotOptimize(like);
  }
}
BENCHMARK(BM_LikeFirstSeedFits)->Unit(benchmark::kMillisecond);

void BM_LikeEveryDrawFails(benchmark::State& state) {
  const std::vector<std::string> working{"2(x+3)=14", "2x+6=14", "2x=14-6"};
  for (auto _ : state) {
    auto like = make_like_working(working, 1);
    if (like || like.error() != RefusalReason::NoneFound) {
      state.SkipWithError("a like working was found");
      return;
    }
    benchmark::DoNotOptimize(like);
  }
}
BENCHMARK(BM_LikeEveryDrawFails)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace kelvra::core

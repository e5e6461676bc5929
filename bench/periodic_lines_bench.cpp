// The checks of trigonometric working a student waits on when a line is
// recorded. Solving a put-in line is one reading of each side, one weighing
// and a few exact operations; x² + x = 1 takes the irrational branch, the
// longest path of the solver. An interval of angles in LaTeX with its unknown
// takes every rewrite of the interval reader before its two ends are read.

#include <benchmark/benchmark.h>

#include <string>
#include <variant>

#include "core/algebra/angle_intervals.h"
#include "core/put_in/put_in_solver.h"

namespace kelvra::core {
namespace {

void BM_solve_put_in_equation_irrational(benchmark::State& state) {
  const PutInKey key = put_in_letter_key("x");
  for (auto _ : state) {
    PutInSolveOutcome outcome = solve_put_in_equation("x^2 + x", "1", key);
    if (!std::holds_alternative<put_in_solve::Values>(outcome)) {
      state.SkipWithError("x^2 + x = 1 gave no values");
      return;
    }
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_solve_put_in_equation_irrational);

void BM_read_angle_interval_text_latex(benchmark::State& state) {
  for (auto _ : state) {
    auto interval = read_angle_interval_text("x \\in \\left[-\\frac{\\pi}{2}; 2\\pi\\right[");
    if (!interval) {
      state.SkipWithError("the interval was not read");
      return;
    }
    benchmark::DoNotOptimize(interval);
  }
}
BENCHMARK(BM_read_angle_interval_text_latex);

}  // namespace
}  // namespace kelvra::core

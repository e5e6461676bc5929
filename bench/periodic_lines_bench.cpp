// The checks of trigonometric working a student waits on when a line is
// recorded. Solving a put-in line is one reading of each side, one weighing
// and a few exact operations; x² + x = 1 takes the irrational branch, the
// longest path of the solver. An interval of angles in LaTeX with its unknown
// takes every rewrite of the interval reader before its two ends are read.

#include <benchmark/benchmark.h>

#include "core/parser/item_reader.h"

#include "core/slips/periodic_line_check.h"

#include "core/comparison/periodic_comparison.h"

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

ScalarItem bench_periodic_item(std::string_view text) {
  auto reading = read_scalar_item(text, "s");
  return reading ? reading->item : ScalarItem{};
}

void BM_check_periodic_line_double_angle(benchmark::State& state) {
  const ScalarItem line = bench_periodic_item("sen(2x) = 1/2");
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto candidates = check_periodic_line(line, "s:x", budget);
    if (candidates.empty()) {
      state.SkipWithError("no candidate was made");
      return;
    }
    benchmark::DoNotOptimize(candidates);
  }
}
BENCHMARK(BM_check_periodic_line_double_angle);

void BM_compare_periodic_lines_degrees(benchmark::State& state) {
  const ScalarItem equation = bench_periodic_item("sen x = 1/2");
  const ScalarItem solution = bench_periodic_item("x = 30 + 360k ∨ x = 150 + 360k");
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    PeriodicComparison outcome = compare_periodic_lines(equation, solution, budget);
    if (!std::holds_alternative<periodic_comparison::Same>(outcome)) {
      state.SkipWithError("the two lines were not found the same");
      return;
    }
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_compare_periodic_lines_degrees);

// Periods 1/360 and 2 over their common period: 720 values of one line.
void BM_compare_periodic_lines_720_values(benchmark::State& state) {
  const ScalarItem dense = bench_periodic_item("x = k\\pi/360");
  const ScalarItem sparse = bench_periodic_item("x = 2k\\pi");
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    PeriodicComparison outcome = compare_periodic_lines(dense, sparse, budget);
    if (std::holds_alternative<periodic_comparison::Limit>(outcome)) {
      state.SkipWithError("the comparison reached its limit");
      return;
    }
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_compare_periodic_lines_720_values);

}  // namespace
}  // namespace kelvra::core

// The checks of trigonometric working a student waits on when a line is
// recorded. Solving a put-in line is one reading of each side, one weighing
// and a few exact operations; x² + x = 1 takes the irrational branch, the
// longest path of the solver.

#include <benchmark/benchmark.h>

#include <string>
#include <variant>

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

}  // namespace
}  // namespace kelvra::core

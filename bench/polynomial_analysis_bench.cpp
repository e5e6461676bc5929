// The analysis a student waits on when a polynomial line is accepted: reading
// the line, its forms, roots, vertex and the identity checks that read the
// written forms back. And the exact solver on an equation whose sides are
// degree-6 polynomials with rational coefficients that differ by a quadratic:
// both sides are weighed, the difference analysed, each side analysed alone
// (refused above degree two) and every irrational root checked by long
// division of the degree-6 sides. Then the short equations of a marked
// working, whose solving is mostly the analyses' own bookkeeping.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/algebra/scalar_solve.h"
#include "core/parser/item_reader.h"
#include "core/polynomial_lines/polynomial_analysis.h"

namespace kelvra::core {
namespace {

void run_analysis(benchmark::State& state, std::string_view line, const BoundedRational& c, Domain domain) {
  std::size_t roots = 0;
  for (auto _ : state) {
    MathOutcome<MathResult> result = polynomial_analyze_text(line, c, domain);
    if (!result) {
      state.SkipWithError(result.error().message.c_str());
      return;
    }
    roots = result->roots.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["roots"] = static_cast<double>(roots);
}

// Two irrational roots: the factored form is checked by arithmetic.
void BM_analyze_rational_quadratic(benchmark::State& state) {
  run_analysis(state, "p(x) = 3/4x^2 - 5/6x + 2/3c", rational_from_parts("-7", "5").value(), Domain::Real);
}
BENCHMARK(BM_analyze_rational_quadratic);

// A double root: the factored form is read back as a line.
void BM_analyze_rational_double_root(benchmark::State& state) {
  run_analysis(state, "p(x) = 4/9x^2 - 4/15x + 1/25", rational_from_parts("0", "1").value(), Domain::Real);
}
BENCHMARK(BM_analyze_rational_double_root);

void run_solve(benchmark::State& state, std::string_view text) {
  MathOutcome<ScalarReading> reading = read_scalar_item(text, "s");
  if (!reading) {
    state.SkipWithError(reading.error().message.c_str());
    return;
  }
  std::uint64_t work = 0;
  for (auto _ : state) {
    std::uint64_t counter = 0;
    MathOutcome<ScalarSolution> solution =
        scalar_solve_equation(reading->item, "s:x", {}, Domain::Real, std::nullopt, counter);
    if (!solution) {
      state.SkipWithError(solution.error().message.c_str());
      return;
    }
    work = counter;
    benchmark::DoNotOptimize(solution);
  }
  state.counters["work"] = static_cast<double>(work);
}

// The sides differ by ½x² − x − 1 (discriminant 3): two quadratic roots,
// each checked by the remainders of both sides.
void BM_solve_degree_6_sides(benchmark::State& state) {
  run_solve(state,
            "\\frac{1}{2}x^6 - \\frac{2}{3}x^5 + \\frac{3}{4}x^4 - \\frac{4}{5}x^3 + \\frac{5}{6}x^2 - \\frac{6}{7}x + "
            "\\frac{7}{8} = \\frac{1}{2}x^6 - \\frac{2}{3}x^5 + \\frac{3}{4}x^4 - \\frac{4}{5}x^3 + \\frac{1}{3}x^2 + "
            "\\frac{1}{7}x + \\frac{15}{8}");
}
BENCHMARK(BM_solve_degree_6_sides);

// The sides differ by ½x² − x − 4 (discriminant 9): two rational roots, each
// checked by evaluating both degree-6 sides.
void BM_solve_degree_6_sides_rational_roots(benchmark::State& state) {
  run_solve(state,
            "\\frac{1}{2}x^6 - \\frac{2}{3}x^5 + \\frac{3}{4}x^4 - \\frac{4}{5}x^3 + \\frac{5}{6}x^2 - \\frac{6}{7}x + "
            "\\frac{7}{8} = \\frac{1}{2}x^6 - \\frac{2}{3}x^5 + \\frac{3}{4}x^4 - \\frac{4}{5}x^3 + \\frac{1}{3}x^2 + "
            "\\frac{1}{7}x + \\frac{39}{8}");
}
BENCHMARK(BM_solve_degree_6_sides_rational_roots);

// The lines a marker checks most: a linear equation, one side a number, and
// a quadratic with two rational roots; every root is checked against both
// sides and each side is analysed alone.
void BM_solve_linear(benchmark::State& state) { run_solve(state, "2x + 1 = 2001"); }
BENCHMARK(BM_solve_linear);

void BM_solve_linear_both_sides_changed(benchmark::State& state) { run_solve(state, "2x + 1 - 1 = 2001 - 1"); }
BENCHMARK(BM_solve_linear_both_sides_changed);

void BM_solve_quadratic_rational_roots(benchmark::State& state) { run_solve(state, "x^2 - 5x + 6 = 0"); }
BENCHMARK(BM_solve_quadratic_rational_roots);

}  // namespace
}  // namespace kelvra::core

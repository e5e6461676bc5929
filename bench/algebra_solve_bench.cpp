// The exact solving operations of the algebra engine, one function per case.
//
// Real roots: the rational root search with both end coefficients at
// 963,761,198,400 (6,720 divisors each, so 45 million pairs before the
// coprime ones are picked), where none of the 400 smallest candidates is a
// root; and the count and smallest-root approximation of degree-12
// polynomials with twelve real roots.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

#include "core/algebra/real_roots.h"

namespace kelvra::core {
namespace {

CoefficientList coefficients_of(std::initializer_list<const char*> texts) {
  CoefficientList coefficients;
  for (const char* text : texts) coefficients.push_back(rational_from_parts(text, "1").value());
  return coefficients;
}

// N·x³ + x + N with N = 963,761,198,400.
void BM_find_rational_root_many_divisors(benchmark::State& state) {
  const CoefficientList polynomial = coefficients_of({"963761198400", "1", "0", "963761198400"});
  std::uint64_t work = 0;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    MathOutcome<std::optional<BoundedRational>> root = find_rational_root(polynomial, budget);
    if (!root) {
      state.SkipWithError(root.error().message.c_str());
      return;
    }
    work = budget.steps;
    benchmark::DoNotOptimize(root);
  }
  state.counters["work"] = static_cast<double>(work);
}
BENCHMARK(BM_find_rational_root_many_divisors)->Unit(benchmark::kMillisecond);

void run_smallest_root(benchmark::State& state, const CoefficientList& polynomial) {
  std::size_t roots = 0;
  std::uint64_t work = 0;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    MathOutcome<std::size_t> count = count_distinct_real_roots(polynomial, budget);
    if (!count) {
      state.SkipWithError(count.error().message.c_str());
      return;
    }
    MathOutcome<std::optional<BoundedRational>> root = approximate_smallest_real_root(polynomial, budget);
    if (!root || !*root) {
      state.SkipWithError(root ? "no real root" : root.error().message.c_str());
      return;
    }
    roots = *count;
    work = budget.steps;
    benchmark::DoNotOptimize(root);
  }
  state.counters["roots"] = static_cast<double>(roots);
  state.counters["work"] = static_cast<double>(work);
}

// T₁₂, the Chebyshev polynomial: twelve irrational roots in (−1, 1), a
// thirteen-member chain of small integers.
void BM_smallest_real_root_chebyshev_12(benchmark::State& state) {
  run_smallest_root(state, coefficients_of({"1", "0", "-72", "0", "840", "0", "-3584", "0", "6912", "0", "-6144",
                                            "0", "2048"}));
}
BENCHMARK(BM_smallest_real_root_chebyshev_12)->Unit(benchmark::kMillisecond);

// x(x − 1)…(x − 11) + 1: Cauchy's bound near 4·10⁷, so the isolation halves
// some thirty times, and a chain of up to 95-bit rationals.
void BM_smallest_real_root_shifted_product_12(benchmark::State& state) {
  run_smallest_root(state, coefficients_of({"1", "-39916800", "120543840", "-150917976", "105258076", "-45995730",
                                            "13339535", "-2637558", "357423", "-32670", "1925", "-66", "1"}));
}
BENCHMARK(BM_smallest_real_root_shifted_product_12)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::core

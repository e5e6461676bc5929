// Floating-point evaluation of a function expression the size a student
// types for a plot: a degree-6 polynomial in Horner form with fractional
// coefficients plus sin x, 28 nodes, sampled at 1,024 points as one plot
// does, with one visit counter for the whole plot (28 K of the 1 M visits).

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/functions/numeric_eval.h"

namespace kelvra::core {
namespace {

// Samples of one plot across its view.
constexpr std::size_t kSamples = 1024;

FunctionExpr coefficient(std::int64_t numerator, std::int64_t denominator) {
  return function_expr::Rational{
      rational_from_parts(std::to_string(numerator), std::to_string(denominator)).value()};
}

// ((((((a6 x + a5) x + a4) x + a3) x + a2) x + a1) x + a0) + sin x
FunctionExpr horner_plus_sine() {
  const FunctionExpr x = function_expr::Symbol{"s:x"};
  const std::int64_t numerators[] = {3, -7, 11, -2, 5, 13, -1};
  FunctionExpr result = coefficient(numerators[0], 4);
  for (std::size_t i = 1; i < std::size(numerators); ++i) {
    result = function_expr::Add{function_expr::Multiply{std::move(result), x},
                                coefficient(numerators[i], static_cast<std::int64_t>(i) + 2)};
  }
  return function_expr::Add{std::move(result), function_expr::ElementaryCall{"sin", x}};
}

void BM_evaluate_polynomial_plot(benchmark::State& state) {
  const FunctionExpr expression = horner_plus_sine();
  std::vector<double> xs(kSamples);
  for (std::size_t i = 0; i < kSamples; ++i) xs[i] = -3.0 + 6.0 * static_cast<double>(i) / kSamples;
  NumericBindings bindings{{"s:x", 0.0}};
  double& x = bindings.find("s:x")->second;
  std::uint64_t visits = 0;
  for (auto _ : state) {
    visits = 0;
    double sum = 0;
    for (double sample : xs) {
      x = sample;
      const MathOutcome<double> value = functions_evaluate_numeric(expression, bindings, visits);
      if (!value) {
        state.SkipWithError(value.error().message.c_str());
        return;
      }
      sum += *value;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kSamples));
  state.counters["visits"] = static_cast<double>(visits);
}
BENCHMARK(BM_evaluate_polynomial_plot);

}  // namespace
}  // namespace kelvra::core

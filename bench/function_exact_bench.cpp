// The exact core of the functions engine on the inputs a student gives it:
// reading a typed LaTeX function of about a hundred tokens together with a
// domain of three intervals and exclusions; evaluating a body with pi, a
// square root and a logarithm exactly at an exact input; deciding whether an
// exact value lies in a domain with a periodic exclusion; and the costliest
// comparison the enclosure limits let through, whose bounds come close to
// 4,096 bits.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "core/budget.h"
#include "core/functions/exact_compare.h"
#include "core/functions/exact_eval.h"
#include "core/functions/function_reader.h"
#include "core/functions/real_domain.h"

namespace kelvra::core {
namespace {

// About a hundred tokens once the LaTeX commands are rewritten.
constexpr std::string_view kLatexFunction =
    "\\frac{\\sqrt{x-1}}{x} + 3\\sin\\left(2x+\\frac{\\pi}{6}\\right) - \\log_2(x^2+1)\\cdot e^{x}"
    " + \\frac{x^3-2x^2+x-7}{x^2+4} - \\cos(\\pi x)\\tan\\left(\\frac{x}{3}\\right) + \\ln(x+5)\\cdot\\sqrt{2x+9}";
constexpr std::string_view kThreeIntervals = "[0,1)\u222a(2,5]\u222a(6,inf)\\{3; 7/2; period(pi/2,pi)}";

FunctionExpr read_or_die(std::string_view text) {
  auto read = functions_read_expression(text);
  if (!read) std::abort();
  return *read;
}

RealDomain read_domain_or_die(std::string_view text) {
  ComputationBudget budget = start_computation_budget();
  auto read = functions_read_domain(text, budget);
  if (!read) std::abort();
  return *read;
}

void BM_read_function_and_domain(benchmark::State& state) {
  for (auto _ : state) {
    auto function = functions_read_expression(kLatexFunction);
    ComputationBudget budget = start_computation_budget();
    auto domain = functions_read_domain(kThreeIntervals, budget);
    if (!function || !domain) {
      state.SkipWithError("reading failed");
      return;
    }
    benchmark::DoNotOptimize(function);
    benchmark::DoNotOptimize(domain);
  }
}
BENCHMARK(BM_read_function_and_domain)->Unit(benchmark::kMicrosecond);

void BM_exact_evaluation(benchmark::State& state) {
  const FunctionExpr body = read_or_die("\\pi \\cdot \\sqrt{x} + \\log(x)");
  const FunctionBindings bindings{{"x", read_or_die("8")}};
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto value = functions_evaluate_exact(body, bindings, budget);
    if (!value) {
      state.SkipWithError(value.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(value);
  }
}
BENCHMARK(BM_exact_evaluation)->Unit(benchmark::kMicrosecond);

// 5π/4 has a rational index against π/2 + kπ; 1 does not, and takes the
// estimate and the integer candidates.
void BM_domain_contains_exact(benchmark::State& state, std::string_view value_text) {
  const RealDomain domain = read_domain_or_die("R except period(pi/2,pi)");
  ComputationBudget evaluation = start_computation_budget();
  auto value = functions_evaluate_exact(read_or_die(value_text), {}, evaluation);
  if (!value) std::abort();
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto inside = domain_contains_value_exact(domain, *value, budget);
    if (!inside) {
      state.SkipWithError(inside.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(inside);
  }
}
BENCHMARK_CAPTURE(BM_domain_contains_exact, rational_index, "5pi/4")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_domain_contains_exact, irrational_index, "1")->Unit(benchmark::kMicrosecond);

// π^12·e^12 against a rational near it: no sign or structural rule settles
// it, so both sides are enclosed, with bounds of about 4,000 bits.
void BM_enclosure_one_product(benchmark::State& state) {
  const FunctionExpr constants = read_or_die("pi^12 e^12");
  const FunctionExpr near = read_or_die("150609000000");
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto order = functions_compare_exact(constants, near, budget);
    if (!order || *order == ExactComparison::undecided) {
      state.SkipWithError("the comparison was not decided");
      return;
    }
    benchmark::DoNotOptimize(order);
  }
}
BENCHMARK(BM_enclosure_one_product)->Unit(benchmark::kMicrosecond);

// The costliest comparison a read expression allows: 21 such products
// summed fill its 128 nodes, each product near the 4,096-bit limit, and
// the sum is enclosed term by term.
void BM_costliest_enclosure(benchmark::State& state) {
  std::string text = "pi^12 e^12";
  for (int term = 1; term < 21; ++term) text += " + pi^12 e^12";
  const FunctionExpr sum = read_or_die(text);
  const FunctionExpr one = read_or_die("1");
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto order = functions_compare_exact(sum, one, budget);
    if (!order || *order == ExactComparison::undecided) {
      state.SkipWithError("the comparison was not decided");
      return;
    }
    benchmark::DoNotOptimize(order);
  }
}
BENCHMARK(BM_costliest_enclosure)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvra::core

// Analysis and sampling of declared functions, one function per case.
//
// Sampling of views: sin x, 1/x and √x over [-1, 1] drawn in one view
// (curve count 4, so each curve gets a quarter of the caps). Sine is one
// chord per cell; 1/x halves the two cells next to its pole; √x halves every
// cell left of 0 to the full depth and stops at its evaluation cap.
//
// A body at the node limit of a declared body (a balanced sum of 256 terms
// x + 1, 1,023 nodes) over [-1, 1] with one curve: each cell costs a sample
// and an enclosure of the whole tree, so the run stops at its node-visit cap
// of 1,048,576 before the last cell.
//
// Numerical search: sin x = 1/2 across [-100, 100], 63 solutions, each a
// sign change screened by one enclosure and bisected, on top of the
// 1,025-point scan (about 3,000 residual evaluations).

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/functions/affine_forms.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_inverse.h"
#include "core/functions/function_properties.h"
#include "core/functions/level_roots.h"
#include "core/functions/numeric_search.h"
#include "core/functions/view_sampling.h"

namespace kelvra::core {
namespace {

FunctionSpec analysis_bench_spec(FunctionExpr body, RealDomain domain) {
  FunctionSpec spec;
  spec.kind = "function";
  spec.name = "f";
  spec.argument = "s:x";
  spec.body = std::move(body);
  spec.domain = std::move(domain);
  spec.codomain = RealDomain{{Interval{}}, {}, {}};
  return spec;
}

FunctionExpr analysis_bench_integer(std::int64_t value) {
  return function_expr::Rational{rational_from_integer(value)};
}

// ℝ, ℝ \ {0} and [0, ∞).
RealDomain analysis_bench_reals() { return RealDomain{{Interval{}}, {}, {}}; }
RealDomain analysis_bench_reals_without_zero() { return RealDomain{{Interval{}}, {analysis_bench_integer(0)}, {}}; }
RealDomain analysis_bench_from_zero() {
  Interval from_zero;
  from_zero.lower = Box<FunctionExpr>(analysis_bench_integer(0));
  from_zero.lower_closed = true;
  return RealDomain{{from_zero}, {}, {}};
}

FunctionExpr analysis_bench_sum(int levels) {
  if (levels == 0) return function_expr::Add{function_expr::Symbol{"s:x"}, analysis_bench_integer(1)};
  return function_expr::Add{analysis_bench_sum(levels - 1), analysis_bench_sum(levels - 1)};
}

const PlotView kAnalysisBenchView{-1, 1, -10, 10};

void BM_sample_view_three_curves(benchmark::State& state) {
  const FunctionExpr x = function_expr::Symbol{"s:x"};
  const std::vector<FunctionSpec> specs = {
      analysis_bench_spec(function_expr::ElementaryCall{"sin", x}, analysis_bench_reals()),
      analysis_bench_spec(function_expr::Divide{analysis_bench_integer(1), x}, analysis_bench_reals_without_zero()),
      analysis_bench_spec(function_expr::ElementaryCall{"sqrt", x}, analysis_bench_from_zero()),
  };
  std::uint64_t evaluations = 0;
  std::uint64_t visits = 0;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    evaluations = 0;
    visits = 0;
    for (const FunctionSpec& spec : specs) {
      auto plot = functions_sample_view(spec, {}, kAnalysisBenchView, budget, 4);
      if (!plot) {
        state.SkipWithError(plot.error().message.c_str());
        return;
      }
      evaluations += plot->evaluations;
      visits += plot->node_visits;
      benchmark::DoNotOptimize(plot);
    }
  }
  state.counters["evaluations"] = static_cast<double>(evaluations);
  state.counters["visits"] = static_cast<double>(visits);
}
BENCHMARK(BM_sample_view_three_curves)->Unit(benchmark::kMillisecond);

void BM_sample_view_visit_cap(benchmark::State& state) {
  const FunctionSpec spec = analysis_bench_spec(analysis_bench_sum(8), analysis_bench_reals());
  std::uint64_t visits = 0;
  bool partial = false;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto plot = functions_sample_view_default(spec, {}, kAnalysisBenchView, budget);
    if (!plot) {
      state.SkipWithError(plot.error().message.c_str());
      return;
    }
    visits = plot->node_visits;
    partial = plot->partial;
    benchmark::DoNotOptimize(plot);
  }
  if (!partial) state.SkipWithError("the body did not reach the visit cap");
  state.counters["visits"] = static_cast<double>(visits);
}
BENCHMARK(BM_sample_view_visit_cap)->Unit(benchmark::kMillisecond);

void BM_search_sine_half(benchmark::State& state) {
  const FunctionSpec spec =
      analysis_bench_spec(function_expr::ElementaryCall{"sin", function_expr::Symbol{"s:x"}}, analysis_bench_reals());
  const FunctionExpr half = function_expr::Rational{rational_from_parts("1", "2").value()};
  const RealDomain window =
      domain_single_interval(analysis_bench_integer(-100), analysis_bench_integer(100), true, true);
  std::uint64_t evaluations = 0;
  std::size_t candidates = 0;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto result = functions_search_candidates(spec, {}, half, window, budget);
    if (!result) {
      state.SkipWithError(result.error().message.c_str());
      return;
    }
    evaluations = (**result).at("evaluations").get<std::uint64_t>();
    candidates = (**result).at("candidates").size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["evaluations"] = static_cast<double>(evaluations);
  state.counters["candidates"] = static_cast<double>(candidates);
}
BENCHMARK(BM_search_sine_half)->Unit(benchmark::kMillisecond);

// Exact level roots: sin x = 1/2 on [0, 40π], two base solutions π/6 and
// 5π/6 enumerated over about 24 periods each, 40 roots, every candidate
// placed in the window and the declared domain and checked by exact
// substitution before the list is sorted.
void BM_exact_roots_sine_half(benchmark::State& state) {
  const FunctionSpec spec =
      analysis_bench_spec(function_expr::ElementaryCall{"sin", function_expr::Symbol{"s:x"}}, analysis_bench_reals());
  const FunctionExpr half = function_expr::Rational{rational_from_parts("1", "2").value()};
  const RealDomain window = domain_single_interval(
      analysis_bench_integer(0), function_expr::Multiply{analysis_bench_integer(40), function_expr::Pi{}}, true, true);
  std::size_t roots = 0;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto result = functions_exact_roots(spec, {}, half, window, budget);
    if (!result) {
      state.SkipWithError(result.error().message.c_str());
      return;
    }
    roots = result->at("values").size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["roots"] = static_cast<double>(roots);
}
BENCHMARK(BM_exact_roots_sine_half)->Unit(benchmark::kMillisecond);

// Inverse of a declared function: the properties analysis of sin x on
// (π/2, 3π/2) followed by its inverse there (π + (−asin y) on (−1, 1)), the
// inverse running the analysis once more and searching the monotone arc.

FunctionSpec inverse_bench_sine_spec() {
  ComputationBudget budget = start_computation_budget();
  const auto pi_times = [&](std::int64_t numerator, std::int64_t denominator) {
    return functions_evaluate_exact_closed(
               functions_make_multiply(functions_make_small_rational(numerator, denominator), function_expr::Pi{}),
               budget)
        .value();
  };
  FunctionSpec spec;
  spec.kind = "functionSpec";
  spec.name = "f";
  spec.argument = "x";
  spec.body = function_expr::ElementaryCall{"sin", function_expr::Symbol{"x"}};
  spec.domain = domain_single_interval(pi_times(1, 2), pi_times(3, 2), false, false);
  spec.codomain = analysis_bench_reals();
  return spec;
}

void BM_inverse_sine_arc(benchmark::State& state) {
  const FunctionSpec spec = inverse_bench_sine_spec();
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto properties = functions_analyze_properties(spec, {}, budget);
    if (!properties) {
      state.SkipWithError(properties.error().message.c_str());
      return;
    }
    auto inverse = functions_inverse(spec, {}, false, budget);
    if (!inverse) {
      state.SkipWithError(inverse.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(properties);
    benchmark::DoNotOptimize(inverse);
  }
}
BENCHMARK(BM_inverse_sine_arc)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::core

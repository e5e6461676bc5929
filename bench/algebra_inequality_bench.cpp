// The exact sign chart of an inequality at its limit: sixteen critical
// points, twelve of them roots of irrational quadratics, from a quotient of
// two quadratics and seven assumptions of the context. Every cut point and a
// sample in every piece is tested against all eight relations, most of them
// at irrational roots where the signs come from exact bisection.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/algebra/expr_rational_form.h"
#include "core/algebra/relation_sets.h"
#include "core/algebra/solve_inequality.h"
#include "core/parser/item_reader.h"

namespace kelvra::core {
namespace {

MathOutcome<RelationSet> relation_of(std::string_view text) {
  auto reading = read_scalar_item(text, "s");
  if (!reading) return std::unexpected(reading.error());
  const auto* relation = std::get_if<item::Relation>(&reading->item);
  if (relation == nullptr) return std::unexpected(MathError{"bench", "not a relation"});
  ComputationBudget budget = start_computation_budget();
  auto form = expr_to_rational_form(expr_difference(relation->left, relation->right), budget);
  if (!form) return std::unexpected(form.error());
  return RelationSet{std::move(*form), relation->op};
}

void BM_solve_inequality_by_signs(benchmark::State& state) {
  // ±√2 and (1 ± √5)/2 from the relation; ±√3, (−3 ± √5)/2, 2 ± √3 and ±√10
  // from the assumptions, with the rational points ±1/2, 3 and −3/2.
  const std::string_view relation_text = "(x^2 - 2)/(x^2 - x - 1) >= 0";
  const std::string_view assumption_texts[] = {"x^2 - 3 \\ne 0",   "x^2 + 3x + 1 \\ne 0", "x^2 - 4x + 1 \\ne 0",
                                               "x^2 - 10 < 0",     "4x^2 - 1 \\ne 0",     "x \\ne 3",
                                               "2x + 3 \\ne 0"};
  auto relation = relation_of(relation_text);
  if (!relation) {
    state.SkipWithError(relation.error().message.c_str());
    return;
  }
  std::vector<AssumptionForm> assumptions;
  for (std::string_view text : assumption_texts) {
    auto assumption = relation_of(text);
    if (!assumption) {
      state.SkipWithError(assumption.error().message.c_str());
      return;
    }
    assumptions.push_back(std::move(*assumption));
  }

  // The chart is as large as claimed.
  std::vector<RelationSet> entries{*relation};
  entries.insert(entries.end(), assumptions.begin(), assumptions.end());
  std::vector<RealRoot> points;
  ComputationBudget setup = start_computation_budget();
  if (auto collected = collect_relation_roots(entries, "s:x", points, setup); !collected || !*collected) {
    state.SkipWithError("the critical points were not collected");
    return;
  }
  std::size_t irrational = 0;
  for (const RealRoot& point : points) irrational += std::holds_alternative<real_root::QuadraticRoot>(point);
  if (points.size() != kCriticalPointLimit || irrational != 12) {
    state.SkipWithError("the chart does not have sixteen points, twelve irrational");
    return;
  }

  std::size_t intervals = 0;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto answer = solve_inequality_by_signs(relation->form, relation->op, "s:x", assumptions, budget);
    if (!answer) {
      state.SkipWithError(answer.error().message.c_str());
      return;
    }
    intervals = answer->at("intervals").size();
    benchmark::DoNotOptimize(answer);
  }
  state.counters["points"] = static_cast<double>(points.size());
  state.counters["intervals"] = static_cast<double>(intervals);
}
BENCHMARK(BM_solve_inequality_by_signs)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::core

// The per-node cost that logic walks pay for being stoppable: one visit charged
// on the node-visit budget. A walk charges every node it visits, so the figure
// is the cost of one visit over a million-visit walk, the clock read every 128
// visits included; starting the budget is part of the walk and included too.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/budget.h"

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

}  // namespace
}  // namespace kelvra::core

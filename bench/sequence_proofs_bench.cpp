// The claim check of the sequence workspace over the declared domain, as a
// student waits on it: the sum of the first m odd numbers proved to be m²,
// the sum of fifth powers (a degree-six closed form, the largest the proofs
// take), and a geometric sum; then the totality scan of 4,096 terms of a rule
// no general argument covers, so every term is evaluated.

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <string>

#include "bench/percentiles.h"
#include "core/budget.h"
#include "core/sequences/sequence_claims.h"
#include "core/sequences/testing/proof_exprs.h"
#include "core/sequences/totality.h"

namespace kelvra::core {
namespace {

using namespace test_support::seq;
using bench::percentile_95;

void time_claim(benchmark::State& state, const SequenceSpecification& spec, std::string_view candidate) {
  const SequenceArguments request = read_sequence_arguments(
      {{"claim", "prefixSum"}, {"candidate", candidate}, {"scope", "declaredDomain"}});
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto answer = sequences_check_formula(spec, {}, request, budget);
    if (!answer || (*answer)["outcome"] != "established") {
      state.SkipWithError(answer ? answer->dump().c_str() : answer.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(answer);
  }
}

void BM_odd_numbers_sum_to_a_square(benchmark::State& state) {
  time_claim(state, explicit_spec(2 * idx() - 1, 1), "m^2");
}
void BM_fifth_powers_sum(benchmark::State& state) {
  time_claim(state, explicit_spec(pow(idx(), 5), 1), "m^2*(m+1)^2*(2*m^2+2*m-1)/12");
}
void BM_geometric_sum(benchmark::State& state) { time_claim(state, explicit_spec(3 * pow(2, idx())), "3*(2^m-1)"); }

void BM_totality_scan_of_4096_terms(benchmark::State& state) {
  const SequenceSpecification spec = explicit_spec(E(1) / (idx() - 5000), 0, 4095);
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto answer = sequences_check_totality(spec, {}, budget);
    if (answer.outcome != "established") {
      state.SkipWithError(answer.detail.c_str());
      return;
    }
    benchmark::DoNotOptimize(answer);
  }
}

// Ten repetitions, reported as their mean, median and 95th percentile.
void sequence_proof_repetitions(benchmark::internal::Benchmark* benchmark) {
  benchmark->Repetitions(10)->ComputeStatistics("p95", percentile_95)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_odd_numbers_sum_to_a_square)->Apply(sequence_proof_repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_fifth_powers_sum)->Apply(sequence_proof_repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_geometric_sum)->Apply(sequence_proof_repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_totality_scan_of_4096_terms)->Apply(sequence_proof_repetitions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra::core

#pragma once

// The statistics the benchmarks report beside Google Benchmark's own.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kelvra::bench {

// The 95th percentile of the repetitions' times.
inline double percentile_95(const std::vector<double>& values) {
  std::vector<double> sorted = values;
  std::sort(sorted.begin(), sorted.end());
  return sorted[static_cast<std::size_t>(0.95 * static_cast<double>(sorted.size() - 1))];
}

}  // namespace kelvra::bench

// Each call timed alone (manual time, one iteration per repetition), so the
// p95 is over the 40 calls.
#define KELVRA_BENCHMARK_EACH_CALL_ALONE(name)                    \
  BENCHMARK(name)                                                \
      ->Unit(benchmark::kMillisecond)                            \
      ->UseManualTime()                                          \
      ->Iterations(1)                                            \
      ->Repetitions(40)                                          \
      ->ComputeStatistics("p95", kelvra::bench::percentile_95)   \
      ->ReportAggregatesOnly(true)

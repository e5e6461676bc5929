#pragma once

// The statistics the benchmarks report beside Google Benchmark's own.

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

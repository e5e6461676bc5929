// The sequences engine on the paths a student waits on: a window of 256 rows
// with differences and running sums far from the first index of a
// second-order recurrence (every predecessor walked once, 4,056 terms in
// all), and reading a typed definition of the full 8 KiB.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "bench/percentiles.h"
#include "core/budget.h"
#include "core/sequences/definition_reader.h"
#include "core/sequences/sequence_operations.h"

namespace kelvra::core {
namespace {

using bench::percentile_95;

// a_0 = 1, a_1 = 2, a_n = a_{n-1} − a_{n-2}, read as the student types it.
SequenceSpecification alternating_recurrence() {
  auto read = sequences_read_definition("a_0 = 1; a_1 = 2; a_n = a_{n-1} - a_{n-2}", "a", "n", 0, std::nullopt,
                                        "recurrence");
  return std::move(read->specification);
}

void BM_sequence_terms_256_rows_from_3800(benchmark::State& state) {
  const SequenceSpecification spec = alternating_recurrence();
  const ParameterValues parameters;
  const SequenceArguments arguments = read_sequence_arguments({{"fromIndex", 3'800}, {"count", 256}});
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto answer = sequences_evaluate_operation(spec, parameters, "sequence_terms", arguments, budget);
    if (!answer || (*answer)["rows"][255]["prefixSum"]["status"] != "exact") {
      state.SkipWithError("the window did not compute");
      return;
    }
    benchmark::DoNotOptimize(answer);
  }
}

// 256 supplied fractions, padded with spaces to exactly 8,192 bytes.
std::string eight_kib_of_terms() {
  std::string text = "[";
  for (int i = 0; i < 256; ++i) {
    if (i != 0) text += ", ";
    text += std::to_string(1'000'000'007LL * (i + 1)) + "/" + std::to_string(998'244'353LL + i);
  }
  text += "]";
  text.resize(8'192, ' ');
  return text;
}

void BM_read_definition_of_8_kib(benchmark::State& state) {
  const std::string text = eight_kib_of_terms();
  for (auto _ : state) {
    auto read = sequences_read_definition(text, "a", "n", 0, std::nullopt, "terms");
    if (!read) {
      state.SkipWithError(read.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(read);
  }
}

#define KELVRA_SEQUENCES_BENCHMARK(name) \
  BENCHMARK(name)->Unit(benchmark::kMicrosecond)->Repetitions(20)->ComputeStatistics("p95", percentile_95)

KELVRA_SEQUENCES_BENCHMARK(BM_sequence_terms_256_rows_from_3800);
KELVRA_SEQUENCES_BENCHMARK(BM_read_definition_of_8_kib);

}  // namespace
}  // namespace kelvra::core


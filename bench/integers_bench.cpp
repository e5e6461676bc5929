// The integers engine on the inputs a student waits on longest, each run
// through the dispatcher under a fresh budget as a request runs it: the
// trial searches that end at the shared 100,000 candidates, Euclid's
// longest 256-bit trace (consecutive Fibonacci numbers) and random 256-bit
// pairs, a window of a smooth number's 2,197 divisors, and one 256-bit
// division.
//
// Goals (Release): the searches <= 5 ms, the Fibonacci trace <= 1.5 ms,
// random pairs <= 0.6 ms, the divisor window <= 0.5 ms, the division <= 5 us.

#include <benchmark/benchmark.h>
#include <gmpxx.h>

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/percentiles.h"
#include "core/budget.h"
#include "core/integers/integer_dispatcher.h"
#include "core/integers/integer_records.h"
#include "core/integers/integer_text.h"

namespace kelvra::core {
namespace {

using bench::percentile_95;
using nlohmann::json;

// Two primes beside 2^40: their product outlasts the trial budget.
const mpz_class kPrimeAbove240("1099511627791");
const mpz_class kPrimeBelow240("1099511627689");
// The largest prime below 4·10^10: its 100,000th trial proves it.
const mpz_class kLargestPrimeBelow4e10("39999999979");

IntegerInputs inputs_of(const std::vector<std::pair<std::string, mpz_class>>& values) {
  IntegerInputs inputs;
  for (const auto& [id, value] : values) inputs.emplace(id, wire_write_integer_value_record(value));
  return inputs;
}

// Runs the operation once per iteration under a fresh budget; `rows` counts
// the listed rows of the last answer, so a figure shows what it paid for.
void time_operation(benchmark::State& state, const IntegerInputs& inputs, std::string_view name,
                    const json& arguments, std::string_view rows_key = "") {
  std::size_t rows = 0;
  const IntegerOperationArguments read = read_integer_operation_arguments(arguments);
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto answer = integers_dispatch_operation(inputs, name, read, budget);
    if (!answer) {
      state.SkipWithError(answer.error().message.c_str());
      return;
    }
    if (!rows_key.empty()) rows = (*answer)[std::string(rows_key)].size();
    benchmark::DoNotOptimize(answer);
  }
  if (!rows_key.empty()) state.counters["rows"] = static_cast<double>(rows);
}

void BM_factorise_semiprime_near_2_80(benchmark::State& state) {
  time_operation(state, inputs_of({{"n", kPrimeAbove240 * kPrimeBelow240}}), "integer_factorisation", {{"n", "n"}});
}

void BM_primality_semiprime_near_2_80(benchmark::State& state) {
  time_operation(state, inputs_of({{"n", kPrimeAbove240 * kPrimeBelow240}}), "integer_primality", {{"n", "n"}});
}

void BM_primality_largest_prime_below_4e10(benchmark::State& state) {
  time_operation(state, inputs_of({{"n", kLargestPrimeBelow4e10}}), "integer_primality", {{"n", "n"}});
}

// The largest consecutive Fibonacci numbers within 256 bits.
IntegerInputs fibonacci_pair() {
  mpz_class previous = 1, current = 1;
  const mpz_class limit = mpz_class(1) << 256;
  while (previous + current < limit) {
    mpz_class next = previous + current;
    previous = std::move(current);
    current = std::move(next);
  }
  return inputs_of({{"a", current}, {"b", previous}});
}

void BM_euclid_fibonacci_256_bits(benchmark::State& state) {
  time_operation(state, fibonacci_pair(), "integer_euclid", {{"a", "a"}, {"b", "b"}}, "rows");
}

// A pool of random 256-bit pairs, one pair per iteration in turn.
void time_random_pairs(benchmark::State& state, std::string_view name) {
  constexpr std::size_t kPairs = 64;
  gmp_randclass random(gmp_randinit_default);
  random.seed(256);
  std::vector<IntegerInputs> pool;
  for (std::size_t i = 0; i < kPairs; ++i) {
    pool.push_back(inputs_of({{"a", mpz_class(random.get_z_bits(256))}, {"b", mpz_class(random.get_z_bits(256))}}));
  }
  const IntegerOperationArguments arguments = read_integer_operation_arguments({{"a", "a"}, {"b", "b"}});
  std::size_t next = 0;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    auto answer = integers_dispatch_operation(pool[next], name, arguments, budget);
    if (!answer) {
      state.SkipWithError(answer.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(answer);
    next = (next + 1) % kPairs;
  }
}

void BM_euclid_random_256_bits(benchmark::State& state) { time_random_pairs(state, "integer_euclid"); }

void BM_division_random_256_bits(benchmark::State& state) { time_random_pairs(state, "integer_division"); }

void BM_divisors_of_30_pow_12_window_256(benchmark::State& state) {
  mpz_class n;
  mpz_ui_pow_ui(n.get_mpz_t(), 30, 12);
  time_operation(state, inputs_of({{"n", n}}), "integer_divisors", {{"n", "n"}, {"count", 256}}, "rows");
}

#define KELVRA_INTEGER_BENCHMARK(name, unit)                                                        \
  BENCHMARK(name)->Unit(unit)->Repetitions(10)->ComputeStatistics("p95", percentile_95)->ReportAggregatesOnly(true)

KELVRA_INTEGER_BENCHMARK(BM_factorise_semiprime_near_2_80, benchmark::kMillisecond);
KELVRA_INTEGER_BENCHMARK(BM_primality_semiprime_near_2_80, benchmark::kMillisecond);
KELVRA_INTEGER_BENCHMARK(BM_primality_largest_prime_below_4e10, benchmark::kMillisecond);
KELVRA_INTEGER_BENCHMARK(BM_euclid_fibonacci_256_bits, benchmark::kMillisecond);
KELVRA_INTEGER_BENCHMARK(BM_euclid_random_256_bits, benchmark::kMillisecond);
KELVRA_INTEGER_BENCHMARK(BM_divisors_of_30_pow_12_window_256, benchmark::kMillisecond);
KELVRA_INTEGER_BENCHMARK(BM_division_random_256_bits, benchmark::kMicrosecond);

}  // namespace
}  // namespace kelvra::core

// BoundedRational against raw GMP on the same operands. Each bounded figure
// is registered right after its GMP twin so the ratio reads off one run; the
// aim is to stay within 1.5x of GMP on small values, where the bound check
// and the result wrapper weigh the most.

#include <benchmark/benchmark.h>
#include <gmpxx.h>

#include <array>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "core/rational.h"

namespace kelvra::core {
namespace {

// A power of two, so the index wraps with a mask; large enough that the
// branch predictor cannot learn the operands, small enough to stay in cache.
constexpr std::size_t kPoolSize = 256;

enum class Operands { kSmallIntegers, kSmallFractions, kWide };
enum class Operation { kAdd, kMultiply, kCompare };

const char* operands_name(Operands operands) {
  switch (operands) {
    case Operands::kSmallIntegers:
      return "small_integers";
    case Operands::kSmallFractions:
      return "small_fractions";
    case Operands::kWide:
      return "wide_200_bit";
  }
  return "";
}

const char* operation_name(Operation operation) {
  switch (operation) {
    case Operation::kAdd:
      return "add";
    case Operation::kMultiply:
      return "multiply";
    case Operation::kCompare:
      return "compare";
  }
  return "";
}

struct OperandPool {
  std::array<mpq_class, kPoolSize> raw_left;
  std::array<mpq_class, kPoolSize> raw_right;
  std::array<BoundedRational, kPoolSize> left;
  std::array<BoundedRational, kPoolSize> right;
};

mpq_class draw(gmp_randclass& random, unsigned long numerator_bits,
               unsigned long denominator_bits) {
  mpz_class numerator = random.get_z_bits(numerator_bits);
  if (random.get_z_bits(1) == 1) {
    numerator = -numerator;
  }
  mpz_class denominator = 1;
  if (denominator_bits > 0) {
    denominator = random.get_z_bits(denominator_bits);
    denominator += 1;
  }
  mpq_class value(numerator, denominator);
  value.canonicalize();
  return value;
}

// Wide operands stay wide but keep every result inside the 256-bit bound, so
// the figures measure the arithmetic, not the refusal: a 200-bit numerator
// over a 24-bit denominator, added to its like (about 225 bits over 48) or
// multiplied by a 40-bit over 16-bit fraction (about 240 bits over 40).
OperandPool make_pool(Operands operands, Operation operation) {
  gmp_randclass random(gmp_randinit_default);
  random.seed(12345);
  OperandPool pool;
  for (std::size_t i = 0; i < kPoolSize; ++i) {
    switch (operands) {
      case Operands::kSmallIntegers:
        pool.raw_left[i] = draw(random, 10, 0);
        pool.raw_right[i] = draw(random, 10, 0);
        break;
      case Operands::kSmallFractions:
        pool.raw_left[i] = draw(random, 10, 10);
        pool.raw_right[i] = draw(random, 10, 10);
        break;
      case Operands::kWide:
        pool.raw_left[i] = draw(random, 200, 24);
        pool.raw_right[i] =
            operation == Operation::kMultiply ? draw(random, 40, 16) : draw(random, 200, 24);
        break;
    }
    MathOutcome<BoundedRational> left = rational_check_bound(pool.raw_left[i]);
    MathOutcome<BoundedRational> right = rational_check_bound(pool.raw_right[i]);
    if (!left || !right) {
      std::abort();
    }
    pool.left[i] = *left;
    pool.right[i] = *right;
  }
  return pool;
}

void run_gmp(benchmark::State& state, Operands operands, Operation operation) {
  const OperandPool pool = make_pool(operands, operation);
  std::size_t i = 0;
  for (auto _ : state) {
    const mpq_class& a = pool.raw_left[i];
    const mpq_class& b = pool.raw_right[i];
    switch (operation) {
      case Operation::kAdd: {
        mpq_class result = a + b;
        benchmark::DoNotOptimize(result);
        break;
      }
      case Operation::kMultiply: {
        mpq_class result = a * b;
        benchmark::DoNotOptimize(result);
        break;
      }
      case Operation::kCompare: {
        int order = cmp(a, b);
        benchmark::DoNotOptimize(order);
        break;
      }
    }
    i = (i + 1) & (kPoolSize - 1);
  }
}

void run_bounded(benchmark::State& state, Operands operands, Operation operation) {
  const OperandPool pool = make_pool(operands, operation);
  std::size_t i = 0;
  for (auto _ : state) {
    const BoundedRational& a = pool.left[i];
    const BoundedRational& b = pool.right[i];
    switch (operation) {
      case Operation::kAdd: {
        MathOutcome<BoundedRational> result = rational_add(a, b);
        benchmark::DoNotOptimize(result);
        break;
      }
      case Operation::kMultiply: {
        MathOutcome<BoundedRational> result = rational_multiply(a, b);
        benchmark::DoNotOptimize(result);
        break;
      }
      case Operation::kCompare: {
        std::strong_ordering order = rational_compare(a, b);
        benchmark::DoNotOptimize(order);
        break;
      }
    }
    i = (i + 1) & (kPoolSize - 1);
  }
}

// Registered at start-up so each pair is named and listed side by side.
const bool kRegistered = [] {
  for (Operation operation : {Operation::kAdd, Operation::kMultiply, Operation::kCompare}) {
    for (Operands operands :
         {Operands::kSmallIntegers, Operands::kSmallFractions, Operands::kWide}) {
      const std::string stem =
          std::string(operation_name(operation)) + "/" + operands_name(operands) + "/";
      benchmark::RegisterBenchmark((stem + "gmp").c_str(), run_gmp, operands, operation);
      benchmark::RegisterBenchmark((stem + "bounded").c_str(), run_bounded, operands, operation);
    }
  }
  return true;
}();

}  // namespace
}  // namespace kelvra::core

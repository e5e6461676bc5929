// Exact polynomial products and long division near the limits a student's
// line can reach: 256 terms, total degree 12, and products of a few thousand
// term pairs (the step budget allows about 8,000 pairs per product). Each
// iteration starts a fresh budget, as one computation would.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/rational_forms/polynomial.h"

namespace kelvra::core {
namespace {

// Every monomial of total degree at most `degree` in the given letters, with
// small varied coefficients so that the rationals do some real work.
Polynomial all_monomials_up_to(const std::vector<std::string>& letters, std::uint16_t degree) {
  ComputationBudget budget = start_computation_budget();
  Polynomial result;
  std::vector<std::uint16_t> exponents(letters.size(), 0);
  std::int64_t next = 1;
  while (true) {
    std::uint32_t total = 0;
    for (std::uint16_t e : exponents) total += e;
    if (total <= degree) {
      Monomial monomial;
      for (std::size_t i = 0; i < letters.size(); ++i) {
        if (exponents[i] != 0) monomial.push_back({letters[i], exponents[i]});
      }
      (void)polynomial_add_term(result, monomial, rational_from_integer(next % 7 == 0 ? -3 : next % 7), budget);
      ++next;
    }
    std::size_t i = 0;
    while (i < exponents.size() && exponents[i] == degree) exponents[i++] = 0;
    if (i == exponents.size()) break;
    ++exponents[i];
  }
  return result;
}

// The box of exponents 0..3 in two letters: 16 terms.
Polynomial box(const std::string& first, const std::string& second) {
  ComputationBudget budget = start_computation_budget();
  Polynomial result;
  for (std::uint16_t i = 0; i < 4; ++i) {
    for (std::uint16_t j = 0; j < 4; ++j) {
      Monomial monomial;
      if (i != 0) monomial.push_back({first, i});
      if (j != 0) monomial.push_back({second, j});
      (void)polynomial_add_term(result, monomial, rational_from_integer(i * 4 + j + 1), budget);
    }
  }
  return result;
}

// Σ coefficients[k]·x^k.
Polynomial univariate(std::initializer_list<std::int64_t> coefficients, std::int64_t denominator = 1) {
  ComputationBudget budget = start_computation_budget();
  Polynomial result;
  std::uint16_t power = 0;
  for (std::int64_t c : coefficients) {
    Monomial monomial;
    if (power != 0) monomial.push_back({"s:x", power});
    BoundedRational value = rational_divide(rational_from_integer(c), rational_from_integer(denominator)).value();
    (void)polynomial_add_term(result, monomial, value, budget);
    ++power;
  }
  return result;
}

void run_product(benchmark::State& state, const Polynomial& a, const Polynomial& b) {
  std::uint64_t steps = 0;
  std::size_t terms = 0;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    MathOutcome<Polynomial> product = polynomial_multiply(a, b, budget);
    if (!product) {
      state.SkipWithError(product.error().message.c_str());
      return;
    }
    steps = budget.steps;
    terms = product->size();
    benchmark::DoNotOptimize(product);
  }
  state.counters["steps"] = static_cast<double>(steps);
  state.counters["terms"] = static_cast<double>(terms);
  state.counters["pairs"] = static_cast<double>(a.size() * b.size());
}

// 16 × 16 pairs, every product a new monomial: exactly 256 terms of degree 12.
void BM_multiply_to_term_limit(benchmark::State& state) {
  run_product(state, box("s:a", "s:b"), box("s:c", "s:d"));
}
BENCHMARK(BM_multiply_to_term_limit);

// 56 × 35 pairs collapsing onto 220 monomials of degree at most 9 in three
// letters: most additions land on an existing term.
void BM_multiply_many_pairs(benchmark::State& state) {
  run_product(state, all_monomials_up_to({"s:x", "s:y", "s:z"}, 5), all_monomials_up_to({"s:x", "s:y", "s:z"}, 4));
}
BENCHMARK(BM_multiply_many_pairs);

// Five surds: (1 + √2 + √3 + √5 + √7 + x)², where squares fold into the
// coefficients.
void BM_multiply_surds(benchmark::State& state) {
  ComputationBudget budget = start_computation_budget();
  Polynomial sum = polynomial_one();
  for (const char* name : {"surd:2", "surd:3", "surd:5", "surd:7", "s:x"}) {
    sum = polynomial_add(sum, polynomial_from_symbol(name), budget).value();
  }
  run_product(state, sum, sum);
}
BENCHMARK(BM_multiply_surds);

// (1 + x + y + z)^8 by square-and-multiply: 165 terms.
void BM_power_three_letters(benchmark::State& state) {
  const Polynomial base = all_monomials_up_to({"s:x", "s:y", "s:z"}, 1);
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    MathOutcome<Polynomial> power = polynomial_power(base, 8, budget);
    if (!power) {
      state.SkipWithError(power.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(power);
  }
}
BENCHMARK(BM_power_three_letters);

void run_division(benchmark::State& state, const Polynomial& dividend, const Polynomial& divisor) {
  std::uint64_t steps = 0;
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    MathOutcome<PolynomialDivision> division = polynomial_divide_in(dividend, divisor, "s:x", budget);
    if (!division) {
      state.SkipWithError(division.error().message.c_str());
      return;
    }
    steps = budget.steps;
    benchmark::DoNotOptimize(division);
  }
  state.counters["steps"] = static_cast<double>(steps);
}

// Degree 12 by degree 1: twelve rounds, each a one-pair product.
void BM_divide_degree_12_by_linear(benchmark::State& state) {
  run_division(state, univariate({3, -1, 4, 1, -5, 9, 2, -6, 5, 3, -5, 8, 9}), univariate({-7, 3}));
}
BENCHMARK(BM_divide_degree_12_by_linear);

// Degree 12 by degree 6 with fractional coefficients: seven rounds of seven
// pairs, and the quotients' denominators grow every round.
void BM_divide_degree_12_by_sextic(benchmark::State& state) {
  run_division(state, univariate({3, -1, 4, 1, -5, 9, 2, -6, 5, 3, -5, 8, 9}, 2),
               univariate({1, 2, -3, 5, -7, 11, 13}, 3));
}
BENCHMARK(BM_divide_degree_12_by_sextic);

// Euclid on two degree-12 polynomials with a common sextic factor.
void BM_gcd_degree_12(benchmark::State& state) {
  ComputationBudget setup = start_computation_budget();
  const Polynomial common = univariate({1, 2, -3, 5, -7, 11, 1});
  const Polynomial a = polynomial_multiply(common, univariate({2, -1, 0, 3, 1, 0, 1}), setup).value();
  const Polynomial b = polynomial_multiply(common, univariate({-5, 0, 1, 1, 0, 2, 1}), setup).value();
  for (auto _ : state) {
    ComputationBudget budget = start_computation_budget();
    MathOutcome<Polynomial> gcd = polynomial_gcd_in(a, b, "s:x", budget);
    if (!gcd) {
      state.SkipWithError(gcd.error().message.c_str());
      return;
    }
    benchmark::DoNotOptimize(gcd);
  }
}
BENCHMARK(BM_gcd_degree_12);

}  // namespace
}  // namespace kelvra::core

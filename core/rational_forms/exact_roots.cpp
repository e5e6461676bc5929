/*
 * Takes roots of exact numbers in integer arithmetic. The square root factors its radicand by
 * trial division and turns what lies outside the squares into surd symbols, so irrational roots
 * succeed too. A root with an index goes through numerator and denominator apart, each by way of
 * the sign step and then GMP, and gives nothing unless both come out whole.
 */
#include "core/rational_forms/exact_roots.h"

#include <string>
#include <utility>
#include <vector>

namespace kelvra::core {

MathOutcome<RationalForm> rational_form_square_root(const BoundedRational& value, ComputationBudget& budget) {
  const int sign = sgn(value.numerator());
  if (sign == 0) return rational_form_from_rational(rational_zero());
  if (sign < 0) {
    return std::unexpected(
        math_error_with_code("root_unavailable", "The square root of a negative number is not a real number."));
  }
  // √(p/q) = √(p·q)/q, so only p·q is factored.
  const mpz_class radicand = value.numerator() * value.denominator();
  // This test has to come before get_ui below, which would silently drop the high bits of a wider
  // number.
  if (radicand >= kSquareRootRadicandBound) {
    return std::unexpected(
        math_error_with_code("root_unavailable", "The number under the root has more than twelve digits."));
  }
  std::uint64_t rest = radicand.get_ui();
  std::uint64_t square_part = 1;
  std::vector<std::uint64_t> odd_primes;
  // The limit shrinks with rest. For 12, divisor 2 goes out twice and leaves 3; 3·3 is above 3, so
  // the loop ends with square_part 2.
  for (std::uint64_t divisor = 2; divisor * divisor <= rest; ++divisor) {
    if (divisor % kTrialDivisionCheckInterval == 0) {
      if (auto checked = check_computation_budget(budget, 0); !checked) {
        return std::unexpected(std::move(checked.error()));
      }
    }
    if (rest % divisor != 0) continue;
    unsigned times = 0;
    while (rest % divisor == 0) {
      rest /= divisor;
      ++times;
    }
    // A pair of equal primes leaves the root as one factor: 3^3 gives one 3 outside and one
    // surd:3.
    for (unsigned pair = 0; pair < times / 2; ++pair) square_part *= divisor;
    if (times % 2 == 1) odd_primes.push_back(divisor);
  }
  // With no divisor up to its own square root left, rest is a prime that occurs once.
  if (rest > 1) odd_primes.push_back(rest);

  // For 8/3 the product is 24 = 2^2·6, so the coefficient is 2/3 and the surds are 2 and 3.
  MathOutcome<BoundedRational> coefficient =
      rational_check_bound(mpq_class(mpz_class(square_part), value.denominator()));
  if (!coefficient) return std::unexpected(std::move(coefficient.error()));
  RationalForm root = rational_form_from_rational(*coefficient);
  for (const std::uint64_t prime : odd_primes) {
    MathOutcome<Polynomial> product = polynomial_multiply(
        root.numerator, polynomial_from_symbol(std::string(kSurdSymbolPrefix) + std::to_string(prime)), budget);
    if (!product) return std::unexpected(std::move(product.error()));
    root.numerator = std::move(*product);
  }
  return root;
}

std::optional<BoundedRational> rational_exact_root(std::uint32_t index, const BoundedRational& value) {
  std::optional<mpz_class> numerator = signed_integer_exact_root(index, value.numerator());
  if (!numerator) return std::nullopt;
  std::optional<mpz_class> denominator = signed_integer_exact_root(index, value.denominator());
  if (!denominator) return std::nullopt;
  // Roots of parts within the bound are within it too.
  MathOutcome<BoundedRational> root = rational_check_bound(mpq_class(*numerator, *denominator));
  if (!root) return std::nullopt;
  return std::move(*root);
}

std::optional<mpz_class> signed_integer_exact_root(std::uint32_t index, const mpz_class& value) {
  if (sgn(value) >= 0) return integer_exact_root(index, value);
  if (index % 2 == 0) return std::nullopt;
  std::optional<mpz_class> root = integer_exact_root(index, -value);
  if (root) *root = -*root;
  return root;
}

std::optional<mpz_class> integer_exact_root(std::uint32_t index, const mpz_class& value) {
  // The index is tested before the zero value, so the zeroth root of 0 is none and GMP is not
  // asked for it.
  if (index == 0 || sgn(value) < 0) return std::nullopt;
  if (sgn(value) == 0) return mpz_class(0);
  // GMP's integer root is exact at any size; a double-precision estimate
  // would miss every root wider than 53 bits, (3^80)^2 among them.
  mpz_class root;
  // mpz_root returns zero when it had to truncate, and the truncated root is dropped.
  if (mpz_root(root.get_mpz_t(), value.get_mpz_t(), index) == 0) return std::nullopt;
  return root;
}

}  // namespace kelvra::core

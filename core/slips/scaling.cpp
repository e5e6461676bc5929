/*
 * Multiplies expression trees by exact rationals while keeping them in written form, and reads
 * coefficients and denominators from them. scale_expr is the centre: it tries the monomial reading
 * first, then the node's shape, and ends by putting the factor in front. scale_sum_terms and
 * multiply_exprs_folding_constants build on it. Arithmetic that leaves the rational bound yields
 * an empty result, which the tree builders turn into an unfolded product and the readers pass on
 * as no answer. No state is kept between calls.
 */
#include "core/slips/scaling.h"

#include <utility>

#include "core/expression/expression_builders.h"

namespace kelvra::core {
namespace {

// magnitude·rest, with the sign of the number in front as one negation.
Expr signed_product(const BoundedRational& number, std::vector<Expr> rest) {
  std::vector<Expr> factors;
  factors.reserve(rest.size() + 1);
  // Only the magnitude becomes a factor. The minus goes around the finished product, so -3 times
  // 2·a·b becomes -(6·a·b) and not (-6)·a·b.
  factors.push_back(expr_from_rational(rational_abs(number)));
  for (Expr& factor : rest) factors.push_back(std::move(factor));
  Expr product = flatten_product_factors(std::move(factors));
  return rational_is_negative(number) ? negate_expr(std::move(product)) : product;
}

bool is_minus_one(const BoundedRational& value) { return rational_is_one(rational_negate(value)); }

// The factor written in front of a copy of the whole tree.
Expr scale_generic(const BoundedRational& factor, const Expr& expression) {
  // Factors 1 and -1 are handled before signed_product, which would otherwise write a visible 1 in
  // front.
  if (rational_is_one(factor)) return expression;
  if (is_minus_one(factor)) return negate_expr(expression);
  std::vector<Expr> rest;
  rest.push_back(expression);
  return signed_product(factor, std::move(rest));
}

// A product led by a number: the number times the factor replaces it.
std::optional<Expr> scale_led_product(const BoundedRational& factor, const expr::Multiply& product,
                                      const Expr& expression) {
  // With a single factor there would be nothing left after the leading number is taken off.
  if (product.factors.size() < 2) return std::nullopt;
  const auto lead = evaluate_constant_expr(product.factors.front());
  if (!lead) return std::nullopt;
  const auto combined = rational_multiply(factor, *lead);
  // The product of the two numbers is past the bound, so both stay: the factor goes in front of
  // the whole expression, its old leading number included.
  if (!combined) {
    std::vector<Expr> factors;
    factors.reserve(2);
    factors.push_back(expr_from_rational(factor));
    factors.push_back(expression);
    return flatten_product_factors(std::move(factors));
  }
  std::vector<Expr> rest(product.factors.begin() + 1, product.factors.end());
  // The number disappears when it becomes 1: 1/2 times 2·a leaves a. The case -1 below leaves -a
  // in the same way.
  if (rational_is_one(*combined)) return flatten_product_factors(std::move(rest));
  if (is_minus_one(*combined)) return negate_expr(flatten_product_factors(std::move(rest)));
  return signed_product(*combined, std::move(rest));
}

}  // namespace

bool rational_scale(BoundedRational& value, const BoundedRational& factor) {
  // The product is held apart and assigned only after the check, so a failure cannot leave a
  // half-changed value.
  auto product = rational_multiply(value, factor);
  if (!product) return false;
  value = std::move(*product);
  return true;
}

Expr scale_expr(const BoundedRational& factor, const Expr& expression, std::string_view letter) {
  if (const auto monomial = expr_as_monomial(expression, letter)) {
    // When the new coefficient leaves the bound, control falls through to the shape cases below,
    // which can still write the product out unfolded.
    if (const auto coefficient = rational_multiply(factor, monomial->coefficient)) {
      return expr_from_monomial(*coefficient, monomial->power, letter);
    }
  }
  // The scaling happens under the minus, which is then put back outside. A negative factor
  // therefore meets it there: -2 times -a gives 2·a.
  if (const auto* negate = expression.as<expr::Negate>()) {
    return negate_expr(scale_expr(factor, *negate->value, letter));
  }
  if (const auto* product = expression.as<expr::Multiply>()) {
    if (auto scaled = scale_led_product(factor, *product, expression)) return std::move(*scaled);
  } else if (const auto* quotient = expression.as<expr::Divide>()) {
    if (const auto divisor = evaluate_constant_expr(*quotient->denominator)) {
      // Only a whole quotient removes the denominator: 6/3 = 2 turns (x+1)/3 into 2(x+1), and
      // 3/(-3) = -1 gives -(x+1). With 2/3 the denominator stays and the numerator takes the 2.
      if (const auto remaining = rational_divide(factor, *divisor); remaining && is_integer_rational(*remaining)) {
        return scale_expr(*remaining, *quotient->numerator, letter);
      }
      return expr::Divide{scale_expr(factor, *quotient->numerator, letter), *quotient->denominator};
    }
  }
  // Reached by sums, functions, products not led by a number and quotients whose denominator is
  // not constant.
  return scale_generic(factor, expression);
}

Expr scale_sum_terms(const Expr& expression, const BoundedRational& factor, std::string_view letter) {
  const auto* sum = expression.as<expr::Add>();
  // A lone term is its own one-term sum.
  if (sum == nullptr) return scale_expr(factor, expression, letter);
  std::vector<Expr> terms;
  terms.reserve(sum->terms.size());
  // The factor is distributed over the outer sum only; a sum nested inside a term goes through
  // scale_expr and keeps the factor in front.
  for (const Expr& term : sum->terms) terms.push_back(scale_expr(factor, term, letter));
  return flatten_sum_terms(std::move(terms));
}

Expr multiply_exprs_folding_constants(const Expr& a, const Expr& b, std::string_view letter) {
  const auto a_value = evaluate_constant_expr(a);
  const auto b_value = evaluate_constant_expr(b);
  // Two constants whose product is past the bound skip the scaling branches and end as a plain
  // two-factor product.
  if (a_value && b_value) {
    if (const auto product = rational_multiply(*a_value, *b_value)) return expr_from_rational(*product);
  } else if (b_value) {
    return scale_expr(*b_value, a, letter);
  } else if (a_value) {
    return scale_expr(*a_value, b, letter);
  }
  std::vector<Expr> factors;
  factors.reserve(2);
  factors.push_back(a);
  factors.push_back(b);
  return flatten_product_factors(std::move(factors));
}

std::optional<QuadraticCoefficients> expr_quadratic_coefficients(const Expr& expression, std::string_view letter) {
  QuadraticCoefficients coefficients;
  const auto add_term = [&](const Expr& term) {
    const auto monomial = expr_as_monomial(term, letter);
    if (!monomial) return false;
    BoundedRational* slot = nullptr;
    // Any power other than 0, 1 or 2 rejects the whole expression, so a caller never gets
    // coefficients that ignore a term.
    switch (monomial->power) {
      case 0: slot = &coefficients.c; break;
      case 1: slot = &coefficients.b; break;
      case 2: slot = &coefficients.a; break;
      default: return false;
    }
    // Adding instead of assigning lets like terms meet: x^2+2x+1+x gives 1, 3, 1.
    auto sum = rational_add(*slot, monomial->coefficient);
    if (!sum) return false;
    *slot = std::move(*sum);
    return true;
  };
  // Only the outermost sum is opened. A sum inside a term is no monomial and makes the reading
  // fail.
  if (const auto* sum = expression.as<expr::Add>()) {
    for (const Expr& term : sum->terms) {
      if (!add_term(term)) return std::nullopt;
    }
  } else if (!add_term(expression)) {
    return std::nullopt;
  }
  return coefficients;
}

void collect_constant_divisors(const Expr& expression, std::vector<BoundedRational>& divisors) {
  if (const auto* negate = expression.as<expr::Negate>()) {
    collect_constant_divisors(*negate->value, divisors);
  } else if (const auto* power = expression.as<expr::IntegerPower>()) {
    collect_constant_divisors(*power->base, divisors);
  } else if (const auto* sum = expression.as<expr::Add>()) {
    for (const Expr& term : sum->terms) collect_constant_divisors(term, divisors);
  } else if (const auto* product = expression.as<expr::Multiply>()) {
    for (const Expr& factor : product->factors) collect_constant_divisors(factor, divisors);
  } else if (const auto* quotient = expression.as<expr::Divide>()) {
    // The outer divisor is recorded before the numerator is walked, so (x/4)/5 yields 5, then 4.
    // Repeated divisors are kept.
    if (const auto divisor = evaluate_constant_expr(*quotient->denominator)) {
      divisors.push_back(rational_abs(*divisor));
    }
    collect_constant_divisors(*quotient->numerator, divisors);
  }
}

std::optional<BoundedRational> lcm_of_denominators(std::span<const BoundedRational> values) {
  // Arbitrary precision on the way: only the final multiple has to fit.
  mpz_class multiple = 1;
  for (const BoundedRational& value : values) {
    // Zero has to be refused here, because a least common multiple with 0 is 0 and would wipe out
    // the other values.
    if (!is_integer_rational(value) || sgn(value.numerator()) == 0) return std::nullopt;
    // A whole value has denominator 1, so its numerator is the value itself. GMP returns a
    // non-negative multiple whatever the signs: 2, 3, 4 runs through 2, 6, 12, and -4, 6 also ends
    // at 12.
    mpz_lcm(multiple.get_mpz_t(), multiple.get_mpz_t(), value.numerator().get_mpz_t());
  }
  auto bounded = rational_check_bound(mpq_class(multiple));
  if (!bounded) return std::nullopt;
  return std::move(*bounded);
}

}  // namespace kelvra::core

/*
 * Checks the scaling functions by comparing whole expression trees, so a result with the right
 * value but another shape fails. Inputs and expected trees are built by hand from shared symbols
 * and small helpers, without going through a parser. Large powers of two drive the arithmetic past
 * the rational bound to reach the fallbacks. The three tests cover scaling one tree, then sums,
 * products and quadratic coefficients, and last denominators, their multiple and scaling in place.
 */
#include "core/slips/scaling.h"
#include "core/testing/expr_trees.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace kelvra::core::scaling_test {
namespace {

using namespace test_support;

// Takes digits as text because the bound tests need numbers far wider than a built-in integer.
BoundedRational r(std::string_view numerator, std::string_view denominator = "1") {
  return rational_from_parts(numerator, denominator).value();
}
// Puts the rational into a single number node. A fraction made by quotient(n(3), n(2)) is a
// different tree, and that is the form the scaling functions write.
Expr q(std::string_view numerator, std::string_view denominator = "1") { return make_rational(r(numerator, denominator)); }

constexpr std::string_view kX = "s:x";
const Expr x = make_symbol("s:x");
const Expr y = make_symbol("s:y");
// Depends on x but is no monomial in it, so it takes scale_expr past its first case. It must stay
// below x, as objects in one file are initialised in order of definition.
const Expr sine = expr::Trig{"sen", x};

// 2^255 and 2^200: within the bound, while their products are not.
const std::string kLarge = mpz_class(mpz_class(1) << 255).get_str();
// Small enough to serve as a coefficient, yet 2^200 times 2^255 is 2^455, which no longer fits.
const std::string kHalfLarge = mpz_class(mpz_class(1) << 200).get_str();

TEST(Scaling, ScaledTreesKeepTheStudentsShape) {
  struct Case {
    BoundedRational factor;
    Expr tree;
    Expr expected;
  };
  // Rows with x alone mostly take the monomial path, where 1/4 times 4x is x and 0 times x stays
  // written as 0·x. Rows with sine, y or a sum take the shape cases: 2/3 times 3·sine folds to
  // 2·sine, while 1/2 times 3·sine needs the quotient 3/2 in front.
  const Case cases[] = {
      {r("3"), product({n(2), x}), product({n(6), x})},
      {r("1", "4"), product({n(4), x}), x},
      {r("2"), quotient(x, n(3)), quotient(product({n(2), x}), n(3))},
      {r("-1"), x, neg(x)},
      {r("0"), x, product({n(0), x})},
      {r("-2"), n(3), neg(n(6))},
      {r("6"), quotient(sum({x, n(1)}), n(3)), product({n(2), sum({x, n(1)})})},
      {r("2"), quotient(sum({x, n(1)}), n(3)), quotient(product({n(2), sum({x, n(1)})}), n(3))},
      {r("3"), quotient(sum({x, n(1)}), n(-3)), neg(sum({x, n(1)}))},
      {r("3"), product({n(2), sine}), product({n(6), sine})},
      {r("1", "2"), product({n(2), sine}), sine},
      {r("-1", "2"), product({n(2), sine}), neg(sine)},
      {r("-3"), product({n(2), sine, y}), neg(product({n(6), sine, y}))},
      {r("2", "3"), product({n(3), sine}), product({n(2), sine})},
      {r("1", "2"), product({n(3), sine}), product({quotient(n(3), n(2)), sine})},
      {r("-1"), sum({x, n(1)}), neg(sum({x, n(1)}))},
      {r("2"), sum({x, n(1)}), product({n(2), sum({x, n(1)})})},
      {r("1"), sum({x, n(1)}), sum({x, n(1)})},
      {r("-2"), neg(sine), product({n(2), sine})},
      {r("2"), product({x, y}), product({n(2), x, y})},
      {r("-1", "2"), sine, neg(product({quotient(n(1), n(2)), sine}))},
      {r("2"), quotient(sine, y), product({n(2), quotient(sine, y)})},
      // Past the bound: the factor stays written in front of the whole tree.
      {r(kLarge), product({q(kLarge), sine}), product({q(kLarge), q(kLarge), sine})},
      {r(kLarge), product({q(kHalfLarge), x}), product({q(kLarge), q(kHalfLarge), x})},
  };
  // The factor is printed on failure, as the rows carry no name.
  for (const auto& [factor, tree, expected] : cases) EXPECT_EQ(scale_expr(factor, tree, kX), expected) << factor;
}

TEST(Scaling, SumsProductsAndCoefficients) {
  // Distributes to 2x+2, whereas scale_expr on the same sum gives 2(x+1).
  EXPECT_EQ(scale_sum_terms(sum({x, n(1)}), r("2"), kX), sum({product({n(2), x}), n(2)}));
  // Each denominator goes on its own: 6/2 = 3 gives 3x, and 6/3 = 2 under the minus gives -2.
  EXPECT_EQ(scale_sum_terms(sum({quotient(x, n(2)), neg(quotient(n(1), n(3)))}), r("6"), kX),
            sum({product({n(3), x}), neg(n(2))}));
  EXPECT_EQ(scale_sum_terms(x, r("-1"), kX), neg(x));

  // 2 times 3/4 is 3/2, written as a quotient of two whole numbers and not as one fractional node.
  EXPECT_EQ(multiply_exprs_folding_constants(n(2), q("3", "4"), kX), quotient(n(3), n(2)));
  EXPECT_EQ(multiply_exprs_folding_constants(x, y, kX), product({x, y}));
  EXPECT_EQ(multiply_exprs_folding_constants(product({n(2), x}), n(3), kX), product({n(6), x}));
  EXPECT_EQ(multiply_exprs_folding_constants(n(-1), sine, kX), neg(sine));
  // 2^255 squared is 2^510, past the bound, so both constants stay as factors.
  EXPECT_EQ(multiply_exprs_folding_constants(q(kLarge), q(kLarge), kX), product({q(kLarge), q(kLarge)}));

  struct Case {
    Expr tree;
    std::optional<QuadraticCoefficients> expected;
  };
  // The first row adds 2x and x to the coefficient 3. The rows without a result each break one
  // condition: power 3, another letter, a letter in the denominator, a nested sum, and 2^255+2^255
  // = 2^256 past the bound.
  const Case cases[] = {
      {sum({power(x, 2), product({n(2), x}), n(1), x}), QuadraticCoefficients{r("1"), r("3"), r("1")}},
      {n(5), QuadraticCoefficients{r("0"), r("0"), r("5")}},
      {sum({neg(quotient(power(x, 2), n(2))), n(-3)}), QuadraticCoefficients{r("-1", "2"), r("0"), r("-3")}},
      {power(x, 3), std::nullopt},
      {sum({x, y}), std::nullopt},
      {quotient(n(1), x), std::nullopt},
      {sum({x, sum({x, n(1)})}), std::nullopt},
      {sum({q(kLarge), q(kLarge)}), std::nullopt},
  };
  for (const auto& [tree, expected] : cases) EXPECT_EQ(expr_quadratic_coefficients(tree, kX), expected);
}

TEST(Scaling, DenominatorsAndTheirMultiple) {
  std::vector<BoundedRational> divisors;
  collect_constant_divisors(sum({quotient(x, n(2)), quotient(sum({x, n(1)}), n(-3))}), divisors);
  EXPECT_EQ(divisors, (std::vector<BoundedRational>{r("2"), r("3")}));
  // The collector appends to whatever the vector holds, so it is emptied before each new tree.
  divisors.clear();
  collect_constant_divisors(quotient(quotient(x, n(4)), n(5)), divisors);
  EXPECT_EQ(divisors, (std::vector<BoundedRational>{r("5"), r("4")}));
  divisors.clear();
  // Letters in a denominator, and nodes other than sums, products, negations,
  // quotients and powers, end the walk.
  collect_constant_divisors(
      product({neg(power(quotient(x, q("1", "2")), 2)), quotient(n(1), x), expr::Root{quotient(x, n(7))}}), divisors);
  // Only the 1/2 is found, through the product, the negation and the power. 1/x has no constant
  // divisor, and the 7 sits under a root that is not entered.
  EXPECT_EQ(divisors, (std::vector<BoundedRational>{r("1", "2")}));

  struct Case {
    std::vector<BoundedRational> values;
    std::optional<BoundedRational> expected;
  };
  // An odd number beside a power of two shares no factor with it, so their least common multiple
  // is the full product, about 2^510.
  const std::string just_over = mpz_class((mpz_class(1) << 255) + 1).get_str();
  // An empty list gives 1. 2^255 with 2 still fits because 2 already divides it, while with 3 the
  // multiple grows to 3·2^255 and there is no result.
  const Case cases[] = {
      {{r("2"), r("3"), r("4")}, r("12")},
      {{r("-4"), r("6")}, r("12")},
      {{}, r("1")},
      {{r("2"), r("1", "2")}, std::nullopt},
      {{r("0")}, std::nullopt},
      {{r(kLarge), r("2")}, r(kLarge)},
      {{r(kLarge), r("3")}, std::nullopt},
      {{r(just_over), r(kLarge)}, std::nullopt},
  };
  for (const auto& [values, expected] : cases) EXPECT_EQ(lcm_of_denominators(values), expected);

  BoundedRational value = r("1", "20");
  EXPECT_TRUE(rational_scale(value, r("10")));
  EXPECT_EQ(value, r("1", "2"));
  // Doubling 2^255 fails, and the value must come out unchanged, not partly updated.
  value = r(kLarge);
  EXPECT_FALSE(rational_scale(value, r("2")));
  EXPECT_EQ(value, r(kLarge));
}

}  // namespace
}  // namespace kelvra::core::scaling_test

/*
 * Pins the arithmetic of polynomials in x and c together with its work accounting. Small literal
 * polynomials are built with the helpers, passed to the merge, negate and multiply functions, and
 * compared as whole maps, so a leftover zero coefficient fails just as a wrong one does. Beside
 * the results, the cases check the caller's work count: what a success adds, and that a refused
 * charge leaves it as it was.
 */
#include "core/polynomial_lines/xc_polynomial.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace kelvra::core::xc_polynomial_test {
namespace {

const MathError kWorkLimit{
    "computation_limit",
    "This expression requires more symbolic expansion than the current notebook supports."};
const MathError kDegreeOverflow{"invalid_expression",
                                "Symbolic degree exceeds the syntax-node bound."};

BoundedRational r(std::int64_t value) { return rational_from_integer(value); }

XcMonomial m(XcDegree x, XcDegree c) { return XcMonomial{.x_degree = x, .c_degree = c}; }

// Terms may come in any order, since the map sorts them. A repeated monomial keeps its first
// coefficient and a zero is stored as given, so callers must pass distinct monomials with nonzero
// coefficients.
XcPolynomial poly(std::vector<std::pair<XcMonomial, std::int64_t>> terms) {
  XcPolynomial result;
  for (const auto& [monomial, coefficient] : terms) result.emplace(monomial, r(coefficient));
  return result;
}

// 1 + x + x^2 + ... with `count` terms.
XcPolynomial powers_of_x(std::size_t count, std::size_t first = 0) {
  // `first` shifts the lowest exponent: powers_of_x(2, 5) is x^5 + x^6.
  XcPolynomial result;
  for (std::size_t k = 0; k < count; ++k) result.emplace(m(first + k, 0), r(1));
  return result;
}

TEST(XcPolynomialWork, ExactLimitPassesAndOneMoreLeavesTheCountAlone) {
  std::uint64_t work = kExpansionLimit - 10;
  EXPECT_TRUE(charge_work(work, 10).has_value());
  EXPECT_EQ(work, 16'384U);
  EXPECT_EQ(charge_work(work, 1), std::unexpected(kWorkLimit));
  EXPECT_EQ(work, 16'384U);

  // Adding 2^64 - 1 to 5 would wrap to 4, which is below the limit, so the check must not depend
  // on a wrapped sum.
  work = 5;
  EXPECT_EQ(charge_work(work, std::numeric_limits<std::uint64_t>::max()),
            std::unexpected(kWorkLimit));
  EXPECT_EQ(work, 5U);
  EXPECT_EQ(work_limit_error(), kWorkLimit);
}

TEST(XcPolynomialWork, MonomialsOrderByXThenC) {
  EXPECT_LT(m(0, 5), m(1, 0));
  EXPECT_LT(m(1, 0), m(1, 1));
  const XcPolynomial p = poly({{m(2, 0), 1}, {m(0, 1), 1}, {m(1, 0), 1}, {m(0, 0), 1}});
  std::vector<XcMonomial> order;
  for (const auto& [monomial, coefficient] : p) order.push_back(monomial);
  EXPECT_EQ(order, (std::vector<XcMonomial>{m(0, 0), m(0, 1), m(1, 0), m(2, 0)}));
}

TEST(XcPolynomialArithmetic, ConstantAndNegate) {
  EXPECT_TRUE(xc_polynomial_constant(r(0)).empty());
  EXPECT_EQ(xc_polynomial_constant(r(3)), poly({{m(0, 0), 3}}));

  std::uint64_t work = 0;
  auto negated = xc_polynomial_negate(poly({{m(0, 0), 3}, {m(1, 1), -2}}), work);
  ASSERT_TRUE(negated.has_value());
  EXPECT_EQ(*negated, poly({{m(0, 0), -3}, {m(1, 1), 2}}));
  EXPECT_EQ(work, 2U);

  // One unit is left and two terms need two, so the negation is refused before the count changes.
  work = kExpansionLimit - 1;
  EXPECT_EQ(xc_polynomial_negate(powers_of_x(2), work), std::unexpected(kWorkLimit));
  EXPECT_EQ(work, kExpansionLimit - 1);
}

TEST(XcPolynomialArithmetic, MergeAddsCancelsAndCharges) {
  std::uint64_t work = 0;
  XcPolynomial sum = poly({{m(0, 0), 1}, {m(1, 0), -1}, {m(2, 0), 4}});
  // x cancels (-1 + 1) and its term goes, xc is inserted, and x^2 becomes 4 + 1 = 5. The charge is
  // three units for the three added terms, whatever the accumulator holds.
  ASSERT_TRUE(xc_polynomial_merge(sum, poly({{m(1, 0), 1}, {m(1, 1), 2}, {m(2, 0), 1}}), work));
  EXPECT_EQ(sum, poly({{m(0, 0), 1}, {m(1, 1), 2}, {m(2, 0), 5}}));
  EXPECT_EQ(work, 3U);

  XcPolynomial zero = xc_polynomial_x();
  ASSERT_TRUE(xc_polynomial_merge(zero, poly({{m(1, 0), -1}}), work));
  EXPECT_TRUE(zero.empty());

  XcPolynomial doubled = poly({{m(0, 0), 1}, {m(1, 0), 2}});
  // Both arguments are the same object here, which takes the branch that copies the operand first.
  ASSERT_TRUE(xc_polynomial_merge(doubled, doubled, work));
  EXPECT_EQ(doubled, poly({{m(0, 0), 2}, {m(1, 0), 4}}));

  // The charge comes before any term is added.
  work = kExpansionLimit - 1;
  XcPolynomial untouched = xc_polynomial_x();
  EXPECT_EQ(xc_polynomial_merge(untouched, powers_of_x(2, 5), work), std::unexpected(kWorkLimit));
  EXPECT_EQ(untouched, xc_polynomial_x());
  EXPECT_EQ(work, kExpansionLimit - 1);
}

TEST(XcPolynomialArithmetic, MergeRefusesATwoHundredFiftySeventhTerm) {
  std::uint64_t work = 0;
  // Holds x^0 to x^255, so x^3 is already present while a monomial with c in it is new.
  XcPolynomial full = powers_of_x(kXcPolynomialTermLimit);
  // Updating existing terms is fine when full.
  ASSERT_TRUE(xc_polynomial_merge(full, poly({{m(3, 0), 1}}), work));
  EXPECT_EQ(full.size(), kXcPolynomialTermLimit);
  // The new monomial c is met first (increasing order) and refused, although
  // the operand's later term would have freed a place by cancelling x.
  XcPolynomial operand;
  operand.emplace(m(0, 1), r(1));   // new, ordered before x^1
  operand.emplace(m(1, 0), r(-1));  // would cancel x^1
  EXPECT_EQ(xc_polynomial_merge(full, operand, work), std::unexpected(kWorkLimit));
}

TEST(XcPolynomialArithmetic, MultiplyExpandsAndCancels) {
  std::uint64_t work = 0;
  const XcPolynomial x_plus_1 = poly({{m(0, 0), 1}, {m(1, 0), 1}});
  const XcPolynomial x_minus_1 = poly({{m(0, 0), -1}, {m(1, 0), 1}});
  // The four products are -1, x, -x and x^2; the middle two cancel. Two terms by two cost 2 × 2 ×
  // 2 = 8 units.
  auto product = xc_polynomial_multiply(x_plus_1, x_minus_1, work);
  ASSERT_TRUE(product.has_value());
  EXPECT_EQ(*product, poly({{m(0, 0), -1}, {m(2, 0), 1}}));
  EXPECT_FALSE(product->contains(m(1, 0)));
  EXPECT_EQ(work, 8U);

  auto with_c = xc_polynomial_multiply(x_plus_1, xc_polynomial_c(), work);
  ASSERT_TRUE(with_c.has_value());
  EXPECT_EQ(*with_c, poly({{m(0, 1), 1}, {m(1, 1), 1}}));

  // An empty factor returns the zero polynomial before the charge.
  const std::uint64_t before = work;
  auto empty = xc_polynomial_multiply(XcPolynomial{}, x_plus_1, work);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(work, before);
}

TEST(XcPolynomialArithmetic, MultiplyRefusesBeforeWorkAndOnLimits) {
  // 2 × 100 × 100 = 20,000 units: refused with nothing charged.
  std::uint64_t work = 0;
  EXPECT_EQ(xc_polynomial_multiply(powers_of_x(100), powers_of_x(100), work),
            std::unexpected(kWorkLimit));
  EXPECT_EQ(work, 0U);

  // 16 × 16 distinct monomials fill the 256 terms exactly; 16 × 17 cannot.
  XcPolynomial cs;
  for (XcDegree k = 0; k < 17; ++k) cs.emplace(m(0, k), r(1));
  XcPolynomial cs16 = cs;
  cs16.erase(m(0, 16));
  auto full = xc_polynomial_multiply(powers_of_x(16), cs16, work);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->size(), kXcPolynomialTermLimit);
  // The charge of 2 × 16 × 17 = 544 units fits easily, so this failure comes from the 257th
  // distinct monomial, not from the work count.
  EXPECT_EQ(xc_polynomial_multiply(powers_of_x(16), cs, work), std::unexpected(kWorkLimit));

  // The largest 128-bit degree: one more factor x would wrap it to 0. Multiplying by a constant
  // adds 0 and still fits, as the last check shows.
  const XcDegree top = ~XcDegree{0};
  XcPolynomial huge;
  huge.emplace(m(top, 0), r(1));
  EXPECT_EQ(xc_polynomial_multiply(huge, xc_polynomial_x(), work),
            std::unexpected(kDegreeOverflow));
  XcPolynomial huge_c;
  huge_c.emplace(m(0, top), r(1));
  EXPECT_EQ(xc_polynomial_multiply(xc_polynomial_c(), huge_c, work),
            std::unexpected(kDegreeOverflow));
  EXPECT_TRUE(xc_polynomial_multiply(huge, xc_polynomial_constant(r(2)), work).has_value());
}

}  // namespace
}  // namespace kelvra::core::xc_polynomial_test

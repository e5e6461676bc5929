/*
 * Checks the term passes by comparing whole trees, so the place of a negation or a fraction
 * matters and not just the value. Expected trees are built with the small helpers from the test
 * support headers. Each test also covers a list that yields nothing.
 */
#include "core/working/expression_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rational_forms/testing/polynomial_terms.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::expression_steps_test {
namespace {

namespace test_support = kelvra::test_support;
using test_support::n;
using test_support::neg;
using test_support::power;
using test_support::product;
using core::testing::q;

Expr x() { return make_symbol(std::string(kWorkingUnknownId)); }

TEST(ExpressionSteps, PolynomialTermsKeepTheirSignOutside) {
  const Monomial constant;
  const Monomial x1{{"s:x", 1}};
  const Monomial xy2{{"s:x", 1}, {"s:y", 2}};
  const Monomial x3{{"s:x", 3}};
  struct Case {
    const Monomial* monomial;
    BoundedRational coefficient;
    Expr expected;
  };
  const Case cases[] = {
      {&x1, q("1"), x()},
      {&xy2, q("-1"), neg(product({x(), power(make_symbol("s:y"), 2)}))},
      {&constant, q("1"), n(1)},
      {&constant, q("-1"), neg(n(1))},
      // A fraction stays one number node: the slips compare these trees
      // with trees read from the student's line.
      {&x3, q("-2", "3"), neg(product({make_rational(q("2", "3")), power(x(), 3)}))},
      {&x1, q("5"), product({n(5), x()})},
  };
  std::vector<PolynomialTermRef> terms;
  std::vector<Expr> expected;
  // The loop must take each case by reference: the term stores the address of entry.coefficient,
  // which would dangle if entry were a copy.
  for (const Case& entry : cases) {
    terms.emplace_back(entry.monomial, &entry.coefficient);
    expected.push_back(entry.expected);
  }
  EXPECT_EQ(polynomial_terms_to_signed_exprs(terms), expected);
  EXPECT_TRUE(polynomial_terms_to_signed_exprs({}).empty());
}

TEST(ExpressionSteps, TermsInXWithAndWithoutZeroCoefficients) {
  // These stand for 0·x², 5x and -3; the power 0 makes the last a plain number, written as a
  // negation around 3.
  const std::vector<LetterMonomial> terms{{q("0"), 2}, {q("5"), 1}, {q("-3"), 0}};
  const std::vector<Expr> nonzero{product({n(5), x()}), neg(n(3))};
  EXPECT_EQ(nonzero_x_terms_to_exprs(terms), nonzero);
  // A list of nothing but zero terms comes back empty; no 0 is put in its place.
  EXPECT_TRUE(nonzero_x_terms_to_exprs({{q("0"), 1}, {q("0"), 0}}).empty());

  // The same list through the other pass keeps its first term as the product of 0 and x².
  const std::vector<Expr> all{product({n(0), power(x(), 2)}), product({n(5), x()}), neg(n(3))};
  EXPECT_EQ(x_terms_to_exprs(terms), all);
}

TEST(ExpressionSteps, FlaggedTermsAreNegatedAsTheyStand) {
  std::vector<FlaggedTerm> terms;
  terms.push_back({true, x()});
  terms.push_back({false, n(2)});
  // A term that is already a negation is wrapped again, not cancelled.
  terms.push_back({true, neg(x())});
  const std::vector<Expr> expected{neg(x()), n(2), neg(neg(x()))};
  EXPECT_EQ(negate_flagged_terms(std::move(terms)), expected);
  EXPECT_TRUE(negate_flagged_terms({}).empty());
}

}  // namespace
}  // namespace kelvra::core::expression_steps_test

#include "core/algebra/trig_expressions.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "core/testing/expr_trees.h"

namespace kelvra::core::trig_expressions_test {
namespace {

// The shared expression helpers; in a unity batch kelvra::core::test_support
// (the JSON cases) would otherwise be found first.
namespace test_support = kelvra::test_support;

using test_support::n;
using test_support::product;
using test_support::read_test_expression;

TEST(TrigExpressions, CollectsTrigCallsOfTheUnknown) {
  struct Case {
    std::string_view text;
    bool only_in_calls;
    std::vector<TrigCall> calls;
  };
  const Expr x = make_symbol("s:x");
  const Expr two_x = product({n(2), x});
  const Case cases[] = {
      {"sen(2x) + cos(2x) - 1", true, {{"sen", two_x}, {"cos", two_x}}},
      {"2 tg(x) - 1", true, {{"tg", x}}},
      // A call whose argument does not use the unknown is an ordinary node.
      {"sen(y) + cos x", true, {{"cos", x}}},
      {"x sen x", false, {}},
      {"ln x + sen x", false, {}},
      {"y + 1", true, {}},
  };
  for (const Case& c : cases) {
    std::vector<TrigCall> calls;
    EXPECT_EQ(collect_trig_calls_of(read_test_expression(c.text), "s:x", calls), c.only_in_calls) << c.text;
    if (c.only_in_calls) {
      EXPECT_EQ(calls, c.calls) << c.text;
    }
  }
  // The outer call only: its argument is not looked into (the reader wants
  // sen(sen x) in degrees, so the tree is built).
  const Expr inner = expr::Real{"sen", x};
  std::vector<TrigCall> calls;
  EXPECT_TRUE(collect_trig_calls_of(expr::Real{"sen", inner}, "s:x", calls));
  EXPECT_EQ(calls, (std::vector<TrigCall>{{"sen", inner}}));
}

TEST(TrigExpressions, PiAndProductFactors) {
  EXPECT_TRUE(expr_mentions_pi(read_test_expression("x + 2k\xCF\x80")));
  EXPECT_TRUE(expr_mentions_pi(read_test_expression("sen(\xCF\x80/6)")));
  EXPECT_FALSE(expr_mentions_pi(read_test_expression("30 + 360k")));

  const Expr a = make_symbol("s:a");
  const Expr nested = product({n(2), product({a, product({n(3)})}), expr::Add{{a, n(1)}}});
  std::vector<const Expr*> factors;
  collect_product_factors(nested, factors);
  ASSERT_EQ(factors.size(), 4u);
  EXPECT_EQ(*factors[0], n(2));
  EXPECT_EQ(*factors[1], a);
  EXPECT_EQ(*factors[2], n(3));
  EXPECT_EQ(*factors[3], (expr::Add{{a, n(1)}}));
  factors.clear();
  collect_product_factors(a, factors);
  ASSERT_EQ(factors.size(), 1u);
  EXPECT_EQ(factors[0], &a);

  EXPECT_EQ(expr_over_integer(a, 3), (Expr{expr::Divide{a, n(3)}}));
}

}  // namespace
}  // namespace kelvra::core::trig_expressions_test

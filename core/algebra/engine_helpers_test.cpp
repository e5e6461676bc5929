#include "core/algebra/engine_helpers.h"

#include <gtest/gtest.h>

namespace kelvra::core {
namespace {

TEST(EngineHelpers, ListsFamiliesAndCallRewrites) {
  const Expr x = make_symbol("s:x");
  std::vector<Expr> first{x, x, make_integer(2)};
  std::vector<Expr> second{x, make_integer(3)};
  cancel_shared_terms(first, second);
  EXPECT_EQ(first, (std::vector<Expr>{x, make_integer(2)}));
  EXPECT_EQ(second, (std::vector<Expr>{make_integer(3)}));

  const auto family = rescale_periodic_family(rational_from_integer(-2), rational_zero(),
                                              {rational_from_integer(60), rational_from_integer(360)});
  ASSERT_TRUE(family);
  EXPECT_EQ(*family, (PeriodicFamily{rational_from_integer(-30), rational_from_integer(180)}));
  EXPECT_FALSE(rescale_periodic_family(rational_zero(), rational_zero(), *family));

  const Expr equation_side = expr::Add{{expr::Real{"ln", x}, expr::Real{"ln", make_integer(2)}}};
  const Expr rewritten = rewrite_expr_with_rule(equation_side, replace_calls_with_symbol("ln", "s:x", "s:u"));
  EXPECT_EQ(rewritten, Expr(expr::Add{{make_symbol("s:u"), expr::Real{"ln", make_integer(2)}}}));
  EXPECT_EQ(rational_from_i64(-7).value(), rational_from_integer(-7));
}

}  // namespace
}  // namespace kelvra::core

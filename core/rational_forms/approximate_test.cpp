#include "core/rational_forms/approximate.h"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvra::core::approximate_test {
namespace {

Expr num(std::int64_t v) { return make_integer(v); }
Expr frac(std::string_view n, std::string_view d) { return make_rational(rational_from_parts(n, d).value()); }

TEST(ApproximateValue, RealNumbersAndOddRoots) {
  auto budget = start_computation_budget();
  const auto value = [&](const Expr& e) { return approximate_expr_value(e, budget); };
  EXPECT_NEAR(*value(expr::Power{num(-8), frac("1", "3")}), -2.0, 1e-12);
  EXPECT_NEAR(*value(expr::Power{num(-8), frac("2", "3")}), 4.0, 1e-12);
  EXPECT_FALSE(value(expr::Power{num(-4), frac("1", "2")}));
  // An exponent without an exact value, within the tolerance of 1/3.
  const Expr third = expr::Divide{expr::Real{"log", num(1000)}, num(9)};
  EXPECT_NEAR(*value(expr::Power{num(-27), third}), -3.0, 1e-9);
  EXPECT_FALSE(value(expr::Power{num(-8), frac("3333", "10000")}));

  EXPECT_NEAR(*value(expr::Trig{"sen", num(30)}), 0.5, 1e-15);
  EXPECT_NEAR(*value(expr::Real{"sen", num(30)}), std::sin(30.0), 1e-15);
  EXPECT_NEAR(*value(expr::Trig{"tg", num(45)}), 1.0, 1e-12);
  EXPECT_NEAR(*value(expr::Constant{"anything"}), std::exp(1.0), 1e-15);
  EXPECT_NEAR(*value(expr::NthRoot{5, num(-32)}), -2.0, 1e-12);
  EXPECT_FALSE(value(expr::NthRoot{4, num(-16)}));
  EXPECT_NEAR(*value(expr::Factorial{num(5)}), 120.0, 0);

  EXPECT_FALSE(value(expr::IntegerPower{num(10), 13}));
  EXPECT_FALSE(value(expr::Divide{num(1), num(0)}));
  EXPECT_FALSE(value(expr::Real{"ln", num(0)}));
  EXPECT_FALSE(value(expr::Add{{expr::IntegerPower{num(10), 13}, expr::Negate{expr::IntegerPower{num(10), 13}}}}));
  EXPECT_FALSE(value(make_symbol("s:x")));
}

}  // namespace
}  // namespace kelvra::core::approximate_test

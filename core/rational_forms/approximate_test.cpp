#include "core/rational_forms/approximate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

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

Expr e() { return expr::Constant{"e"}; }
Expr ln_five() { return expr::Real{"ln", num(5)}; }
Expr e_to_ln_five_less_five() { return expr::Add{{expr::Power{e(), ln_five()}, expr::Negate{num(5)}}}; }

// Zero is where the three kinds part: a logarithm of zero and a division by
// zero have no value, a square root of zero has one; a zero reached only by
// working out a part is the same zero.
TEST(ConstantDomainFault, ZeroIsOutsideALogarithmAndADenominatorButNotARoot) {
  auto budget = start_computation_budget();
  const Expr zero = expr::Add{{num(3), expr::Negate{num(3)}}};
  const struct {
    const char* name;
    Expr expression;
    std::optional<DomainFault> fault;
  } cases[] = {
      {"ln 0", expr::Real{"ln", num(0)}, DomainFault::logarithm},
      {"log(3 - 3)", expr::Real{"log", zero}, DomainFault::logarithm},
      {"ln(-2)", expr::Real{"ln", num(-2)}, DomainFault::logarithm},
      {"ln 1", expr::Real{"ln", num(1)}, std::nullopt},
      {"sqrt 0", expr::Root{num(0)}, std::nullopt},
      {"sqrt(3 - 3)", expr::Root{zero}, std::nullopt},
      {"4th root of 0", expr::NthRoot{4, num(0)}, std::nullopt},
      {"sqrt(-1)", expr::Root{num(-1)}, DomainFault::radicand},
      {"4th root of -16", expr::NthRoot{4, num(-16)}, DomainFault::radicand},
      {"1/0", expr::Divide{num(1), num(0)}, DomainFault::denominator},
      {"1/(3 - 3)", expr::Divide{num(1), zero}, DomainFault::denominator},
      {"(3 - 3)^-2", expr::IntegerPower{zero, -2}, DomainFault::denominator},
      {"0/1", expr::Divide{num(0), num(1)}, std::nullopt},
      // The innermost part decides: a logarithm of zero under a root.
      {"sqrt(ln 0)", expr::Root{expr::Real{"ln", num(0)}}, DomainFault::logarithm},
      // e^(ln 5) − 5 is zero, and a little below it in floating point: no
      // sure sign, so no fault (the lines after the table hold that it is
      // below).
      {"sqrt(e^(ln 5) - 5)", expr::Root{e_to_ln_five_less_five()}, std::nullopt},
      {"4th root of (e^(ln 5) - 5)", expr::NthRoot{4, e_to_ln_five_less_five()}, std::nullopt},
      {"ln(e^(ln 5) - 4)", expr::Real{"ln", expr::Add{{expr::Power{e(), ln_five()}, expr::Negate{num(4)}}}},
       std::nullopt},
      // An odd root of a negative number has a value.
      {"cube root of -8", expr::NthRoot{3, num(-8)}, std::nullopt},
      {"cube root of (3 - 11)", expr::NthRoot{3, expr::Add{{num(3), expr::Negate{num(11)}}}}, std::nullopt},
      {"5th root of (e^(ln 5) - 5)", expr::NthRoot{5, e_to_ln_five_less_five()}, std::nullopt},
      // Zero to a negative power divides by zero, whatever the exponent's form.
      {"0^-1", expr::IntegerPower{num(0), -1}, DomainFault::denominator},
      {"0^(-1/2)", expr::Power{num(0), frac("-1", "2")}, DomainFault::denominator},
      {"(3 - 3)^(-3/5)", expr::Power{zero, frac("-3", "5")}, DomainFault::denominator},
      {"0^(1/2)", expr::Power{num(0), frac("1", "2")}, std::nullopt},
      {"0^2", expr::IntegerPower{num(0), 2}, std::nullopt},
      // A power of a fraction of even denominator is an even root.
      {"(-4)^(1/2)", expr::Power{num(-4), frac("1", "2")}, DomainFault::radicand},
      {"(-9)^(3/2)", expr::Power{num(-9), frac("3", "2")}, DomainFault::radicand},
      {"(-8)^(2/3)", expr::Power{num(-8), frac("2", "3")}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(constant_domain_fault(c.expression, budget), c.fault);
  }
  // The rows of e^(ln 5) − 5 hold the rounding guard only while floating
  // point puts it below zero.
  const std::optional<double> below = approximate_expr_value(e_to_ln_five_less_five(), budget);
  ASSERT_TRUE(below);
  EXPECT_LT(*below, 0.0);
  // And the even root of that zero is zero.
  EXPECT_EQ(approximate_expr_value(expr::Root{e_to_ln_five_less_five()}, budget), 0.0);
  EXPECT_EQ(approximate_expr_value(expr::NthRoot{4, e_to_ln_five_less_five()}, budget), 0.0);
  const Expr surely_below = expr::Add{{e_to_ln_five_less_five(), expr::Negate{frac("1", "1000")}}};
  EXPECT_FALSE(approximate_expr_value(expr::Root{surely_below}, budget));
}

// An even root of an even power of a part with letters has a value for
// every real number; a root of the part itself, an odd root, or an even
// root of a number, is no such root.
TEST(EvenRootOfEvenPower, IsFoundAtAnyDepthInEachOfItsForms) {
  const Expr t = make_symbol("s:t");
  const Expr t_squared = expr::IntegerPower{t, 2};
  const Expr half = frac("1", "2");
  const struct {
    const char* name;
    Expr expression;
    bool found;
  } cases[] = {
      {"4th root of 9t^2", expr::NthRoot{4, expr::Multiply{{num(9), t_squared}}}, true},
      {"sqrt(t^6)", expr::Root{expr::IntegerPower{t, 6}}, true},
      {"(t^2)^(1/2)", expr::Power{t_squared, half}, true},
      {"(t^2)^(3/4)", expr::Power{t_squared, frac("3", "4")}, true},
      {"6th root of |t|/t^4", expr::NthRoot{6, expr::Divide{expr::Absolute{t}, expr::IntegerPower{t, 4}}}, true},
      {"1 + 2 * 4th root of t^2", expr::Add{{num(1), expr::Multiply{{num(2), expr::NthRoot{4, t_squared}}}}}, true},
      {"(t^(2))^(1/2), the 2 a power", expr::Power{expr::Power{t, num(2)}, half}, true},
      // Genuinely restricted, odd, or of a number.
      {"sqrt t", expr::Root{t}, false},
      {"t^(1/2)", expr::Power{t, half}, false},
      {"4th root of 3t^2 * t", expr::NthRoot{4, expr::Multiply{{num(3), t_squared, t}}}, false},
      {"4th root of -t^2", expr::NthRoot{4, expr::Negate{t_squared}}, false},
      {"4th root of t^2 - 1", expr::NthRoot{4, expr::Add{{t_squared, expr::Negate{num(1)}}}}, false},
      {"cube root of t^2", expr::NthRoot{3, t_squared}, false},
      {"(t^2)^(1/3)", expr::Power{t_squared, frac("1", "3")}, false},
      {"sqrt 4", expr::Root{num(4)}, false},
      {"t^2", t_squared, false},
  };
  auto budget = start_computation_budget();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(holds_even_root_of_even_power(c.expression, budget), c.found);
  }
}

}  // namespace
}  // namespace kelvra::core::approximate_test

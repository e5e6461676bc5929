/*
 * Runs evaluate_with_letter_value on small trees built by hand and checks its three kinds of
 * result: a number, no value, and a refusal.
 */
#include "core/letter_value.h"

#include <gtest/gtest.h>

namespace kelvra::core::letter_value_test {
namespace {

Expr x() { return make_symbol("s:x"); }
Expr num(std::int64_t v) { return make_integer(v); }

TEST(EvaluateWithLetterValue, ValuesNoValuesAndFailures) {
  struct Case {
    Expr tree;
    std::int64_t at;
    std::optional<std::string> expected;  // LaTeX of the value; nullopt: no value
  };
  // 1/(x - 2) is tried at 2, where the denominator is 0, and at 3, where it is 1. The last two
  // rows have no children and give the starting values of the fold, whatever the letter is.
  const Case cases[] = {
      {expr::Divide{num(1), expr::Add{{x(), expr::Negate{num(2)}}}}, 2, std::nullopt},
      {expr::Divide{num(1), expr::Add{{x(), expr::Negate{num(2)}}}}, 3, "1"},
      {expr::IntegerPower{x(), 0}, 0, std::nullopt},
      {expr::IntegerPower{x(), 0}, 5, "1"},
      {expr::IntegerPower{x(), -2}, 2, "\\frac{1}{4}"},
      {expr::Absolute{expr::Add{{x(), expr::Negate{num(5)}}}}, 2, "3"},
      {expr::Add{{}}, 7, "0"},
      {expr::Multiply{{}}, 7, "1"},
  };
  for (const auto& c : cases) {
    auto budget = start_computation_budget();
    auto result = evaluate_with_letter_value(c.tree, "s:x", rational_from_integer(c.at), budget);
    // No value is still a success, so the outcome is tested here and the optional inside it below.
    ASSERT_TRUE(result) << result.error().message;
    if (c.expected) {
      ASSERT_TRUE(result->has_value());
      EXPECT_EQ(rational_to_latex(**result), *c.expected);
    } else {
      EXPECT_FALSE(result->has_value());
    }
  }
  // The sum fails on its second symbol, after x has been weighed; the other two are refused as
  // node kinds.
  for (const Expr& refused : {Expr(expr::Add{{x(), make_symbol("s:y")}}), Expr(expr::Root{x()}),
                              Expr(expr::Trig{"sen", x()})}) {
    auto budget = start_computation_budget();
    auto result = evaluate_with_letter_value(refused, "s:x", rational_one(), budget);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, "absolute_unavailable");
    EXPECT_EQ(result.error().message,
              "A line with bars is weighed when it holds sums, products, quotients and powers.");
  }
  // A huge exponent is stopped by the budget, not by a limit of its own.
  auto budget = start_computation_budget();
  // With the letter at 1 each product stays 1, so what stops the walk is the number of steps, not
  // the size of the value.
  auto result = evaluate_with_letter_value(expr::IntegerPower{x(), 1000000}, "s:x", rational_one(), budget);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().code, "computation_limit");
}

}  // namespace
}  // namespace kelvra::core::letter_value_test

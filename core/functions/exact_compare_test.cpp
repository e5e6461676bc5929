#include "core/functions/exact_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kelvra::core::exact_compare_test {
namespace {

namespace fe = function_expr;

constexpr std::string_view kPiLowerDigits = "314159265358979323846264338327950288419716939937510";
constexpr std::string_view kPiBelowLowerDigits = "314159265358979323846264338327950288419716939937509";
constexpr std::string_view kScale50 = "100000000000000000000000000000000000000000000000000";

FunctionExpr num(std::int64_t value) { return fe::Rational{rational_from_integer(value)}; }
FunctionExpr frac(std::string_view numerator, std::string_view denominator) {
  return fe::Rational{rational_from_parts(numerator, denominator).value()};
}
FunctionExpr pi() { return fe::Pi{}; }
FunctionExpr e() { return fe::E{}; }
FunctionExpr neg(FunctionExpr value) { return fe::Negate{std::move(value)}; }
FunctionExpr add(FunctionExpr left, FunctionExpr right) { return fe::Add{std::move(left), std::move(right)}; }
FunctionExpr mul(FunctionExpr left, FunctionExpr right) { return fe::Multiply{std::move(left), std::move(right)}; }
FunctionExpr divide(FunctionExpr left, FunctionExpr right) { return fe::Divide{std::move(left), std::move(right)}; }
FunctionExpr ipow(FunctionExpr base, std::int32_t exponent) { return fe::IntegerPower{std::move(base), exponent}; }
FunctionExpr call(std::string name, FunctionExpr argument) {
  return fe::ElementaryCall{std::move(name), std::move(argument)};
}
FunctionExpr sqrt_of(std::int64_t value) { return call("sqrt", num(value)); }

const char* outcome_name(ExactComparison outcome) {
  switch (outcome) {
    case ExactComparison::less:
      return "less";
    case ExactComparison::equal:
      return "equal";
    case ExactComparison::greater:
      return "greater";
    case ExactComparison::undecided:
      return "undecided";
  }
  return "?";
}

struct CompareCase {
  const char* name;
  FunctionExpr a;
  FunctionExpr b;
  ExactComparison expected;
};

TEST(FunctionsCompareExact, Outcomes) {
  using enum ExactComparison;
  const CompareCase cases[] = {
      {"pi below 355/113", pi(), frac("355", "113"), less},
      {"pi against its own lower constant", pi(), frac(kPiLowerDigits, kScale50), undecided},
      {"pi above the rational under its lower constant", pi(), frac(kPiBelowLowerDigits, kScale50), greater},
      {"rational above pi", frac("22", "7"), pi(), greater},
      {"a value equals itself without enclosure", call("exp", num(2)), call("exp", num(2)), equal},
      {"exp has a sign but no enclosure", call("exp", num(2)), num(7), undecided},
      {"log of a number above 1 is positive", call("log", num(3)), num(0), greater},
      {"log of a number below 1 is negative", call("log", frac("1", "2")), num(0), less},
      {"zero on the left takes the opposite sign", num(0), call("log", num(3)), less},
      {"asin follows its argument", call("asin", frac("1", "3")), call("asin", frac("1", "4")), greater},
      {"acos reverses its argument", call("acos", frac("1", "3")), call("acos", frac("1", "4")), less},
      {"sin has no sign rule and no enclosure", call("sin", num(1)), num(0), undecided},
      {"equal values of different shapes", add(sqrt_of(2), sqrt_of(2)), mul(num(2), sqrt_of(2)), undecided},
      {"pi coefficients", mul(num(2), pi()), mul(num(3), pi()), less},
      {"pi coefficient of a quotient", divide(pi(), num(2)), mul(frac("1", "2"), pi()), equal},
      {"pi against e through enclosures", pi(), e(), greater},
      {"product of signs", mul(neg(pi()), sqrt_of(2)), num(0), less},
      {"quotient of two negatives", divide(neg(pi()), neg(e())), num(0), greater},
      {"a zero factor", mul(num(0), call("sin", num(1))), num(0), undecided},
      {"undecided factor falls to enclosures", mul(call("sin", num(1)), num(2)), num(0), undecided},
      {"a zero divisor", divide(num(1), num(0)), num(0), undecided},
      {"negated rational", neg(num(3)), num(0), less},
      {"sqrt 2 above 1.41421356", sqrt_of(2), frac("141421356", "100000000"), greater},
      {"sqrt 2 below 1.4142135624", sqrt_of(2), frac("14142135624", "10000000000"), less},
      {"sqrt follows its argument", sqrt_of(2), sqrt_of(3), less},
      {"square of a square root is not a single point", ipow(sqrt_of(2), 2), num(2), undecided},
      {"rational order", frac("-1", "3"), frac("-1", "4"), less},
  };
  for (const CompareCase& test : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto outcome = functions_compare_exact(test.a, test.b, budget);
    ASSERT_TRUE(outcome.has_value()) << test.name << ": " << outcome.error();
    EXPECT_STREQ(outcome_name(*outcome), outcome_name(test.expected)) << test.name;
  }
}

TEST(FunctionsCompareExact, ZeroFactorIsEqualOnlyWhenTheOtherSignIsKnown) {
  ComputationBudget budget = start_computation_budget();
  EXPECT_EQ(functions_compare_exact(mul(num(0), pi()), num(0), budget), ExactComparison::equal);
}

TEST(FunctionsCompareExact, EveryComparisonChargesOneStep) {
  ComputationBudget budget = start_computation_budget();
  ASSERT_TRUE(functions_compare_exact(call("exp", num(2)), call("exp", num(2)), budget).has_value());
  EXPECT_EQ(budget.steps, 1u);
  // log 3 against 0 nests a comparison of 3 with 1.
  ASSERT_TRUE(functions_compare_exact(call("log", num(3)), num(0), budget).has_value());
  EXPECT_EQ(budget.steps, 3u);
}

TEST(FunctionsCompareExact, CancelEndsTheComparison) {
  ComputationBudget budget = start_computation_budget();
  budget.cancel_flag->store(true);
  const auto outcome = functions_compare_exact(pi(), e(), budget);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().code, "canceled");
}

TEST(FunctionsCompareExact, PowerBeyondTheEnclosureBitsFails) {
  ComputationBudget budget = start_computation_budget();
  const auto outcome = functions_compare_exact(ipow(ipow(pi(), 16), 16), num(1), budget);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), (MathError{"computation_limit", "Exact comparison reached its enclosure limit."}));
}

FunctionExpr negations_of_pi(int count) {
  FunctionExpr value = pi();
  for (int i = 0; i < count; ++i) value = neg(std::move(value));
  return value;
}

TEST(FunctionsEncloseExact, DepthLimit) {
  ComputationBudget budget = start_computation_budget();
  // The innermost node of 64 negations sits at depth 64, which still passes.
  EXPECT_TRUE(functions_enclose_exact(negations_of_pi(64), budget, 0).has_value());
  const auto deeper = functions_enclose_exact(negations_of_pi(65), budget, 0);
  ASSERT_FALSE(deeper.has_value());
  EXPECT_EQ(deeper.error(), (MathError{"computation_limit", "Exact comparison reached its depth limit."}));
}

struct EnclosureCase {
  const char* name;
  FunctionExpr value;
  std::optional<std::pair<std::string, std::string>> expected;  // lower, upper as "n/d" texts
};

TEST(FunctionsEncloseExact, Enclosures) {
  const FunctionExpr tiny_around_zero = add(pi(), neg(pi()));
  const EnclosureCase cases[] = {
      {"rational point", frac("-2", "3"), std::pair{"-2/3", "-2/3"}},
      {"pi", pi(),
       std::pair{
           "31415926535897932384626433832795028841971693993751/10000000000000000000000000000000000000000000000000",
           "314159265358979323846264338327950288419716939937511/100000000000000000000000000000000000000000000000000"}},
      {"negate swaps the ends", neg(num(2)), std::pair{"-2", "-2"}},
      {"sqrt on the 10^-40 grid", sqrt_of(4),
       std::pair{"2",
                 "20000000000000000000000000000000000000001/"
                 "10000000000000000000000000000000000000000"}},
      {"power 0 of a base around zero", ipow(tiny_around_zero, 0), std::pair{"0", "1"}},
      {"power 0 of a base away from zero", ipow(pi(), 0), std::pair{"1", "1"}},
      {"even power of a negative base", ipow(num(-3), 2), std::pair{"9", "9"}},
      {"quotient by a positive rational", divide(num(1), num(4)), std::pair{"1/4", "1/4"}},
      {"product of signs mixed", mul(num(-2), num(3)), std::pair{"-6", "-6"}},
      {"exponent 17", ipow(num(2), 17), std::nullopt},
      {"exponent -1", ipow(num(2), -1), std::nullopt},
      {"divisor enclosure holds zero", divide(num(1), tiny_around_zero), std::nullopt},
      {"sqrt of a negative", sqrt_of(-1), std::nullopt},
      {"other calls", call("exp", num(0)), std::nullopt},
      {"symbols", FunctionExpr{fe::Symbol{"s:x"}}, std::nullopt},
      {"an operand without enclosure", add(num(1), call("log", num(2))), std::nullopt},
  };
  for (const EnclosureCase& test : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto enclosure = functions_enclose_exact(test.value, budget, 0);
    ASSERT_TRUE(enclosure.has_value()) << test.name << ": " << enclosure.error();
    ASSERT_EQ(enclosure->has_value(), test.expected.has_value()) << test.name;
    if (!test.expected) continue;
    EXPECT_EQ((*enclosure)->lower.get_str(), test.expected->first) << test.name;
    EXPECT_EQ((*enclosure)->upper.get_str(), test.expected->second) << test.name;
  }
}

TEST(FunctionsEncloseExact, ProductOfPiWithItselfTakesTheCornerProducts) {
  ComputationBudget budget = start_computation_budget();
  const auto pi_alone = functions_enclose_exact(pi(), budget, 0).value().value();
  const auto square = functions_enclose_exact(mul(pi(), pi()), budget, 0).value().value();
  EXPECT_EQ(square.lower, pi_alone.lower * pi_alone.lower);
  EXPECT_EQ(square.upper, pi_alone.upper * pi_alone.upper);
}

TEST(FunctionsEncloseExact, SecondOperandFailureIsNotHiddenByTheFirstsAbsence) {
  ComputationBudget budget = start_computation_budget();
  const auto outcome = functions_enclose_exact(add(call("exp", num(1)), ipow(ipow(pi(), 16), 16)), budget, 0);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().message, "Exact comparison reached its enclosure limit.");
}

struct PiCoefficientCase {
  const char* name;
  FunctionExpr value;
  std::optional<std::string> expected;
};

TEST(FunctionsPiCoefficient, Shapes) {
  const PiCoefficientCase cases[] = {
      {"zero", num(0), "0"},
      {"other rational", num(2), std::nullopt},
      {"pi", pi(), "1"},
      {"negated product", neg(mul(frac("1", "2"), pi())), "-1/2"},
      {"quotient by a rational", divide(pi(), num(3)), "1/3"},
      {"nested", mul(num(3), divide(neg(pi()), num(4))), "-3/4"},
      {"rational on the right", mul(pi(), num(2)), std::nullopt},
      {"e", e(), std::nullopt},
      {"zero divisor", divide(pi(), num(0)), std::nullopt},
      {"sum", add(pi(), pi()), std::nullopt},
  };
  for (const PiCoefficientCase& test : cases) {
    const auto coefficient = functions_pi_coefficient(test.value);
    ASSERT_EQ(coefficient.has_value(), test.expected.has_value()) << test.name;
    if (coefficient) {
      EXPECT_EQ(coefficient->as_mpq().get_str(), *test.expected) << test.name;
    }
  }
}

}  // namespace
}  // namespace kelvra::core::exact_compare_test

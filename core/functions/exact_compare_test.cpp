/*
 * Checks how exact values are ordered, enclosed between rationals and read as multiples of π, with
 * hand-built expression trees as input. The comparison tests cover orders that can be settled as
 * well as inputs that must stay undecided, and the enclosure tests look at the bounds some of
 * those orders rest on. Three outcomes are kept apart: a result, the absence of one, and an error
 * such as a reached limit. Steps add up in a ComputationBudget, so the table tests that take a
 * budget start a new one per case, while the step-counting test shares one on purpose.
 */
#include "core/functions/exact_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/functions/testing/exact_values.h"

namespace kelvra::core::exact_compare_test {
namespace {

using namespace kelvra::core::testing;
namespace fe = function_expr;

// Over kScale50 this is π cut after 50 decimals, which is also the lower end of π's enclosure. It
// must change together with the bounds expected in the Enclosures test.
constexpr std::string_view kPiLowerDigits = "314159265358979323846264338327950288419716939937510";
// One unit of 10^-50 under the lower end, the nearest value on this grid that π can be shown to
// exceed.
constexpr std::string_view kPiBelowLowerDigits = "314159265358979323846264338327950288419716939937509";
constexpr std::string_view kScale50 = "100000000000000000000000000000000000000000000000000";

// The call stays in the tree as it is: sqrt_of(4) is enclosed as a square root, not as the
// rational 2.
FunctionExpr sqrt_of(std::int64_t value) { return fx_call("sqrt", fx_num(value)); }

// Turns an outcome into text so that a failed expectation prints a word instead of a number.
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

// Each row is compared in one direction only, so a rule that works on either side needs a row for
// each side, as the two log 3 rows do.
TEST(FunctionsCompareExact, Outcomes) {
  using enum ExactComparison;
  // Undecided rows matter as much as the others. π spans [L, L + 10^-50], so against L itself the
  // ranges touch and nothing is proved, while L - 10^-50 lies strictly below and gives greater. √2
  // + √2 and 2·√2 are equal, yet their enclosures have width and overlap, so equality cannot be
  // claimed. The acos row gives less although 1/3 > 1/4, because acos falls as its argument grows.
  const CompareCase cases[] = {
      {"pi below 355/113", fx_pi(), fx_frac("355", "113"), less},
      {"pi against its own lower constant", fx_pi(), fx_frac(kPiLowerDigits, kScale50), undecided},
      {"pi above the rational under its lower constant", fx_pi(), fx_frac(kPiBelowLowerDigits, kScale50), greater},
      {"rational above pi", fx_frac("22", "7"), fx_pi(), greater},
      {"a value equals itself without enclosure", fx_call("exp", fx_num(2)), fx_call("exp", fx_num(2)), equal},
      {"exp has a sign but no enclosure", fx_call("exp", fx_num(2)), fx_num(7), undecided},
      {"log of a number above 1 is positive", fx_call("log", fx_num(3)), fx_num(0), greater},
      {"log of a number below 1 is negative", fx_call("log", fx_frac("1", "2")), fx_num(0), less},
      {"zero on the left takes the opposite sign", fx_num(0), fx_call("log", fx_num(3)), less},
      {"asin follows its argument", fx_call("asin", fx_frac("1", "3")), fx_call("asin", fx_frac("1", "4")), greater},
      {"acos reverses its argument", fx_call("acos", fx_frac("1", "3")), fx_call("acos", fx_frac("1", "4")), less},
      {"sin has no sign rule and no enclosure", fx_call("sin", fx_num(1)), fx_num(0), undecided},
      {"equal values of different shapes", fx_add(sqrt_of(2), sqrt_of(2)), fx_mul(fx_num(2), sqrt_of(2)), undecided},
      {"pi coefficients", fx_mul(fx_num(2), fx_pi()), fx_mul(fx_num(3), fx_pi()), less},
      {"pi coefficient of a quotient", fx_div(fx_pi(), fx_num(2)), fx_mul(fx_frac("1", "2"), fx_pi()), equal},
      {"pi against e through enclosures", fx_pi(), fx_e(), greater},
      {"product of signs", fx_mul(fx_neg(fx_pi()), sqrt_of(2)), fx_num(0), less},
      {"quotient of two negatives", fx_div(fx_neg(fx_pi()), fx_neg(fx_e())), fx_num(0), greater},
      {"a zero factor", fx_mul(fx_num(0), fx_call("sin", fx_num(1))), fx_num(0), undecided},
      {"undecided factor falls to enclosures", fx_mul(fx_call("sin", fx_num(1)), fx_num(2)), fx_num(0), undecided},
      {"a zero divisor", fx_div(fx_num(1), fx_num(0)), fx_num(0), undecided},
      {"negated rational", fx_neg(fx_num(3)), fx_num(0), less},
      {"sqrt 2 above 1.41421356", sqrt_of(2), fx_frac("141421356", "100000000"), greater},
      {"sqrt 2 below 1.4142135624", sqrt_of(2), fx_frac("14142135624", "10000000000"), less},
      {"sqrt follows its argument", sqrt_of(2), sqrt_of(3), less},
      {"square of a square root is not a single point", fx_ipow(sqrt_of(2), 2), fx_num(2), undecided},
      {"rational order", fx_frac("-1", "3"), fx_frac("-1", "4"), less},
  };
  for (const CompareCase& test : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto outcome = functions_compare_exact(test.a, test.b, budget);
    // Stops the whole test on an error, because the next line dereferences the outcome.
    ASSERT_TRUE(outcome.has_value()) << test.name << ": " << outcome.error();
    EXPECT_STREQ(outcome_name(*outcome), outcome_name(test.expected)) << test.name;
  }
}

// The counterpart of the zero-factor row in the table: 0·sin(1) stays undecided because the sign
// of sin(1) is unknown, while π is known to be positive and so 0·π equals 0.
TEST(FunctionsCompareExact, ZeroFactorIsEqualOnlyWhenTheOtherSignIsKnown) {
  ComputationBudget budget = start_computation_budget();
  // Comparing the outcome directly with a value also fails the test if the outcome holds an error.
  EXPECT_EQ(functions_compare_exact(fx_mul(fx_num(0), fx_pi()), fx_num(0), budget), ExactComparison::equal);
}

TEST(FunctionsCompareExact, EveryComparisonChargesOneStep) {
  ComputationBudget budget = start_computation_budget();
  ASSERT_TRUE(functions_compare_exact(fx_call("exp", fx_num(2)), fx_call("exp", fx_num(2)), budget).has_value());
  // Equal trees are settled within the outer call, so no nested comparison adds a step.
  EXPECT_EQ(budget.steps, 1u);
  // log 3 against 0 nests a comparison of 3 with 1.
  ASSERT_TRUE(functions_compare_exact(fx_call("log", fx_num(3)), fx_num(0), budget).has_value());
  // The count runs on from 1: one step for log 3 against 0 and one for the nested 3 against 1 make
  // 3.
  EXPECT_EQ(budget.steps, 3u);
}

TEST(FunctionsCompareExact, CancelEndsTheComparison) {
  ComputationBudget budget = start_computation_budget();
  // The flag is raised before the call, so the comparison has to notice it by itself and report
  // the budget's error instead of an order.
  budget.cancel_flag->store(true);
  const auto outcome = functions_compare_exact(fx_pi(), fx_e(), budget);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().code, "canceled");
}

// Both exponents are 16, the largest allowed, so the bit limit and not the power limit must stop
// this. The upper bound of π has the denominator 10^50; its 16th power, 10^800, takes 2658 bits
// and fits in 4096, but the second power would need about sixteen times as many.
TEST(FunctionsCompareExact, PowerBeyondTheEnclosureBitsFails) {
  ComputationBudget budget = start_computation_budget();
  const auto outcome = functions_compare_exact(fx_ipow(fx_ipow(fx_pi(), 16), 16), fx_num(1), budget);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error(), (MathError{"computation_limit", "Exact comparison reached its enclosure limit."}));
}

// Builds a chain with π at depth count, counting the root as 0. The depth tests rely on the
// negations staying in the tree and not cancelling in pairs.
FunctionExpr negations_of_pi(int count) {
  FunctionExpr value = fx_pi();
  for (int i = 0; i < count; ++i) value = fx_neg(std::move(value));
  return value;
}

TEST(FunctionsEncloseExact, DepthLimit) {
  ComputationBudget budget = start_computation_budget();
  // The innermost node of 64 negations sits at depth 64, which still passes.
  EXPECT_TRUE(functions_enclose_exact(negations_of_pi(64), budget, 0).has_value());
  // One more negation puts π at depth 65, past the limit, and this has to be an error and not a
  // missing enclosure.
  const auto deeper = functions_enclose_exact(negations_of_pi(65), budget, 0);
  ASSERT_FALSE(deeper.has_value());
  EXPECT_EQ(deeper.error(), (MathError{"computation_limit", "Exact comparison reached its depth limit."}));
}

// An empty expected value means that the call succeeds and reports no enclosure; errors have tests
// of their own.
struct EnclosureCase {
  const char* name;
  FunctionExpr value;
  std::optional<std::pair<std::string, std::string>> expected;  // lower, upper as "n/d" texts
};

TEST(FunctionsEncloseExact, Enclosures) {
  // Interval addition does not see that both operands are the same π, so the result is [-10^-50,
  // 10^-50] and not the point 0. That gives a base and a divisor whose range holds zero.
  const FunctionExpr tiny_around_zero = fx_add(fx_pi(), fx_neg(fx_pi()));
  const EnclosureCase cases[] = {
      {"rational point", fx_frac("-2", "3"), std::pair{"-2/3", "-2/3"}},
      {"pi", fx_pi(),
       std::pair{
           "31415926535897932384626433832795028841971693993751/10000000000000000000000000000000000000000000000000",
           "314159265358979323846264338327950288419716939937511/100000000000000000000000000000000000000000000000000"}},
      {"negate swaps the ends", fx_neg(fx_num(2)), std::pair{"-2", "-2"}},
      {"sqrt on the 10^-40 grid", sqrt_of(4),
       std::pair{"2",
                 "20000000000000000000000000000000000000001/"
                 "10000000000000000000000000000000000000000"}},
      {"power 0 of a base around zero", fx_ipow(tiny_around_zero, 0), std::pair{"0", "1"}},
      {"power 0 of a base away from zero", fx_ipow(fx_pi(), 0), std::pair{"1", "1"}},
      {"even power of a negative base", fx_ipow(fx_num(-3), 2), std::pair{"9", "9"}},
      {"quotient by a positive rational", fx_div(fx_num(1), fx_num(4)), std::pair{"1/4", "1/4"}},
      {"product of signs mixed", fx_mul(fx_num(-2), fx_num(3)), std::pair{"-6", "-6"}},
      {"exponent 17", fx_ipow(fx_num(2), 17), std::nullopt},
      {"exponent -1", fx_ipow(fx_num(2), -1), std::nullopt},
      {"divisor enclosure holds zero", fx_div(fx_num(1), tiny_around_zero), std::nullopt},
      {"sqrt of a negative", sqrt_of(-1), std::nullopt},
      {"other calls", fx_call("exp", fx_num(0)), std::nullopt},
      {"symbols", FunctionExpr{fe::Symbol{"s:x"}}, std::nullopt},
      {"an operand without enclosure", fx_add(fx_num(1), fx_call("log", fx_num(2))), std::nullopt},
  };
  for (const EnclosureCase& test : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto enclosure = functions_enclose_exact(test.value, budget, 0);
    // Two layers are unwrapped in turn: the outcome may hold an error, and the optional inside it
    // may be empty.
    ASSERT_TRUE(enclosure.has_value()) << test.name << ": " << enclosure.error();
    ASSERT_EQ(enclosure->has_value(), test.expected.has_value()) << test.name;
    if (!test.expected) continue;
    // GMP prints a rational without its denominator when that is 1, so whole bounds are written as
    // "9" and not "9/1".
    EXPECT_EQ((*enclosure)->lower.get_str(), test.expected->first) << test.name;
    EXPECT_EQ((*enclosure)->upper.get_str(), test.expected->second) << test.name;
  }
}

// With both ends of π positive, the smallest corner product is lower·lower and the largest is
// upper·upper. The rationals are compared exactly, so a widened or rounded bound would show.
TEST(FunctionsEncloseExact, ProductOfPiWithItselfTakesTheCornerProducts) {
  ComputationBudget budget = start_computation_budget();
  const auto pi_alone = functions_enclose_exact(fx_pi(), budget, 0).value().value();
  const auto square = functions_enclose_exact(fx_mul(fx_pi(), fx_pi()), budget, 0).value().value();
  EXPECT_EQ(square.lower, pi_alone.lower * pi_alone.lower);
  EXPECT_EQ(square.upper, pi_alone.upper * pi_alone.upper);
}

// exp(1) on the left has no enclosure, and the power on the right breaks the bit limit. Returning
// none as soon as the left side is absent would hide that error.
TEST(FunctionsEncloseExact, SecondOperandFailureIsNotHiddenByTheFirstsAbsence) {
  ComputationBudget budget = start_computation_budget();
  const auto outcome =
      functions_enclose_exact(fx_add(fx_call("exp", fx_num(1)), fx_ipow(fx_ipow(fx_pi(), 16), 16)), budget, 0);
  ASSERT_FALSE(outcome.has_value());
  EXPECT_EQ(outcome.error().message, "Exact comparison reached its enclosure limit.");
}

struct PiCoefficientCase {
  const char* name;
  FunctionExpr value;
  std::optional<std::string> expected;
};

// Only the shape is read, not the value: π·2 and π + π are both 2π but give none. The nested row
// multiplies through as 3·(-1/4) = -3/4, and the rational 0 counts as 0·π.
TEST(FunctionsPiCoefficient, Shapes) {
  const PiCoefficientCase cases[] = {
      {"zero", fx_num(0), "0"},
      {"other rational", fx_num(2), std::nullopt},
      {"pi", fx_pi(), "1"},
      {"negated product", fx_neg(fx_mul(fx_frac("1", "2"), fx_pi())), "-1/2"},
      {"quotient by a rational", fx_div(fx_pi(), fx_num(3)), "1/3"},
      {"nested", fx_mul(fx_num(3), fx_div(fx_neg(fx_pi()), fx_num(4))), "-3/4"},
      {"rational on the right", fx_mul(fx_pi(), fx_num(2)), std::nullopt},
      {"e", fx_e(), std::nullopt},
      {"zero divisor", fx_div(fx_pi(), fx_num(0)), std::nullopt},
      {"sum", fx_add(fx_pi(), fx_pi()), std::nullopt},
  };
  for (const PiCoefficientCase& test : cases) {
    const auto coefficient = functions_pi_coefficient(test.value);
    ASSERT_EQ(coefficient.has_value(), test.expected.has_value()) << test.name;
    if (coefficient) {
      // Presence was matched just above, so expected holds a text whenever coefficient holds a
      // value.
      EXPECT_EQ(coefficient->as_mpq().get_str(), *test.expected) << test.name;
    }
  }
}

}  // namespace
}  // namespace kelvra::core::exact_compare_test

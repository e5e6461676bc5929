/*
 * Checks the exact operations by comparing the printed shape of each result with an expected
 * string. Most tests are tables: every row runs its operation while the table is built, and
 * expect_shapes then compares the rows one by one. Failures are printed as text too, so values and
 * errors share a table. The last two tests look at the computation budget directly, covering the
 * order of the limit check, the step count and cancellation.
 */
#include "core/functions/exact_arithmetic.h"

#include <gtest/gtest.h>

#include <string>

#include "core/functions/testing/exact_values.h"

namespace kelvra::core::exact_arithmetic_test {
namespace {

using namespace kelvra::core::testing;

// The shape of a value, or "code: message" of a failure.
std::string outcome_text(const MathOutcome<FunctionExpr>& outcome) {
  if (!outcome) return outcome.error().code + ": " + outcome.error().message;
  return exact_shape(*outcome);
}

FunctionExpr sin_of(std::int64_t value) { return fx_call("sin", fx_num(value)); }
FunctionExpr sqrt_of(std::int64_t value) { return fx_call("sqrt", fx_num(value)); }
// Puts the rational on the left, the side where functions_pi_coefficient and the product rules
// look for it.
FunctionExpr pi_times(std::string_view numerator, std::string_view denominator) {
  return fx_mul(fx_frac(numerator, denominator), fx_pi());
}

// `result` holds a finished outcome, not a deferred call. Rows that share a budget therefore spend
// it in table order, before the first comparison is made.
struct ShapeCase {
  const char* name;
  MathOutcome<FunctionExpr> result;
  std::string expected;
};

void expect_shapes(const std::vector<ShapeCase>& cases) {
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row by its
  // name.
  for (const ShapeCase& test : cases) EXPECT_EQ(outcome_text(test.result), test.expected) << test.name;
}

// Negation flips a rational left factor without simplifying the product, which is why 1 * sin(1)
// keeps its 1. A rational on the right is not recognised as a factor, so that product is wrapped
// whole.
TEST(FunctionsNegateExact, Shapes) {
  expect_shapes({
      {"rational in place", functions_negate_exact(fx_num(3)), "-3"},
      {"zero", functions_negate_exact(fx_num(0)), "0"},
      {"double negation", functions_negate_exact(fx_neg(sin_of(1))), "sin(1)"},
      {"rational factor flips", functions_negate_exact(fx_mul(fx_num(-1), sin_of(1))), "(1 * sin(1))"},
      {"rational on the right is not a factor", functions_negate_exact(fx_mul(sin_of(1), fx_num(2))),
       "-((sin(1) * 2))"},
      {"plain node", functions_negate_exact(sqrt_of(2)), "-(sqrt(2))"},
  });
}

// The halves of π add to coefficient 1, which multiplication drops, so the shape is pi and not (1
// * pi). Gathering works one way only: (1 + x) + 2 becomes 3 + x, while 2 + (1 + x) stays nested
// because only the left operand is opened.
TEST(FunctionsAddExact, Shapes) {
  expect_shapes({
      {"zero on the left", functions_add_exact(fx_num(0), sin_of(1)), "sin(1)"},
      {"zero on the right", functions_add_exact(sin_of(1), fx_num(0)), "sin(1)"},
      {"rationals", functions_add_exact(fx_frac("1", "2"), fx_frac("1", "3")), "5/6"},
      {"a root and its negation", functions_add_exact(sqrt_of(2), fx_neg(sqrt_of(2))), "0"},
      {"pi and its negation", functions_add_exact(fx_pi(), fx_neg(fx_pi())), "0"},
      {"pi twice", functions_add_exact(fx_pi(), fx_pi()), "(2 * pi)"},
      {"multiples of pi", functions_add_exact(pi_times("1", "2"), pi_times("1", "3")), "(5/6 * pi)"},
      {"halves of pi", functions_add_exact(pi_times("1", "2"), pi_times("1", "2")), "pi"},
      {"rational term moves left", functions_add_exact(fx_sym("s:x"), fx_num(1)), "(1 + s:x)"},
      {"rational terms gather", functions_add_exact(fx_add(fx_num(1), fx_sym("s:x")), fx_num(2)), "(3 + s:x)"},
      {"rational on the left is not gathered", functions_add_exact(fx_num(2), fx_add(fx_num(1), fx_sym("s:x"))),
       "(2 + (1 + s:x))"},
      {"plain sum", functions_add_exact(sqrt_of(2), sqrt_of(3)), "(sqrt(2) + sqrt(3))"},
  });
}

// These rows fix the order of the product rules. In the row on like factors, √2 · (2 · √2) is
// built first and keeps its inner 2; the outer 2 then finds √2, not a rational, on the left of
// that product, so nothing merges and both factors of 2 remain.
TEST(FunctionsMultiplyExact, Shapes) {
  expect_shapes({
      {"zero on the left", functions_multiply_exact(fx_num(0), sin_of(1)), "0"},
      {"zero on the right", functions_multiply_exact(sin_of(1), fx_num(0)), "0"},
      {"one", functions_multiply_exact(fx_num(1), sin_of(1)), "sin(1)"},
      {"rationals", functions_multiply_exact(fx_frac("2", "3"), fx_frac("3", "4")), "1/2"},
      {"a root times itself", functions_multiply_exact(sqrt_of(3), sqrt_of(3)), "3"},
      {"different roots", functions_multiply_exact(sqrt_of(3), sqrt_of(2)), "(sqrt(3) * sqrt(2))"},
      {"negation on the left", functions_multiply_exact(fx_neg(sin_of(1)), sin_of(2)), "(-1 * (sin(1) * sin(2)))"},
      {"negation on the right", functions_multiply_exact(sin_of(1), fx_neg(sin_of(2))), "(-1 * (sin(1) * sin(2)))"},
      {"two negations cancel", functions_multiply_exact(fx_neg(sin_of(1)), fx_neg(sin_of(2))), "(sin(1) * sin(2))"},
      {"rational factor moves left", functions_multiply_exact(sqrt_of(2), fx_num(3)), "(3 * sqrt(2))"},
      {"rational factors gather", functions_multiply_exact(fx_num(2), fx_mul(fx_num(3), sqrt_of(2))), "(6 * sqrt(2))"},
      {"factor stays inside", functions_multiply_exact(fx_pi(), fx_mul(fx_num(3), sqrt_of(2))), "(pi * (3 * sqrt(2)))"},
      {"factor of the left product moves out", functions_multiply_exact(fx_mul(fx_num(2), sqrt_of(2)), sqrt_of(3)),
       "(2 * (sqrt(2) * sqrt(3)))"},
      {"like factors are not collected",
       functions_multiply_exact(fx_mul(fx_num(2), sqrt_of(2)), fx_mul(fx_num(2), sqrt_of(2))),
       "(2 * (sqrt(2) * (2 * sqrt(2))))"},
      {"products nest to the right",
       functions_multiply_exact(fx_mul(fx_num(2), fx_pi()), fx_mul(fx_num(3), sqrt_of(2))),
       "(2 * (pi * (3 * sqrt(2))))"},
      {"plain product", functions_multiply_exact(fx_e(), fx_pi()), "(e * pi)"},
  });
}

// sin(1) stands for a value whose sign the comparison cannot settle: it has no sign rule and no
// enclosure. The rows with it show that the divisor check runs before the shortcuts for equal
// operands and a zero numerator. √2 and √3 pass that check because their enclosures lie above
// zero.
TEST(FunctionsDivideExact, Shapes) {
  ComputationBudget budget = start_computation_budget();
  expect_shapes({
      {"a nonzero value over itself", functions_divide_exact(sqrt_of(2), sqrt_of(2), budget), "1"},
      {"zero divisor", functions_divide_exact(sqrt_of(2), fx_num(0), budget),
       "undefined_expression: Division by zero is undefined."},
      {"undecided divisor even under zero", functions_divide_exact(fx_num(0), sin_of(1), budget),
       "condition_unavailable: The divisor has not been established nonzero."},
      {"undecided value over itself", functions_divide_exact(sin_of(1), sin_of(1), budget),
       "condition_unavailable: The divisor has not been established nonzero."},
      {"multiples of pi", functions_divide_exact(fx_pi(), pi_times("2", "1"), budget), "1/2"},
      {"zero over pi", functions_divide_exact(fx_num(0), fx_pi(), budget), "0"},
      {"over a rational", functions_divide_exact(sqrt_of(2), fx_num(4), budget), "(1/4 * sqrt(2))"},
      {"over a reciprocal", functions_divide_exact(sqrt_of(2), fx_div(fx_num(1), sqrt_of(3)), budget),
       "(sqrt(2) * sqrt(3))"},
      {"plain quotient", functions_divide_exact(sqrt_of(2), sqrt_of(3), budget), "(sqrt(2) / sqrt(3))"},
      {"e over pi", functions_divide_exact(fx_e(), fx_pi(), budget), "(e / pi)"},
  });
}

// 2^255 fits because it needs 256 bits. 2^1024 already fails when 2^128 is squared, long before
// the last bit. Zero to a negative power is a rational base, so its error comes from the rational
// division and carries a different code than a zero divisor does. In the last row √2 · √3 - √6 is
// zero in value, but its enclosure only surrounds zero, so the base stays undecided.
TEST(FunctionsIntegerPowerExact, Shapes) {
  ComputationBudget budget = start_computation_budget();
  expect_shapes({
      {"2^255 fits", functions_integer_power_exact(fx_num(2), 255, budget),
       "57896044618658097711785492504343953926634992332820282019728792003956564819968"},
      {"2^1024 leaves the bound", functions_integer_power_exact(fx_num(2), 1024, budget),
       "invalid_expression: This operation exceeds the 256-bit exact integer limit."},
      {"negative exponent", functions_integer_power_exact(fx_frac("2", "3"), -3, budget), "27/8"},
      {"odd power of a negative", functions_integer_power_exact(fx_num(-2), 3, budget), "-8"},
      {"undecided base to the zeroth", functions_integer_power_exact(sin_of(1), 0, budget), "1"},
      {"zero to the zeroth", functions_integer_power_exact(fx_num(0), 0, budget),
       "undefined_expression: Zero to the zeroth power is undefined."},
      {"zero to a negative power", functions_integer_power_exact(fx_num(0), -1, budget),
       "invalid_expression: Division by zero is undefined."},
      {"first power", functions_integer_power_exact(sin_of(1), 1, budget), "sin(1)"},
      {"square of a root", functions_integer_power_exact(sqrt_of(5), 2, budget), "5"},
      {"cube of a root", functions_integer_power_exact(sqrt_of(5), 3, budget), "(sqrt(5) ^ 3)"},
      {"negative power of a positive root", functions_integer_power_exact(sqrt_of(2), -3, budget), "(sqrt(2) ^ -3)"},
      {"negative power of an undecided base", functions_integer_power_exact(sin_of(1), -2, budget),
       "condition_unavailable: The divisor has not been established nonzero."},
      {"negative power of a zero not folded to 0",
       functions_integer_power_exact(fx_add(fx_mul(sqrt_of(2), sqrt_of(3)), fx_neg(sqrt_of(6))), -1, budget),
       "condition_unavailable: The divisor has not been established nonzero."},
  });
}

// Base zero is chosen so that any later step would fail or charge the budget; the untouched step
// count shows that the limit is tested first.
TEST(FunctionsIntegerPowerExact, ExponentLimitComesBeforeAnyWork) {
  // Both signs are tried because the limit applies to the magnitude.
  for (const std::int32_t exponent : {1025, -1025}) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(outcome_text(functions_integer_power_exact(fx_num(0), exponent, budget)),
              "computation_limit: Integer exponent exceeds 1,024.");
    EXPECT_EQ(budget.steps, 0u);
  }
  ComputationBudget budget = start_computation_budget();
  // 1,024 itself is allowed, and base 1 keeps the rational bound out of the way.
  EXPECT_EQ(outcome_text(functions_integer_power_exact(fx_num(1), 1024, budget)), "1");
}

TEST(FunctionsIntegerPowerExact, OneStepPerExponentBit) {
  ComputationBudget budget = start_computation_budget();
  EXPECT_EQ(outcome_text(functions_integer_power_exact(fx_num(3), 5, budget)), "243");
  // 5 is 101 in binary, so the loop runs three times and charges one step each time.
  EXPECT_EQ(budget.steps, 3u);
  // The flag is seen at the next budget check, which for a rational base is the first pass of the
  // power loop. No partial product is returned.
  budget.cancel_flag->store(true);
  EXPECT_EQ(outcome_text(functions_integer_power_exact(fx_num(3), 5, budget)),
            "canceled: The calculation was canceled.");
}

}  // namespace
}  // namespace kelvra::core::exact_arithmetic_test

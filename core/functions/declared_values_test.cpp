/*
 * Checks the three evaluations on closed expressions, on free symbols that must fail, and on signs
 * the comparison cannot settle. Each exact case starts its own budget, so work charged in one case
 * does not count against the next.
 */
#include "core/functions/declared_values.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/functions/testing/exact_values.h"

namespace kelvra::core::declared_values_test {
namespace {

using testing::exact_shape;
using testing::fx_call;
using testing::fx_div;
using testing::fx_frac;
using testing::fx_neg;
using testing::fx_num;
using testing::fx_pi;
using testing::fx_sym;

// The expected shapes also pin the folding: 1/2·pi + 0 keeps no zero term, and 2·(pi/4) + 1
// becomes 1 + 1/2·pi with the rational term first.
TEST(FunctionsEvaluateAffineExact, Values) {
  const struct {
    const char* name;
    FunctionExpr a, b, t;
    const char* expected;
  } cases[] = {
      {"rationals", fx_num(2), fx_neg(fx_num(1)), fx_num(3), "5"},
      {"scaled pi end", fx_frac("1", "2"), fx_num(0), fx_pi(), "(1/2 * pi)"},
      {"shifted pi end", fx_num(2), fx_num(1), fx_div(fx_pi(), fx_num(4)), "(1 + (1/2 * pi))"},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto value = functions_evaluate_affine_exact(test.a, test.b, test.t, budget);
    ASSERT_TRUE(value.has_value()) << test.name << ": " << value.error();
    EXPECT_EQ(exact_shape(*value), test.expected) << test.name;
  }
  ComputationBudget budget = start_computation_budget();
  // Nothing is bound during evaluation, so the symbol in t has no value and the whole call must
  // fail instead of returning a partly evaluated sum.
  const auto unbound = functions_evaluate_affine_exact(fx_num(1), fx_num(0), fx_sym("s:u"), budget);
  ASSERT_FALSE(unbound.has_value());
  EXPECT_EQ(unbound.error().code, "missing_input");
}

TEST(FunctionsEvaluateNumericClosed, ValueOrFailure) {
  const auto value = functions_evaluate_numeric_closed(fx_div(fx_pi(), fx_num(2)));
  ASSERT_TRUE(value.has_value());
  EXPECT_DOUBLE_EQ(*value, std::acos(-1.0) / 2);
  EXPECT_FALSE(functions_evaluate_numeric_closed(fx_sym("s:x")).has_value());
}

// sin 1 is about 0.84 and so positive, yet false is expected because its order against 0 stays
// undecided.
TEST(FunctionsIsNonnegativeExact, OnlyProvenOrderCounts) {
  const struct {
    const char* name;
    FunctionExpr value;
    bool expected;
  } cases[] = {
      {"zero", fx_num(0), true},
      {"pi", fx_pi(), true},
      {"negative", fx_neg(fx_num(1)), false},
      {"undecided sign", fx_call("sin", fx_num(1)), false},
      {"symbol", fx_sym("s:x"), false},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(functions_is_nonnegative_exact(test.value, budget), test.expected) << test.name;
  }
  ComputationBudget canceled = start_computation_budget();
  // Pi gives true in the table above, so the false here comes from the raised cancel flag alone.
  canceled.cancel_flag->store(true);
  EXPECT_FALSE(functions_is_nonnegative_exact(fx_pi(), canceled));
}

}  // namespace
}  // namespace kelvra::core::declared_values_test

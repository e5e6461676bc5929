/*
 * Runs the index range over a table of intervals and families and compares each outcome as text. A
 * success prints as first..last and a failure as code: message, so both kinds share one table and
 * one assertion.
 */
#include "core/functions/period_index.h"

#include <gtest/gtest.h>

#include <string>

#include "core/functions/testing/exact_values.h"

namespace kelvra::core::period_index_test {
namespace {

using namespace kelvra::core::testing;

// Kept as a product with symbolic pi, so the exact comparisons do not start from a rounded number.
FunctionExpr two_pi() { return fx_mul(fx_num(2), fx_pi()); }

TEST(FunctionsPeriodIndexRange, Ranges) {
  const std::string window = "computation_limit: The exact branch enumeration exceeds its bounded window.";
  const std::string coverage = "comparison_unavailable: Exact branch coverage could not be established.";
  // The span limit is inclusive: the interval 0 to 128 with period 1 estimates 0 and 128, passes,
  // and widens to -2..130, while 0 to 1000 is refused.
  const struct {
    const char* name;
    FunctionExpr lower, upper, member, period;
    std::string expected;
  } cases[] = {
      {"one full turn", fx_num(0), two_pi(), fx_num(0), two_pi(), "-2..3"},
      {"symmetric window", fx_neg(fx_num(10)), fx_num(10), fx_num(0), fx_pi(), "-6..6"},
      {"shifted family", fx_num(0), fx_num(1), fx_div(fx_pi(), fx_num(2)), fx_pi(), "-3..2"},
      {"exactly 128 periods", fx_num(0), fx_num(128), fx_num(0), fx_num(1), "-2..130"},
      {"more than 128 periods", fx_num(0), fx_num(1000), fx_num(0), fx_num(1), window},
      {"estimate beyond 10^12", fx_num(0), fx_num(1), fx_num(2'000'000'000'000), fx_num(1), window},
      {"zero period", fx_num(0), fx_num(1), fx_num(0), fx_num(0), window},
      {"member without a value", fx_num(0), fx_num(1), fx_sym("s:a"), fx_num(1),
       "missing_input: Supply every numerical input."},
      // sin 1 has a double value but no exact enclosure, so its order stays open.
      {"end member not proved outside", fx_call("sin", fx_num(1)), fx_num(2), fx_num(0), fx_num(1), coverage},
  };
  for (const auto& test : cases) {
    // A fresh budget for each row keeps the work of earlier rows from changing a later result.
    ComputationBudget budget = start_computation_budget();
    const auto range = functions_period_index_range(test.lower, test.upper, test.member, test.period, budget);
    const std::string text = range ? std::to_string(range->first) + ".." + std::to_string(range->second)
                                   : range.error().code + ": " + range.error().message;
    EXPECT_EQ(text, test.expected) << test.name;
  }
}

}  // namespace
}  // namespace kelvra::core::period_index_test

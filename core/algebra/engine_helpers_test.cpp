/*
 * Checks the helpers against values worked out by hand: term cancellation, family rescaling, call
 * rewriting and evaluation at pairs of integers. Expressions are built directly in the first test
 * and read from text in the second.
 */
#include "core/algebra/engine_helpers.h"

#include <gtest/gtest.h>

#include "core/parser/item_reader.h"

namespace kelvra::core::engine_helpers_test {
namespace {

TEST(EngineHelpers, ListsFamiliesAndCallRewrites) {
  const Expr x = make_symbol("s:x");
  std::vector<Expr> first{x, x, make_integer(2)};
  std::vector<Expr> second{x, make_integer(3)};
  // The first x uses up the only x of `second`, so the second x finds no partner and stays.
  cancel_shared_terms(first, second);
  EXPECT_EQ(first, (std::vector<Expr>{x, make_integer(2)}));
  EXPECT_EQ(second, (std::vector<Expr>{make_integer(3)}));

  // 60/−2 is −30, and 360/−2 is −180, whose absolute value is the period 180.
  const auto family = rescale_periodic_family(rational_from_integer(-2), rational_zero(),
                                              {rational_from_integer(60), rational_from_integer(360)});
  ASSERT_TRUE(family);
  EXPECT_EQ(*family, (PeriodicFamily{rational_from_integer(-30), rational_from_integer(180)}));
  EXPECT_FALSE(rescale_periodic_family(rational_zero(), rational_zero(), *family));

  const Expr equation_side = expr::Add{{expr::Real{"ln", x}, expr::Real{"ln", make_integer(2)}}};
  // Only ln(x) mentions s:x; ln(2) is a call of the same function and must stay.
  const Expr rewritten = rewrite_expr_with_rule(equation_side, replace_calls_with_symbol("ln", "s:x", "s:u"));
  EXPECT_EQ(rewritten, Expr(expr::Add{{make_symbol("s:u"), expr::Real{"ln", make_integer(2)}}}));
  EXPECT_EQ(rational_from_i64(-7).value(), rational_from_integer(-7));
}

// Unreadable text is recorded as a failure and replaced by an empty expression, so that the
// function can still return an item.
ScalarItem read_item(std::string_view text) {
  const MathOutcome<ScalarReading> reading = read_scalar_item(text, "s");
  if (!reading) {
    ADD_FAILURE() << "not read: " << text;
    return item::Expression{};
  }
  return reading->item;
}

TEST(EngineHelpers, ItemAtAnIntegerPair) {
  ComputationBudget budget = start_computation_budget();
  const IntegerPairItem pair{read_item("3m+n^2"), "s:m", "s:n", 2};
  const std::optional<BoundedRational> expected[] = {rational_from_integer(6), rational_from_integer(7),
                                                     rational_from_integer(10)};
  // With m fixed at 2 the value is 6 + n², that is 6, 7 and 10.
  for (std::int64_t n = 0; n < 3; ++n) {
    EXPECT_EQ(evaluate_item_at_integer_pair(pair, n, budget), expected[n]) << n;
  }
  // The extreme machine integers are exact values too.
  const IntegerPairItem sum{read_item("m+n"), "s:m", "s:n", std::numeric_limits<std::int64_t>::max()};
  // Twice 2^63 − 1 is 2^64 − 2, beyond int64, so the sum has to be formed in exact rationals.
  EXPECT_EQ(evaluate_item_at_integer_pair(sum, std::numeric_limits<std::int64_t>::max(), budget),
            rational_from_parts("18446744073709551614", "1").value());
  // Undefined there, or a letter left without a value: no value.
  EXPECT_EQ(evaluate_item_at_integer_pair({read_item("m/(n-1)"), "s:m", "s:n", 1}, 1, budget), std::nullopt);
  EXPECT_EQ(evaluate_item_at_integer_pair({read_item("m+n+k"), "s:m", "s:n", 1}, 1, budget), std::nullopt);

  ComputationBudget canceled = start_computation_budget();
  canceled.cancel_flag->store(true);
  // The same pair gave 7 at n = 1 above, so only the cancel flag makes the difference. The item is
  // no relation and therefore takes the general evaluation, which receives the budget.
  EXPECT_EQ(evaluate_item_at_integer_pair(pair, 1, canceled), std::nullopt);
}

}  // namespace
}  // namespace kelvra::core::engine_helpers_test

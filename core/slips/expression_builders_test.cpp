/*
 * Checks the exact tree each builder returns, not just its value, since a sign inside a literal
 * and a sign outside it are different trees here.
 */
#include "core/slips/expression_builders.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelvra::core {
namespace {

Expr q(std::string_view numerator, std::string_view denominator = "1") {
  return make_rational(rational_from_parts(numerator, denominator).value());
}

TEST(ExpressionBuilders, NumbersKeepTheirSignWhereEachBuilderPutsIt) {
  EXPECT_EQ(expr_from_rational(rational_from_parts("-3", "4").value()),
            Expr(expr::Negate{expr::Divide{make_integer(3), make_integer(4)}}));
  // The rational arrives reduced, so 6/4 is built from 3 and 2.
  EXPECT_EQ(expr_from_rational(rational_from_parts("6", "4").value()),
            Expr(expr::Divide{make_integer(3), make_integer(2)}));
  EXPECT_EQ(expr_from_rational(rational_from_integer(-5)), Expr(expr::Negate{make_integer(5)}));
  EXPECT_EQ(expr_from_rational(rational_zero()), make_integer(0));
  EXPECT_EQ(expr_from_rational(rational_from_integer(7)), make_integer(7));

  // The largest parts of the bound still make literals.
  const mpz_class largest = (mpz_class(1) << 256) - 1;
  // The number 2^256-1 lands in the denominator, which is rebuilt there as a literal of its own.
  const std::string big = largest.get_str();
  EXPECT_EQ(expr_from_rational(rational_from_parts("-1", big).value()),
            Expr(expr::Negate{expr::Divide{make_integer(1), q(big)}}));

  EXPECT_EQ(expr_from_small_integer(-3), q("-3"));
  // The magnitude of the smallest int64 does not fit the type, so this value would break any
  // attempt to split off the sign first.
  EXPECT_EQ(expr_from_small_integer(std::numeric_limits<std::int64_t>::min()), q("-9223372036854775808"));
}

TEST(ExpressionBuilders, SumsSpliceOneLevelOfNestedSums) {
  const Expr a = make_symbol("s:a");
  const Expr b = make_symbol("s:b");
  const Expr c = make_symbol("s:c");
  const Expr d = make_symbol("s:d");
  EXPECT_EQ(flatten_sum_terms({}), make_integer(0));
  EXPECT_EQ(flatten_sum_terms({a}), a);
  // A lone sum is spliced into itself: the same sum.
  EXPECT_EQ(flatten_sum_terms({Expr(expr::Add{{a, b}})}), Expr(expr::Add{{a, b}}));
  // This sum sits one level below the sum that is spliced, so it must come out as one unsplit
  // term.
  const Expr inner = expr::Add{{b, c}};
  EXPECT_EQ(flatten_sum_terms({Expr(expr::Add{{a, inner}}), d}), Expr(expr::Add{{a, inner, d}}));
  // The sum under a negation is not spliced, as its terms would lose the minus.
  EXPECT_EQ(flatten_sum_terms({a, Expr(expr::Negate{inner})}), Expr(expr::Add{{a, Expr(expr::Negate{inner})}}));
  // An empty sum contributes nothing.
  EXPECT_EQ(flatten_sum_terms({Expr(expr::Add{}), a}), a);
}

}  // namespace
}  // namespace kelvra::core

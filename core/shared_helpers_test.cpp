/*
 * Checks the helpers on small inputs chosen at their edges: empty lists and maps, a zero among
 * negatives, expressions that are equal but written differently, and text where the letters stop
 * early. Expressions are built as explicit trees, so the tests control their exact shape.
 */
#include "core/shared_helpers.h"

#include <map>

#include <gtest/gtest.h>

#include "core/rational_forms/expr_rational_form.h"
#include "core/rational_forms/polynomial.h"

namespace kelvra::core::shared_helpers_test {
namespace {

// Zero counts as nonnegative: −1/2 with −3 answers false, while −1/2 with 0 answers true. The
// polynomial case negates x, leaving the single coefficient −1.
TEST(SharedHelpers, AnyValueNonnegative) {
  const BoundedRational minus_half = rational_from_parts("-1", "2").value();
  using Coefficients = std::map<std::string, BoundedRational>;
  EXPECT_FALSE(any_value_nonnegative(Coefficients{}));
  EXPECT_FALSE(any_value_nonnegative(Coefficients{{"a", minus_half}, {"b", rational_from_integer(-3)}}));
  EXPECT_TRUE(any_value_nonnegative(Coefficients{{"a", minus_half}, {"b", rational_zero()}}));
  EXPECT_TRUE(any_value_nonnegative(Coefficients{{"a", rational_from_parts("1", "3").value()}}));
  // The terms of a polynomial are such a map too.
  EXPECT_FALSE(any_value_nonnegative(polynomial_negate(polynomial_from_symbol("x")).terms()));
}

TEST(SharedHelpers, PartitionBySymbolKeepsOrder) {
  const Expr x = make_symbol("s:x");
  const Expr two_x = expr::Multiply{{make_integer(2), x}};
  const Expr three = make_integer(3);
  const Expr x_squared = expr::IntegerPower{x, 2};
  const Expr y = make_symbol("s:y");
  const std::vector<Expr> input{two_x, three, x_squared, y};
  // The symbol is found inside a product and as the base of a power, not only as a bare tree: 2x
  // and x² go first, 3 and y second.
  const auto [with, without] = partition_by_symbol(input, "s:x");
  EXPECT_EQ(with, (std::vector<Expr>{two_x, x_squared}));
  EXPECT_EQ(without, (std::vector<Expr>{three, y}));
  EXPECT_EQ(input.size(), 4u);
}

TEST(SharedHelpers, AllEntriesMatchByNameAndExactValue) {
  ComputationBudget budget = start_computation_budget();
  const Expr x = make_symbol("s:x");
  const Expr two_x = expr::Multiply{{make_integer(2), x}};
  const Expr x_plus_x = expr::Add{{x, x}};
  const Expr three_x = expr::Multiply{{make_integer(3), x}};
  // An empty list has no mismatch, so it matches whatever name and expression are asked for.
  EXPECT_TRUE(all_entries_match({}, "u", two_x, budget));
  // Written differently, exactly equal.
  EXPECT_TRUE(all_entries_match({{"u", two_x}, {"u", x_plus_x}}, "u", two_x, budget));
  // The first entry matches, so the false must come from 3x: the check may not stop at the first
  // success.
  EXPECT_FALSE(all_entries_match({{"u", two_x}, {"u", three_x}}, "u", two_x, budget));
  // Names compare byte for byte.
  EXPECT_FALSE(all_entries_match({{"U", two_x}}, "u", two_x, budget));
  // A call of a function without its definition is not proven equal.
  const Expr sine = expr::Call{"f", x};
  EXPECT_TRUE(exprs_exactly_equal(sine, sine, budget));
  // Adding 0 to f(x) changes no value, yet equality is not granted, while the identical tree above
  // passes. A false answer from all_entries_match therefore does not prove a difference.
  EXPECT_FALSE(exprs_exactly_equal(expr::Add{{sine, make_integer(0)}}, sine, budget));
}

// The output starts with "x" to show that letters are appended and nothing is cleared. The é ends
// the run although it is a letter, because it is not ASCII, and the c after it is not picked up.
TEST(SharedHelpers, TakeLeadingLetters) {
  struct Case {
    std::u32string_view chars;
    std::string expected;
  };
  const Case cases[] = {
      {U"frac{1}{2}", "xfrac"}, {U"", "x"}, {U"{a}", "x"}, {U"sqrtN", "xsqrtN"}, {U"ab\u00e9c", "xab"}, {U"a1", "xa"},
  };
  for (const Case& c : cases) {
    std::string out = "x";
    // The expected text includes the initial "x", which was not taken from the input, hence the −
    // 1: "xfrac" has 5 characters and 4 are taken.
    EXPECT_EQ(take_leading_letters(out, c.chars), c.expected.size() - 1);
    EXPECT_EQ(out, c.expected);
  }
}

}  // namespace
}  // namespace kelvra::core::shared_helpers_test

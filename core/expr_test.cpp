/*
 * Builds small trees and items by hand and checks how they copy, compare, list their parts and
 * name their letters. Each test stands alone and shares no state. Sizes are asserted before
 * elements are read.
 */
#include "core/expr.h"

#include <gtest/gtest.h>

namespace kelvra::core::expr_test {
namespace {

TEST(Expr, TreesAreDeepCopiedValuesComparedByStructure) {
  Expr tree = expr::Divide{make_symbol("s:x"), expr::Add{{make_integer(1), expr::Negate{make_symbol("s:y")}}}};
  Expr copy = tree;
  EXPECT_EQ(copy, tree);
  // Replaces the numerator in the copy alone; a node shared with the original would change both
  // trees.
  std::get<expr::Divide>(copy).numerator = make_symbol("s:z");
  EXPECT_NE(copy, tree);
  EXPECT_EQ(*std::get<expr::Divide>(tree).numerator, make_symbol("s:x"));
  // The same value in another variant is another tree.
  EXPECT_NE(Expr(make_integer(2)), Expr(expr::Negate{make_integer(-2)}));
  // Both literals reduce to 1/2 before they are stored, so structural equality holds here.
  EXPECT_EQ(Expr(make_rational(rational_from_parts("2", "4").value())),
            Expr(make_rational(rational_from_parts("1", "2").value())));
}

TEST(Expr, ChildrenInWalkingOrderWithDerivativesAsLeaves) {
  // The list below holds pointers into this tree, so the tree has to outlive it.
  const Expr power = expr::Power{make_symbol("s:a"), make_symbol("s:b")};
  const auto children = expr_children(power);
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(*children[0], make_symbol("s:a"));
  EXPECT_EQ(*children[1], make_symbol("s:b"));
  EXPECT_TRUE(expr_children(expr::Derivative{make_symbol("s:x"), "s:x", 1, std::nullopt}).empty());
  // The exponent is a plain integer, not a tree, which leaves the base as the one child.
  EXPECT_EQ(expr_children(expr::IntegerPower{make_symbol("s:x"), 3}).size(), 1u);
  EXPECT_EQ(expr_children(expr::Count{"comb", make_integer(5), make_integer(2)}).size(), 2u);
  EXPECT_TRUE(expr_children(expr::Constant{"pi"}).empty());
}

TEST(Expr, ItemsDifferencesAndDisplayNames) {
  const ScalarItem joined =
      item::Joined{"and",
                   {{"lt", make_integer(0), make_symbol("s:x")},
                    {"le", make_symbol("s:x"), make_integer(2)},
                    {"ne", make_symbol("s:x"), make_integer(1)}}};
  // Three relations give two sides each, and the repeated x is not merged.
  EXPECT_EQ(scalar_item_expressions(joined).size(), 6u);
  EXPECT_EQ(scalar_item_expressions(ScalarItem(item::FunctionDefinition{"s:f", "s:x", make_symbol("s:x")})).size(),
            1u);

  const Expr difference = expr_difference(make_integer(3), make_integer(1));
  const auto* sum = difference.as<expr::Add>();
  ASSERT_NE(sum, nullptr);
  ASSERT_EQ(sum->terms.size(), 2u);
  // 3 - 1 stays Add [3, Negate 1] and is not worked out to 2.
  EXPECT_TRUE(sum->terms[1].is<expr::Negate>());

  EXPECT_EQ(symbol_display_name("s:x"), "x");
  EXPECT_EQ(symbol_display_name("def:s:t"), "t");
  EXPECT_EQ(symbol_display_name("x"), "x");
  EXPECT_EQ(symbol_display_name("s:"), "");
}

}  // namespace
}  // namespace kelvra::core::expr_test

/*
 * Checks which lines can be taken apart into sides and that the side picked as the other one is
 * the unchanged one. Expected trees are read from text, so the comparison is by structure.
 */
#include "core/steps/step_chain.h"

#include <gtest/gtest.h>

#include "core/testing/expr_trees.h"

namespace kelvra::core::step_chain_test {
namespace {

using kelvra::test_support::read_test_expression;
using kelvra::test_support::read_test_item;

TEST(StepChain, SplitsOnlyLinesWhoseSidesCanChange) {
  EXPECT_EQ(split_item_sides(read_test_item("x<3")),
            (ItemSides{"lt", {read_test_expression("x"), read_test_expression("3")}}));
  EXPECT_EQ(split_item_sides(read_test_item("2x+1=5")),
            (ItemSides{"eq", {read_test_expression("2x+1"), read_test_expression("5")}}));
  EXPECT_EQ(split_item_sides(read_test_item("x^2-1")), (ItemSides{std::nullopt, {read_test_expression("x^2-1")}}));

  // "ne" is a relation by type and is refused for its code; the other two are refused because they
  // are no single relation or plain expression.
  const ScalarItem refused[] = {
      item::Relation{"ne", make_symbol("s:x"), make_integer(3)},
      item::FunctionDefinition{"s:f", "s:x", make_symbol("s:x")},
      item::Joined{"and", {{"lt", make_integer(0), make_symbol("s:x")}, {"lt", make_symbol("s:x"), make_integer(3)}}},
  };
  for (const ScalarItem& item : refused) EXPECT_EQ(split_item_sides(item), std::nullopt);
}

TEST(StepChain, OtherSideIsTheOneNotChanged) {
  // The two sides differ, so a mixed-up index cannot pass unnoticed.
  const std::vector<Expr> sides{read_test_expression("2x+1"), read_test_expression("5")};
  EXPECT_EQ(clone_other_side(sides, 0), sides[1]);
  EXPECT_EQ(clone_other_side(sides, 1), sides[0]);
}

}  // namespace
}  // namespace kelvra::core::step_chain_test

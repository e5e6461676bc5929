#include "core/slips/side_changes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "core/slips/normal_forms.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::side_changes_test {
namespace {

using test_support::n;
using test_support::neg;
using test_support::read_test_expression;
using test_support::read_test_item;

const Expr x = make_symbol("s:x");

std::optional<std::string_view> change_text(std::optional<SideChange> change) {
  if (!change) return std::nullopt;
  return side_change_text(*change);
}

Expr flat_expression(std::string_view text) { return flatten_expr(read_test_expression(text)); }

TEST(SideChanges, KindOfTheChangedSide) {
  struct ChangeCase {
    std::string_view before;
    std::string_view after;
    std::string_view letter;
    std::optional<std::string_view> kind;
  };
  const ChangeCase cases[] = {
      {"2x+2=4", "2(x+1)=4", "s:x", "factorised"},
      {"2(x+1)=4", "2x+2=4", "s:x", "expanded"},
      {"x^2+2x+1=0", "(x+1)^2=0", "s:x", "factorised"},
      // Fewer brackets after, yet a product of a sum under a negation where
      // there was none.
      {"-(x+1)-(x+1)=0", "-2(x+1)=0", "s:x", "factorised"},
      {"2x+3x=10", "5x=10", "s:x", "collected"},
      {"5x=10", "2x+3x=10", "s:x", "split"},
      {"4=x^2+3x+2x", "4=x^2+5x", "s:x", "collected"},
      {"2x+2x", "4x", "s:x", "collected"},
      // With an empty letter every name counts, and constants are like terms.
      {"2(x+y)=4", "2x+2y=4", "", "expanded"},
      {"2+3=x", "5=x", "", "collected"},
      // Neither version of the changed side mentions the letter.
      {"2+3=x", "5=x", "s:x", std::nullopt},
      {"2x+3=7", "2x=4", "s:x", std::nullopt},  // both sides changed
      {"x+1=3", "1+x=3", "s:x", std::nullopt},
      {"(x+1)(x+2)=0", "(x+2)(x+1)=0", "s:x", std::nullopt},
      {"-(-x)=2", "x=2", "s:x", std::nullopt},  // equal after sign normalisation
      {"2x=4", "2x=4", "s:x", std::nullopt},
      {"5x=10", "x+3x=10", "s:x", std::nullopt},  // 1 + 3 is not 5
      {"x=2", "x<2", "s:x", std::nullopt},
      {"x+1", "x+1=2", "s:x", std::nullopt},
  };
  for (const auto& [before, after, letter, kind] : cases) {
    EXPECT_EQ(change_text(classify_side_change(read_test_item(before), read_test_item(after), letter)), kind)
        << before << " -> " << after << " in " << letter;
  }
}

TEST(SideChanges, SidesOfAnItem) {
  EXPECT_EQ(equation_sides(read_test_item("2x+(1+3)=5")), (std::vector<Expr>{flat_expression("2x+1+3"), n(5)}));
  EXPECT_EQ(equation_sides(read_test_item("x+1")), (std::vector<Expr>{flat_expression("x+1")}));
  EXPECT_FALSE(equation_sides(read_test_item("x≤5")));
  EXPECT_FALSE(equation_sides(read_test_item("f(x)=x+1")));
  EXPECT_FALSE(equation_sides(read_test_item("x=1 ∨ x=2")));
}

TEST(SideChanges, BracketsAndMonomialsOfASide) {
  struct BracketCase {
    std::string_view side;
    std::size_t sums;
    bool top_level;
  };
  const BracketCase cases[] = {
      {"2(x+1)-(x+2)/3", 2, false},
      {"x+1", 0, false},
      {"-(x+1)", 1, false},
      {"1/(x+1)", 0, false},       // a denominator is no bracket
      {"1/(2(x+1))", 1, false},    // but a sum inside it is
      {"3((x+1)^2+1)", 2, true},
      {"-2(x+1)", 1, true},
      {"-(x-3)^2", 1, true},
      {"(x+1)/2", 1, false},
  };
  for (const auto& [side, sums, top_level] : cases) {
    const Expr expression = flat_expression(side);
    EXPECT_EQ(count_bracketed_sums(expression), sums) << side;
    EXPECT_EQ(has_top_level_bracket(expression), top_level) << side;
  }
  // A call's argument is not a bracketed sum either.
  const Expr call = expr::Call{"s:f", test_support::sum({x, n(1)})};
  EXPECT_EQ(count_bracketed_sums(call), 0u);
  EXPECT_EQ(count_bracketed_sums(test_support::product({n(2), call})), 0u);

  // Terms holding a sum or a call, and terms in another letter, are left out.
  EXPECT_EQ(side_monomials(test_support::sum({flat_expression("2x"), n(3), flat_expression("2(x+1)"),
                                              test_support::product({n(4), call}), flat_expression("-x^2"),
                                              flat_expression("y")}),
                           "s:x"),
            (std::vector<LetterMonomial>{{rational_from_integer(2), 1},
                                         {rational_from_integer(3), 0},
                                         {rational_from_integer(-1), 2}}));
}

TEST(SideChanges, SideDiffersAfterSigns) {
  const std::vector<Expr> first{neg(neg(x)), n(2)};
  const std::vector<Expr> second{x, n(3)};
  EXPECT_FALSE(side_differs_after_signs(first, second, 0));
  EXPECT_TRUE(side_differs_after_signs(first, second, 1));
  // A side that only one line has differs; one that neither has does not.
  const std::vector<Expr> one_side{x};
  EXPECT_TRUE(side_differs_after_signs(one_side, second, 1));
  EXPECT_TRUE(side_differs_after_signs(second, one_side, 1));
  EXPECT_FALSE(side_differs_after_signs(one_side, second, 2));
}

}  // namespace
}  // namespace kelvra::core::side_changes_test

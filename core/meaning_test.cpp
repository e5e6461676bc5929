/*
 * Checks the queries over Meaning values (free symbols, LaTeX, renaming, dependency keys and
 * expression pointers) and the rule for input names. The tests build items by hand and compare
 * whole results, so an extra or missing entry fails as well. They share no state and can run in
 * any order.
 */
#include "core/meaning.h"

#include <gtest/gtest.h>

namespace kelvra::core::meaning_test {
namespace {

Expr sym(std::string_view name) { return make_symbol("s:" + std::string(name)); }

TEST(Meaning, FreeSymbolsLatexAndRenames) {
  // The parameter x is bound, so the body x + a leaves just a free.
  const Meaning function = item::FunctionDefinition{"s:f", "s:x", expr::Add{{sym("x"), sym("a")}}};
  EXPECT_EQ(scalar_item_free_symbols(function), (std::set<std::string>{"s:a"}));
  EXPECT_EQ(scalar_item_latex(function), "f(x) = x + a");

  const Meaning definition = item::ScalarDefinition{"s:x", expr::Add{{sym("y"), make_integer(1)}}};
  EXPECT_EQ(scalar_item_free_symbols(definition), (std::set<std::string>{"s:y"}));
  EXPECT_EQ(scalar_item_latex(definition), "x \\coloneqq y + 1");

  // The trigonometric term counts as one symbol with the key "trig:sen x"; the x inside it is not
  // listed separately.
  const Meaning relation = item::Relation{"eq", expr::Trig{"sen", sym("x")}, make_integer(1)};
  EXPECT_EQ(scalar_item_free_symbols(relation), (std::set<std::string>{"trig:sen x"}));

  // Renaming reaches the function's own key as well as its body, and leaves alone the bound x,
  // which the map does not name.
  const Meaning renamed = scalar_item_substitute_symbols(function, {{"s:f", "g:f"}, {"s:a", "g:a"}});
  EXPECT_EQ(renamed, Meaning(item::FunctionDefinition{"g:f", "s:x", expr::Add{{sym("x"), make_symbol("g:a")}}}));
}

TEST(Meaning, DependencyKeys) {
  const Meaning function =
      item::FunctionDefinition{"s:f", "s:x", expr::Add{{expr::Call{"s:g", sym("x")}, sym("x")}}};
  EXPECT_EQ(definition_dependency_keys(function),
            (SymbolKinds{{"s:f", "function"}, {"s:g", "function"}, {"s:x", "boundArgument"}}));
  EXPECT_EQ(definition_dependency_keys(Meaning(item::ScalarDefinition{"s:x", expr::Add{{sym("x"), make_integer(1)}}})),
            (SymbolKinds{{"s:x", "scalar"}}));
  // y stands as a plain symbol on the left and is called on the right, so its two uses disagree
  // and the kind is "conflict".
  EXPECT_EQ(definition_dependency_keys(Meaning(item::Relation{"eq", sym("y"), expr::Call{"s:y", make_integer(1)}})),
            (SymbolKinds{{"s:y", "conflict"}}));
}

TEST(Meaning, ExpressionRefsPointIntoTheMeaning) {
  const Meaning relation = item::Relation{"le", sym("x"), make_integer(2)};
  const auto& sides = std::get<item::Relation>(relation);
  // The comparison is by address: pointers to copies of the sides would fail even with equal
  // contents.
  EXPECT_EQ(scalar_item_expression_refs(relation), (std::vector<const Expr*>{&sides.left, &sides.right}));
  const Meaning expression = item::Expression{sym("x")};
  const Meaning function = item::FunctionDefinition{"s:f", "s:x", sym("x")};
  const Meaning definition = item::ScalarDefinition{"s:y", make_integer(1)};
  EXPECT_EQ(scalar_item_expression_refs(expression),
            (std::vector<const Expr*>{&std::get<item::Expression>(expression).value}));
  EXPECT_EQ(scalar_item_expression_refs(function),
            (std::vector<const Expr*>{&std::get<item::FunctionDefinition>(function).body}));
  EXPECT_EQ(scalar_item_expression_refs(definition),
            (std::vector<const Expr*>{&std::get<item::ScalarDefinition>(definition).value}));
}

TEST(Meaning, InputNames) {
  // The last name has 32 characters and passes; the refused list below holds the same name with
  // one more, 33.
  for (const std::string_view name : {"n", "rate_2", "PrevTer", "abcdefghijklmnopqrstuvwxyzabcdef"}) {
    EXPECT_TRUE(is_valid_input_name(name)) << name;
  }
  // "PrevTerm" is refused with or without a suffix, while the shorter "PrevTer" above is accepted.
  for (const std::string_view name : {"", "2n", "a-b", "abcdefghijklmnopqrstuvwxyzabcdefg", "PrevTerm", "PrevTermX"}) {
    EXPECT_FALSE(is_valid_input_name(name)) << name;
  }
}

}  // namespace
}  // namespace kelvra::core::meaning_test

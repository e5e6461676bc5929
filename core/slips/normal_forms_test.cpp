/*
 * Pins the two normal forms with pairs of input tree and expected tree, then checks item matching
 * built on top of them. The rows also fix what must not change: insides of absolute values and
 * roots, negated denominators, negative literals and the order of terms. All trees are built by
 * hand, so no parser shapes them beforehand.
 */
#include "core/slips/normal_forms.h"
#include "core/testing/expr_trees.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelvra::core::normal_forms_test {
namespace {

using namespace test_support;

// Shared by the tests below; they are const, and the rows take copies.
const Expr a = make_symbol("s:a");
const Expr b = make_symbol("s:b");
const Expr c = make_symbol("s:c");
const Expr d = make_symbol("s:d");
const Expr e = make_symbol("s:e");
const Expr x = make_symbol("s:x");

// One row: the tree handed in and the exact tree that must come out.
struct FormCase {
  Expr tree;
  Expr expected;
};

TEST(NormalForms, FlatteningSplicesEveryNestingItReaches) {
  // An empty sum turns into 0 before its parent is joined, so a+() keeps a zero term and becomes
  // a+0. No term is simplified away.
  const FormCase cases[] = {
      {sum({sum({a, b}), sum({c, sum({d, e})})}), sum({a, b, c, d, e})},
      {sum({x}), x},
      {product({product({n(2), x})}), product({n(2), x})},
      {sum({}), n(0)},
      {sum({a, sum({})}), sum({a, n(0)})},
      {neg(sum({sum({a, b}), c})), neg(sum({a, b, c}))},
      {quotient(product({a, product({b, c})}), sum({sum({a})})), quotient(product({a, b, c}), a)},
      {power(sum({sum({a, b})}), 2), power(sum({a, b}), 2)},
      {expr::Call{"s:f", sum({sum({a, b}), c})}, expr::Call{"s:f", sum({a, b, c})}},
      // Sums in a product stay; other nodes keep their insides whole.
      {product({sum({a, sum({b, c})})}), sum({a, b, c})},
      {expr::Absolute{sum({sum({a, b}), c})}, expr::Absolute{sum({sum({a, b}), c})}},
      {expr::Root{sum({sum({a, b}), c})}, expr::Root{sum({sum({a, b}), c})}},
  };
  for (const auto& [tree, expected] : cases) EXPECT_EQ(flatten_expr(tree), expected);
}

// A sign may leave a product or a numerator but not a sum, a power or a denominator.
TEST(NormalForms, SignsMoveOutwardOnly) {
  // In (−a·b)/c two moves follow each other: the product first becomes −(a·b), then the quotient
  // takes that sign from its numerator and gives −(a·b/c).
  const FormCase cases[] = {
      {neg(neg(x)), x},
      {neg(neg(neg(x))), neg(x)},
      {product({neg(a), b}), neg(product({a, b}))},
      {product({neg(a), neg(b)}), product({a, b})},
      {product({neg(a), b, neg(c), neg(d)}), neg(product({a, b, c, d}))},
      {product({neg(x)}), neg(x)},
      {product({neg(neg(a)), b}), product({a, b})},
      {product({a, neg(product({b, c}))}), neg(product({a, b, c}))},
      {quotient(neg(a), b), neg(quotient(a, b))},
      {quotient(a, neg(b)), quotient(a, neg(b))},
      {quotient(product({neg(a), b}), c), neg(quotient(product({a, b}), c))},
      {power(neg(x), 3), power(neg(x), 3)},
      {sum({neg(a), neg(neg(b))}), sum({neg(a), b})},
      {neg(product({neg(a), b})), product({a, b})},
      // A negative literal is a number, not a negation.
      {product({n(-2), x}), product({n(-2), x})},
      {expr::Call{"s:f", neg(neg(x))}, expr::Call{"s:f", x}},
      {expr::Absolute{neg(neg(x))}, expr::Absolute{neg(neg(x))}},
  };
  for (const auto& [tree, expected] : cases) EXPECT_EQ(normalize_expr_signs(tree), expected);
}

TEST(NormalForms, ItemsMatchOnTheirNormalisedExpressions) {
  const ScalarItem equation = item::Relation{"eq", sum({x, n(1)}), n(0)};
  // Differs from equation in the operator alone, which matching ignores.
  const ScalarItem unequal = item::Relation{"ne", sum({x, n(1)}), n(0)};
  // Same terms in another order; no reordering takes place, so this must not match.
  const ScalarItem swapped = item::Relation{"eq", sum({n(1), x}), n(0)};
  // Reaches x+1 only when both the one-term sum and the double negation are resolved.
  const ScalarItem nested = item::Relation{"eq", sum({sum({x}), neg(neg(n(1)))}), n(0)};
  const ScalarItem expression = item::Expression{sum({x, n(1)})};
  EXPECT_TRUE(scalar_items_match(equation, unequal));
  EXPECT_FALSE(scalar_items_match(equation, swapped));
  EXPECT_TRUE(scalar_items_match(equation, nested));
  // Both contain x+1, but an expression and a relation are different kinds.
  EXPECT_FALSE(scalar_items_match(expression, equation));
  EXPECT_TRUE(scalar_items_match(expression, ScalarItem{item::Expression{sum({sum({x, n(1)})})}}));

  const ScalarItem definition = item::FunctionDefinition{"s:f", "s:x", sum({sum({x, n(1)}), n(2)})};
  // Flattening an item leaves a definition's body alone; matching still
  // flattens it while normalising.
  EXPECT_EQ(flatten_scalar_item(definition), definition);
  // The body (x+1)+2 comes out as three terms; 1+2 is not added up.
  EXPECT_EQ(item_match_expressions(definition), std::vector<Expr>{sum({x, n(1), n(2)})});
  // The names of function and variable differ, and only the bodies count.
  EXPECT_TRUE(scalar_items_match(definition,
                                 ScalarItem{item::FunctionDefinition{"s:g", "s:t", sum({x, n(1), n(2)})}}));

  const ScalarItem joined = item::Joined{"and", {{"gt", neg(neg(x)), n(1)}, {"lt", x, sum({sum({n(3)})})}}};
  // Left and right of each relation follow one another, in the order of the relations.
  EXPECT_EQ(item_match_expressions(joined), (std::vector<Expr>{x, n(1), x, n(3)}));
  EXPECT_TRUE(scalar_items_match(joined, ScalarItem{item::Joined{"or", {{"ge", x, n(1)}, {"le", x, n(3)}}}}));
  // Two relations give four expressions and one gives two, so the lists differ in length.
  EXPECT_FALSE(scalar_items_match(joined, ScalarItem{item::Joined{"and", {{"gt", x, n(1)}}}}));
  // Flattening alone splices the one-term sum but leaves the double negation standing.
  EXPECT_EQ(flatten_scalar_item(nested), (ScalarItem{item::Relation{"eq", sum({x, neg(neg(n(1)))}), n(0)}}));

  EXPECT_TRUE(exprs_equal(sum({x, n(1)}), sum({x, n(1)})));
  EXPECT_FALSE(exprs_equal(sum({x, n(1)}), sum({n(1), x})));
  EXPECT_EQ(clone_scalar_item(joined), joined);
}

}  // namespace
}  // namespace kelvra::core::normal_forms_test

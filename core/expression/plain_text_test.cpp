/*
 * Pins the exact text of expression trees, relations and whole items, mostly through tables of a
 * tree and the line it must give. The trees are built node by node, because two trees of equal
 * value can print differently: the spelling follows the shape and the context level. The sign
 * tables are checked in both directions, including codes and signs they do not know.
 */
#include "core/expression/plain_text.h"
#include "core/testing/expr_trees.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvra::core::plain_text_test {
namespace {

using namespace kelvra::test_support;

// One literal node for the whole number. -3/4 made this way prints as -(3/4), which a Negate over
// a quotient would not.
Expr q(std::string_view numerator, std::string_view denominator = "1") {
  return make_rational(rational_from_parts(numerator, denominator).value());
}

const Expr x = make_symbol("s:x");
const Expr y = make_symbol("s:y");
const Expr pi = expr::Constant{"pi"};

// The expected text is a view on a string literal, so it stays valid as long as the table is used.
struct TextCase {
  Expr tree;
  std::string_view text;
};

TEST(PlainText, NumbersSignsSumsAndQuotients) {
  // The rows cover brackets that a level demands, (x+1)/2, and brackets that are forced to keep
  // two signs apart, -(-x) and -(-3). A negated quotient needs neither and reads -x/2.
  const TextCase cases[] = {
      {n(12), "12"},
      {q("3", "4"), "3/4"},
      {n(-5), "-5"},
      {q("-3", "4"), "-(3/4)"},
      {neg(x), "-x"},
      {neg(sum({x, n(1)})), "-(x+1)"},
      {neg(neg(x)), "-(-x)"},
      {neg(n(-3)), "-(-3)"},
      {neg(quotient(x, n(2))), "-x/2"},
      {sum({x, neg(y)}), "x-y"},
      {sum({x, n(-3)}), "x-3"},
      {sum({sum({x, y}), make_symbol("s:c")}), "x+y+c"},
      {sum({product({n(2), x}), n(-3), y}), "2x-3+y"},
      {quotient(sum({x, n(1)}), n(2)), "(x+1)/2"},
      {quotient(x, product({n(2), y})), "x/(2y)"},
      {quotient(n(1), n(-3)), "1/(-3)"},
      {quotient(x, q("3", "4")), "x/(3/4)"},
      {power(x, 2), "x^2"},
      {power(sum({x, n(1)}), 3), "(x+1)^3"},
      {power(n(-2), 2), "(-2)^2"},
      {power(neg(x), 2), "(-x)^2"},
      {power(power(x, 2), 3), "(x^2)^3"},
      {power(x, -1), "x^(-1)"},
  };
  for (const auto& [tree, text] : cases) EXPECT_EQ(format_expr_text(tree, 0), text);
  // Only the context decides the outer brackets.
  EXPECT_EQ(format_expr_text(sum({x, n(1)}), 2), "(x+1)");
  // -2 ranks as a product, level 2, and the context asks for 3, so it is bracketed.
  EXPECT_EQ(format_expr_text(n(-2), 3), "(-2)");
  // 2 is an atom, level 4, and an equal level is enough to stay bare.
  EXPECT_EQ(format_expr_text(n(2), 4), "2");
}

TEST(PlainText, ProductsJoinFactorsTheWayTheyAreWritten) {
  // Rows differ mainly in which two factors meet. One half as a literal gives x·1/2, while as a
  // Divide node it gives x·(1/2). In the last two rows a symbol with an empty name writes nothing:
  // after 2 a letter runs on, so no dot appears, but after x the dot is inserted even though
  // nothing follows it.
  const TextCase cases[] = {
      {product({n(-2), x, sum({x, n(1)})}), "-2x(x+1)"},
      {product({n(2), n(-3)}), "2\u00B7(-3)"},
      {product({n(2), n(3)}), "2\u00B73"},
      {product({pi, x}), "\u03C0x"},
      {product({n(2), pi}), "2\u03C0"},
      {product({x, pi}), "x\u03C0"},
      {product({x, expr::Constant{"e"}}), "x\u00B7e"},
      {product({sum({x, n(1)}), sum({x, n(-1)})}), "(x+1)(x-1)"},
      {product({sum({x, n(1)}), y}), "(x+1)y"},
      {product({x, y}), "x\u00B7y"},
      {product({n(3), power(x, 2)}), "3x^2"},
      {product({x, power(y, 2)}), "x\u00B7y^2"},
      {product({power(x, 2), power(y, 2)}), "x^2\u00B7y^2"},
      {product({n(2), expr::Root{n(3)}}), "2\u221A3"},
      {product({x, expr::Root{n(3)}}), "x\u00B7\u221A3"},
      {product({x, q("1", "2")}), "x\u00B71/2"},
      {product({x, quotient(n(1), n(2))}), "x\u00B7(1/2)"},
      {product({x, neg(y)}), "x\u00B7(-y)"},
      {product({n(2), expr::Call{"s:f", x}}), "2\u00B7f(x)"},
      {product({x, expr::Trig{"sen", x}}), "x\u00B7sen x"},
      {product({n(2), power(sum({x, n(1)}), 2)}), "2(x+1)^2"},
      {product({n(2), make_symbol("")}), "2"},
      {product({x, make_symbol("")}), "x\u00B7"},
  };
  for (const auto& [tree, text] : cases) EXPECT_EQ(format_expr_text(tree, 0), text);
}

TEST(PlainText, FunctionsRootsAndCounts) {
  // Takes the point as a plain optional expression and boxes it afterwards, so the rows below can
  // leave it out. An empty `by` selects the form with primes.
  const auto derivative = [](Expr of, std::string by, std::uint8_t order, std::optional<Expr> at = std::nullopt) {
    expr::Derivative d{std::move(of), std::move(by), order, std::nullopt};
    if (at) d.at = Box<Expr>(std::move(*at));
    return Expr(std::move(d));
  };
  const Expr f = make_symbol("s:f");
  // Angles are folded before printing: 20+10 appears as 30°, and the Negate around 30 becomes the
  // literal -30, hence (-30)°. The odd names check the fallbacks: a constant other than "pi"
  // prints e, and a count code other than "arr" or "comb" prints A'.
  const TextCase cases[] = {
      {expr::Call{"s:f", sum({x, n(1)})}, "f(x+1)"},
      {expr::Root{n(2)}, "\u221A2"},
      {expr::Root{x}, "\u221Ax"},
      {expr::Root{sum({x, n(1)})}, "\u221A(x+1)"},
      {expr::Root{q("3", "4")}, "\u221A(3/4)"},
      {expr::Root{n(-4)}, "\u221A(-4)"},
      {expr::Common{true, {n(12), n(18)}}, "mdc(12,18)"},
      {expr::Common{false, {n(4), n(6), n(10)}}, "mmc(4,6,10)"},
      {expr::Absolute{sum({x, n(-1)})}, "|x-1|"},
      {expr::Trig{"sen", x}, "sen x"},
      {expr::Trig{"cos", sum({x, n(1)})}, "cos (x+1)"},
      {expr::Trig{"tg", product({n(2), x})}, "tg (2x)"},
      {expr::Trig{"sen", sum({n(20), n(10)})}, "sen 30\u00B0"},
      {expr::Trig{"sen", q("15", "2")}, "sen (15/2)\u00B0"},
      {expr::Trig{"cos", neg(n(30))}, "cos (-30)\u00B0"},
      {pi, "\u03C0"},
      {expr::Constant{"tau"}, "e"},
      {expr::Real{"ln", x}, "ln(x)"},
      {expr::Power{n(2), x}, "2^(x)"},
      {expr::Power{x, q("1", "2")}, "x^(1/2)"},
      {expr::NthRoot{3, x}, "\u221A[3](x)"},
      {expr::Factorial{n(5)}, "5!"},
      {expr::Factorial{sum({make_symbol("s:n"), n(1)})}, "(n+1)!"},
      {expr::Count{"comb", n(5), n(2)}, "C(5, 2)"},
      {expr::Count{"arr", n(5), n(2)}, "A(5, 2)"},
      {expr::Count{"arr_rep", n(5), n(2)}, "A'(5, 2)"},
      {derivative(make_symbol("s:y"), "s:x", 1), "dy/dx"},
      {derivative(make_symbol("s:y"), "s:x", 2), "d^2y/dx^2"},
      {derivative(sum({power(x, 2), n(1)}), "s:x", 1), "d/dx(x^2+1)"},
      {derivative(power(x, 3), "s:x", 2), "d^2/dx^2(x^3)"},
      {derivative(f, "", 1), "f'"},
      {derivative(f, "", 2), "f''"},
      {derivative(f, "", 1, n(2)), "f'(2)"},
      {derivative(sum({power(x, 2), n(1)}), "", 1, n(2)), "(x^2+1)'"},
      {derivative(x, "s:x", 0), "d(x)"},
  };
  for (const auto& [tree, text] : cases) EXPECT_EQ(format_expr_text(tree, 0), text);
}

TEST(PlainText, RelationsAndItems) {
  EXPECT_EQ(format_relation_text("eq", sum({product({n(2), x}), n(1)}), n(5)), "2x+1=5");
  // Codes must match exactly: "equal", "xx" and the empty code fall back to ≥ just as "ge" does,
  // and "equal" is not taken for "eq".
  const std::pair<std::string_view, std::string_view> signs[] = {
      {"eq", "="}, {"ne", "\u2260"}, {"lt", "<"}, {"le", "\u2264"}, {"gt", ">"},
      {"ge", "\u2265"}, {"xx", "\u2265"}, {"", "\u2265"}, {"equal", "\u2265"},
  };
  // Each code is tried twice, inside a full relation and alone, so the two public functions cannot
  // drift apart.
  for (const auto& [code, sign] : signs) {
    EXPECT_EQ(format_relation_text(code, x, n(3)), "x" + std::string(sign) + "3") << code;
    EXPECT_EQ(relation_symbol(code), sign) << code;
  }

  const ScalarRelation above{"gt", x, n(1)};
  const ScalarRelation below{"lt", x, n(3)};
  // The joiner is compared by case: "AND" is not "and" and therefore prints the ∨ of every other
  // joiner.
  const std::pair<ScalarItem, std::string_view> items[] = {
      {item::Expression{neg(sum({x, n(1)}))}, "-(x+1)"},
      {item::Relation{"le", sum({x, n(-1)}), q("1", "2")}, "x-1\u22641/2"},
      {item::FunctionDefinition{"s:f", "s:x", sum({power(x, 2), n(1)})}, "f(x)=x^2+1"},
      {item::Joined{"and", {above, below}}, "x>1\u2227x<3"},
      {item::Joined{"or", {ScalarRelation{"eq", x, n(1)}, ScalarRelation{"eq", x, n(-1)}}}, "x=1\u2228x=-1"},
      {item::Joined{"AND", {above, below}}, "x>1\u2228x<3"},
  };
  for (const auto& [value, text] : items) EXPECT_EQ(format_scalar_item_text(value), text);
  EXPECT_EQ(expr_text(sum({x, n(1)})), "x+1");
}

TEST(PlainText, WrittenSigns) {
  EXPECT_EQ(relation_code_of_sign("<"), "lt");
  EXPECT_EQ(relation_code_of_sign(">"), "gt");
  EXPECT_EQ(relation_code_of_sign("\u2264"), "le");
  EXPECT_EQ(relation_code_of_sign("\u2265"), "ge");
  // Real relation signs, but no inequalities of order, so they have no code here.
  EXPECT_EQ(relation_code_of_sign("\u2260"), std::nullopt);
  EXPECT_EQ(relation_code_of_sign("="), std::nullopt);
  // The whole text has to match; the typed pair "<=" is not read as ≤.
  EXPECT_EQ(relation_code_of_sign("<="), std::nullopt);
}

}  // namespace
}  // namespace kelvra::core::plain_text_test

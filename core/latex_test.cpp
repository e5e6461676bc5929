/*
 * Checks typesetting, keys, shapes and symbol collection on small hand-built trees, comparing
 * complete strings or sets. The helpers build nodes directly, with no parser involved, so each
 * test fixes the exact tree shape that the output depends on. A change in spacing, bracket rules
 * or key format will show up here.
 */
#include "core/latex.h"

#include <gtest/gtest.h>

namespace kelvra::core::latex_test {
namespace {

// Symbol ids carry the prefix "s:". It is gone from the typeset texts expected below but remains
// in shapes and symbol sets.
Expr x() { return make_symbol("s:x"); }
Expr sym(std::string_view name) { return make_symbol("s:" + std::string(name)); }
Expr num(std::int64_t value) { return make_integer(value); }
// Takes the parts as text, and they must form a valid rational because the result is unwrapped at
// once.
Expr frac(std::string_view n, std::string_view d) { return make_rational(rational_from_parts(n, d).value()); }
Expr sum(std::vector<Expr> terms) { return expr::Add{std::move(terms)}; }
Expr product(std::vector<Expr> factors) { return expr::Multiply{std::move(factors)}; }
Expr neg(Expr value) { return expr::Negate{std::move(value)}; }
Expr ipow(Expr base, std::int32_t exponent) { return expr::IntegerPower{std::move(base), exponent}; }

TEST(Latex, ExpressionsWithTheirParentheses) {
  // Neighbouring cases mark the edges of a rule. A root joins a number on its left, 2\sqrt{3}, but
  // keeps the dot after a symbol or when the number comes second.
  const std::pair<Expr, std::string_view> cases[] = {
      {sum({sym("a"), neg(sym("b")), sym("c")}), "a - b + c"},
      {sum({neg(sym("a")), sym("b")}), "-a + b"},
      {sum({sym("a"), neg(sum({sym("b"), sym("c")}))}), "a - \\left(b + c\\right)"},
      {product({sum({sym("a"), sym("b")}), sym("c")}), "\\left(a + b\\right) \\cdot c"},
      {sum({product({num(2), x()}), num(3)}), "2 \\cdot x + 3"},
      {neg(product({num(2), x()})), "-\\left(2 \\cdot x\\right)"},
      {neg(ipow(x(), 2)), "-x^{2}"},
      {ipow(ipow(x(), 2), 3), "\\left(x^{2}\\right)^{3}"},
      {ipow(neg(x()), 2), "\\left(-x\\right)^{2}"},
      {ipow(num(-3), 2), "-3^{2}"},
      {ipow(frac("1", "2"), 2), "\\frac{1}{2}^{2}"},
      {ipow(x(), -1), "x^{-1}"},
      {product({num(2), expr::Root{num(3)}}), "2\\sqrt{3}"},
      {product({x(), expr::Root{num(3)}}), "x \\cdot \\sqrt{3}"},
      {product({expr::Root{num(3)}, num(2)}), "\\sqrt{3} \\cdot 2"},
      {expr::Factorial{product({num(2), sym("n")})}, "\\left(2 \\cdot n\\right)!"},
      {expr::Divide{num(1), sum({x(), num(1)})}, "\\frac{1}{x + 1}"},
      {expr::Power{sum({x(), num(1)}), sym("y")}, "\\left(x + 1\\right)^{y}"},
      {expr::NthRoot{3, x()}, "\\sqrt[3]{x}"},
      {expr::Call{"s:f", x()}, "f\\left(x\\right)"},
      {expr::Common{true, {num(4), num(6)}}, "\\operatorname{mdc}\\left(4, 6\\right)"},
      {expr::Common{false, {num(4), num(6)}}, "\\operatorname{mmc}\\left(4, 6\\right)"},
      {expr::Absolute{neg(x())}, "\\left|-x\\right|"},
      {expr::Constant{"pi"}, "\\pi"},
      {expr::Constant{"e"}, "e"},
      {expr::Real{"ln", x()}, "\\operatorname{ln}\\left(x\\right)"},
      {expr::Count{"comb", num(5), num(2)}, "{}^{5}C_{2}"},
      {expr::Count{"arr", num(5), num(2)}, "{}^{5}A_{2}"},
      {expr::Count{"arr_rep", num(5), num(2)}, "{}^{5}A'_{2}"},
      {expr::Trig{"sen", num(30)}, "\\operatorname{sen} 30^\\circ"},
      {expr::Trig{"sen", make_symbol("s:\xCE\xB1")}, "\\operatorname{sen} \\alpha"},
      {expr::Trig{"sen", product({num(2), x()})}, "\\operatorname{sen} \\left(2 \\cdot x\\right)"},
      {expr::Trig{"cos", sum({num(30), x()})}, "\\operatorname{cos} \\left(30^\\circ + x\\right)"},
      {expr::Derivative{sym("y"), "s:x", 1, std::nullopt}, "\\frac{dy}{dx}"},
      {expr::Derivative{sym("y"), "s:x", 2, std::nullopt}, "\\frac{d^{2}y}{dx^{2}}"},
      {expr::Derivative{ipow(x(), 2), "s:x", 1, std::nullopt}, "\\frac{d}{dx}\\left(x^{2}\\right)"},
      {expr::Derivative{sym("f"), "", 2, std::nullopt}, "f''"},
      {expr::Derivative{sym("f"), "", 1, Box<Expr>(num(2))}, "f'\\left(2\\right)"},
      {expr::Derivative{ipow(x(), 2), "", 1, std::nullopt}, "\\left(x^{2}\\right)'"},
      {expr::Derivative{x(), "", 0, std::nullopt}, "d\\left(x\\right)"},
  };
  // No level is passed, so the default 0 applies and the outermost node is not wrapped; brackets
  // in the expected texts come from inner positions.
  for (const auto& [tree, latex] : cases) EXPECT_EQ(expr_to_latex(tree), latex);
}

TEST(Latex, ItemsKeysAndShapes) {
  const ScalarItem joined = item::Joined{"or", {{"gt", x(), num(1)}, {"lt", x(), num(3)}}};
  EXPECT_EQ(scalar_item_to_latex(joined), "x > 1 \\lor x < 3");
  // A definition's head uses plain parentheses, unlike a Call inside an expression, which gets
  // \left( and \right).
  EXPECT_EQ(scalar_item_to_latex(ScalarItem(item::FunctionDefinition{"s:f", "s:x", sum({ipow(x(), 2), num(1)})})),
            "f(x) = x^{2} + 1");
  EXPECT_EQ(relation_to_latex("ge", x(), num(0)), "x \\ge 0");

  // One key per call, however an exact angle was written.
  EXPECT_EQ(trig_symbol_key("sen", num(20)), "trig:sen 20\xC2\xB0");
  EXPECT_EQ(trig_symbol_key("sen", sum({num(15), num(5)})), "trig:sen 20\xC2\xB0");
  // Without an exact value the key holds the angle's ordinary LaTeX, with no degree sign.
  EXPECT_EQ(trig_symbol_key("sen", x()), "trig:sen x");

  std::vector<BoundedRational> numbers;
  // The outer list is the sum and the inner one the product. The 2 is met before the 3, which
  // fixes the order checked next.
  EXPECT_EQ(expr_shape_text(sum({product({num(2), x()}), num(3)}), numbers), "+[*[#,s:x],#]");
  EXPECT_EQ(numbers, (std::vector<BoundedRational>{rational_from_integer(2), rational_from_integer(3)}));

  EXPECT_TRUE(text_has_differential_call("d(x^2)"));
  EXPECT_TRUE(text_has_differential_call("2d(x)"));
  // Here "d(" is preceded by the letter n, so it is the end of a longer word.
  EXPECT_FALSE(text_has_differential_call("and(x)"));
  EXPECT_FALSE(text_has_differential_call("\\d(x)"));
}

TEST(Latex, SymbolsOfAnExpression) {
  std::set<std::string> symbols;
  // The symbol appears both in the body and as the variable, and the set keeps it once. The point
  // 3 adds nothing.
  collect_expr_symbols(expr::Derivative{ipow(x(), 2), "s:x", 1, Box<Expr>(num(3))}, symbols);
  EXPECT_EQ(symbols, (std::set<std::string>{"s:x"}));

  // The collector only inserts, so without clearing, earlier symbols would leak into the next
  // check.
  symbols.clear();
  // The tangent of 90° is undefined, yet it counts as settled, just like the exact sine of 30°.
  // Neither leaves a pseudo-symbol.
  collect_expr_symbols(sum({expr::Trig{"sen", num(30)}, expr::Trig{"tg", num(90)}}), symbols);
  EXPECT_TRUE(symbols.empty());

  symbols.clear();
  // Covers the remaining routes together. The sine of 20° has no exact value and gives a key; the
  // x inside the other sine appears only within its key, not as "s:x"; f is collected along with
  // its argument t; ln is not, though its argument u is.
  collect_expr_symbols(sum({expr::Trig{"sen", num(20)}, expr::Trig{"sen", x()}, expr::Call{"s:f", sym("t")},
                            expr::Real{"ln", sym("u")}}),
                       symbols);
  EXPECT_EQ(symbols, (std::set<std::string>{"s:f", "s:t", "s:u", "trig:sen 20\xC2\xB0", "trig:sen x"}));
}

}  // namespace
}  // namespace kelvra::core::latex_test

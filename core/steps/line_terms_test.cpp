#include "core/steps/line_terms.h"

#include <gtest/gtest.h>

#include "core/algebra/testing/polynomial_terms.h"
#include "core/parser/item_reader.h"

namespace kelvra::core::line_terms_test {
namespace {

using testing::poly;
using testing::var;

Expr read(std::string_view text) {
  const MathOutcome<ScalarReading> reading = read_scalar_item(text, "s");
  if (!reading) {
    ADD_FAILURE() << "not read: " << text;
    return Expr();
  }
  const auto* expression = std::get_if<item::Expression>(&reading->item);
  if (expression == nullptr) {
    ADD_FAILURE() << "not an expression: " << text;
    return Expr();
  }
  return expression->value;
}

const Expr x = make_symbol("s:x");
const Expr y = make_symbol("s:y");

TEST(LineTerms, SubstituteUnknownLooksOnlyThroughArithmetic) {
  const Expr two = make_integer(2);
  const Expr tree = expr::Add{{expr::IntegerPower{x, 3},
                               expr::Negate{expr::Multiply{{two, x, y}}},
                               expr::Divide{x, expr::Add{{x, two}}},
                               expr::Absolute{x},
                               expr::Call{"s:f", x},
                               expr::Root{x},
                               make_symbol("w:x")}};
  const Expr expected = expr::Add{{expr::IntegerPower{two, 3},
                                   expr::Negate{expr::Multiply{{two, two, y}}},
                                   expr::Divide{two, expr::Add{{two, two}}},
                                   expr::Absolute{x},
                                   expr::Call{"s:f", x},
                                   expr::Root{x},
                                   make_symbol("w:x")}};
  EXPECT_EQ(substitute_unknown_x(tree, two), expected);
  EXPECT_EQ(substitute_unknown_x(x, tree), tree);
}

TEST(LineTerms, ExactValueIsAPolynomialOverAConstantDenominator) {
  const Polynomial two_x_plus_four = poly({{2, {{"s:x", 1}}}, {4}});
  ASSERT_EQ(evaluate_expr_value(read("(4x+8)/2")), two_x_plus_four);
  EXPECT_EQ(evaluate_expr_value(read("2x+4")), two_x_plus_four);
  EXPECT_EQ(evaluate_expr_value(read("x^2-1")), evaluate_expr_value(read("(x-1)(x+1)")));
  EXPECT_EQ(evaluate_expr_value(read("0/1")), Polynomial());
  EXPECT_EQ(evaluate_expr_value(read("x\\cdot y/3")), poly({{testing::q("1", "3"), {{"s:x", 1}, {"s:y", 1}}}}));
  // The reader refuses x/0 as written, so the tree is built here.
  EXPECT_EQ(evaluate_expr_value(expr::Divide{x, make_integer(0)}), std::nullopt);
  for (const std::string_view text : {"1/x", "x/(x+1)", "\\sqrt{2}x", "|x|", "(x+\\sqrt{2})/(x+\\sqrt{2})"}) {
    EXPECT_EQ(evaluate_expr_value(read(text)), std::nullopt) << text;
  }
  EXPECT_EQ(evaluate_expr_value(x), var("s:x"));
}

TEST(LineTerms, EquationTextJoinsEachSideIntoOneSum) {
  struct {
    WorkingLine line;
    std::string_view text;
  } const cases[] = {
      {{{expr::Multiply{{make_integer(2), x}}, expr::Negate{make_integer(3)}}, {make_integer(5)}}, "2x-3=5"},
      {{{x}, {}}, "x=0"},
      {{{}, {}}, "0=0"},
      // A sum among the terms is spliced in, so it gets no brackets.
      {{{expr::Add{{x, make_integer(1)}}, make_integer(-2)}, {expr::Divide{x, make_integer(2)}}}, "x+1-2=x/2"},
      {{{expr::Negate{expr::Add{{x, make_integer(1)}}}}, {make_integer(0)}}, "-(x+1)=0"},
  };
  for (const auto& [line, text] : cases) EXPECT_EQ(format_terms_equation_text(line), text);
}

}  // namespace
}  // namespace kelvra::core::line_terms_test

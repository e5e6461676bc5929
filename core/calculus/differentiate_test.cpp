/*
 * Checks symbolic differentiation by reading each input into a tree, differentiating it for the
 * letter x and comparing the LaTeX of the result, or the error's code and message, with an
 * expected string. Single steps are compared as built, before simplification, so a change in how
 * factors are folded or ordered fails here even when the value stays the same. Other tests pin the
 * deliberately wrong rules, the folding constructors by tree equality, repeated derivatives
 * simplified between steps, and the budget's step limit and cancel flag.
 */
#include "core/calculus/differentiate.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/latex.h"
#include "core/parser/item_reader.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::differentiate_test {
namespace {

using test_support::read_test_expression;

// The letter is passed in the spelling that make_symbol takes for the hand-built trees below,
// prefix included.
constexpr std::string_view kX = "s:x";

// Puts success and failure into one string, so a table row can expect either a formula or a
// refusal without a separate flag. The message is compared too, so rewording an error breaks these
// tests.
std::string shown(const MathOutcome<Expr>& outcome) {
  if (!outcome) return outcome.error().code + ": " + outcome.error().message;
  return expr_to_latex(*outcome);
}

// Compared word for word in both tables. A factorial of the letter and an order of 0 give this
// same text, although it does not mention them.
const std::string kUnavailable =
    "derivative_unavailable: Kelvra takes this derivative in a later version: |x|, an angle in degrees, or more "
    "than the third.";
const std::string kNeedsDefinition = "needs_context: Write the function's definition above it: f(x) = …";

struct Case {
  std::string_view text;
  std::string expected;
};

TEST(Differentiate, RulesAsBuiltBeforeSimplifying) {
  // The quotient row shows how much folding happens: x/(x+1) gives 1·(x+1) − x·1 over (x+1)²,
  // where the factors 1 are dropped but x + 1 − x is left uncancelled. In the same way (2x+1)³
  // keeps the inner derivative 2 as a last factor instead of merging it with the 3.
  const Case cases[] = {
      {"7", "0"},
      {"\\pi", "0"},
      {"y", "0"},
      {"\\ln 2", "0"},
      {"x", "1"},
      {"x^2", "2 \\cdot x"},
      {"x^1", "1"},
      {"x^0", "0"},
      {"3x", "3"},
      {"x/2", "\\frac{1}{2}"},
      {"x/(x+1)", "\\frac{x + 1 - x}{\\left(x + 1\\right)^{2}}"},
      {"x^2 + 5 - x", "2 \\cdot x - 1"},
      {"-x^3", "-\\left(3 \\cdot x^{2}\\right)"},
      {"x \\cdot y \\cdot x", "y \\cdot x + x \\cdot y"},
      {"\\sqrt{x^2+1}", "\\frac{2 \\cdot x}{2\\sqrt{x^{2} + 1}}"},
      {"\\sqrt[3]{x}", "\\frac{1}{3 \\cdot \\sqrt[3]{x}^{2}}"},
      {"(2x+1)^3", "3 \\cdot \\left(2 \\cdot x + 1\\right)^{2} \\cdot 2"},
      {"x^{-2}", "-2 \\cdot x^{-3}"},
      {"\\ln(x^2)", "\\frac{1}{x^{2}} \\cdot 2 \\cdot x"},
      {"\\log x", "\\frac{1}{x \\cdot \\operatorname{ln}\\left(10\\right)}"},
      {"e^x", "e^{x} \\cdot \\operatorname{ln}\\left(e\\right)"},
      {"\\exp(2x)", "\\operatorname{exp}\\left(2 \\cdot x\\right) \\cdot 2"},
      {"2^x", "2^{x} \\cdot \\operatorname{ln}\\left(2\\right)"},
      {"x^x", "x^{x} \\cdot \\left(\\operatorname{ln}\\left(x\\right) + \\frac{x}{x}\\right)"},
      {"x^y", "y \\cdot x^{y + -1}"},
      {"\\arctan x", "\\frac{1}{1 + x^{2}}"},
      {"\\arcsin x", "\\frac{1}{\\sqrt{1 - x^{2}}}"},
      {"\\arccos x", "-\\frac{1}{\\sqrt{1 - x^{2}}}"},
      {"\\tan x", "\\frac{1}{\\operatorname{cos}\\left(x\\right)^{2}}"},
      {"\\sec x", "\\operatorname{sec}\\left(x\\right) \\cdot \\operatorname{tg}\\left(x\\right)"},
      // Refusals: the bars and the degree angle fail even without the letter.
      {"|x|", kUnavailable},
      {"|3| + x", kUnavailable},
      {"|3|", kUnavailable},
      {"\\sin 30^\\circ \\cdot x", kUnavailable},
      {"x!", kUnavailable},
      {"f(2)", kNeedsDefinition},
      {"f(x) + x", kNeedsDefinition},
  };
  for (const Case& c : cases) {
    // Each row gets a fresh budget, so steps spent on earlier rows cannot push a later one over
    // the limit.
    auto budget = start_computation_budget();
    EXPECT_EQ(shown(differentiate_expr(read_test_expression(c.text), kX, RuleVariant::Correct, budget)), c.expected)
        << c.text;
  }
}

TEST(Differentiate, EachWrongRuleImitatesItsSlip) {
  struct VariantCase {
    std::string_view text;
    RuleVariant variant;
    std::string expected;
  };
  // The last row traces a slip through two levels: the outer square gives x³ + 1 without its 2,
  // and the inner cube gives x² without its 3.
  const VariantCase cases[] = {
      {"x^3", RuleVariant::PowerExponentKept, "3 \\cdot x^{3}"},
      {"x^3", RuleVariant::PowerCoefficientLost, "x^{2}"},
      {"x \\cdot \\sin x", RuleVariant::ProductOfDerivatives, "\\operatorname{cos}\\left(x\\right)"},
      // One factor with the letter: the product rule as usual.
      {"3 \\sin x", RuleVariant::ProductOfDerivatives, "3 \\cdot \\operatorname{cos}\\left(x\\right)"},
      {"x/(x+1)", RuleVariant::QuotientRuleSwapped, "\\frac{x - \\left(x + 1\\right)}{\\left(x + 1\\right)^{2}}"},
      {"x/(x+1)", RuleVariant::QuotientRulePlus, "\\frac{x + 1 + x}{\\left(x + 1\\right)^{2}}"},
      {"(2x+1)^3", RuleVariant::ChainFactorLost, "3 \\cdot \\left(2 \\cdot x + 1\\right)^{2}"},
      {"x^3", RuleVariant::ChainFactorLost, "3 \\cdot x^{2}"},
      {"\\ln(x^2)", RuleVariant::ChainFactorLost, "\\frac{1}{x^{2}}"},
      {"x^2 + 5", RuleVariant::ConstantKept, "2 \\cdot x + 5"},
      // The slip reaches every node of its kind, however deep.
      {"(x^3 + 1)^2", RuleVariant::PowerCoefficientLost, "\\left(x^{3} + 1\\right) \\cdot x^{2}"},
  };
  for (const VariantCase& c : cases) {
    auto budget = start_computation_budget();
    // The variant's number is printed because the same text, such as x^3, appears in several rows
    // and would not identify the failing one.
    EXPECT_EQ(shown(differentiate_expr(read_test_expression(c.text), kX, c.variant, budget)), c.expected)
        << c.text << " under variant " << static_cast<int>(c.variant);
  }
}

// A tree from outside the reader may hold an exponent whose n − 1 leaves the
// 32-bit field: the lowered power becomes a general power, never a wrap.
TEST(Differentiate, LoweredExponentOutsideThe32BitFieldStaysExact) {
  auto budget = start_computation_budget();
  const std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
  auto d = differentiate_expr(expr::IntegerPower{make_symbol("s:x"), lowest}, kX, RuleVariant::Correct, budget);
  ASSERT_TRUE(d);
  // The exponent is widened to 64 bits before the subtraction; in 32 bits, −2147483648 − 1 would
  // overflow in the test itself. The derivative of the base, 1, leaves no factor in the product.
  EXPECT_EQ(*d, Expr(expr::Multiply{{make_integer(lowest),
                                     expr::Power{make_symbol("s:x"), make_integer(std::int64_t{lowest} - 1)}}}));
}

TEST(Differentiate, FoldingConstructorsBuildTheSmallestNode) {
  const Expr x = make_symbol("s:x");
  const Expr y = make_symbol("s:y");
  // An empty sum is 0, which is also what remains when all terms fold away.
  EXPECT_EQ(calculus_make_sum({}), make_integer(0));
  EXPECT_EQ(calculus_make_sum({make_integer(0), x}), x);
  // One level of an inner sum is spliced in; its own zero stays as it stood.
  EXPECT_EQ(calculus_make_sum({expr::Add{{x, make_integer(0)}}, y}),
            Expr(expr::Add{{x, make_integer(0), y}}));
  EXPECT_EQ(calculus_make_product({x, make_integer(0), y}), make_integer(0));
  // Factors equal to 1 are dropped, and a product left with no factors is 1 rather than an empty
  // node.
  EXPECT_EQ(calculus_make_product({make_integer(1), make_integer(1)}), make_integer(1));
  // Numbers are kept apart, not multiplied together.
  EXPECT_EQ(calculus_make_product({make_integer(2), expr::Multiply{{make_integer(3), x}}}),
            Expr(expr::Multiply{{make_integer(2), make_integer(3), x}}));
  // A zero numerator folds to 0 whatever the denominator, and no condition that x is nonzero is
  // kept in the tree.
  EXPECT_EQ(calculus_make_quotient(make_integer(0), x), make_integer(0));
  EXPECT_EQ(calculus_make_quotient(x, make_integer(1)), x);
  EXPECT_EQ(calculus_make_negation(expr::Negate{x}), x);
  EXPECT_EQ(calculus_make_negation(make_integer(0)), make_integer(0));
  // A nonzero number keeps its Negate node; it is not turned into the integer −2.
  EXPECT_EQ(calculus_make_negation(make_integer(2)), Expr(expr::Negate{make_integer(2)}));
}

TEST(Differentiate, ToOrderSimplifiesEachStep) {
  struct OrderCase {
    std::string_view text;
    std::uint8_t order;
    std::string expected;
  };
  // With simplification between steps, x⁴ goes through 4x³ and 12x² to 24x, and 1/x through −1/x²
  // to 2/x³. Orders 1 to 3 are accepted; order 0 is refused rather than returning the expression
  // unchanged.
  const OrderCase cases[] = {
      {"x^2", 1, "2 \\cdot x"},
      {"x^4", 3, "24 \\cdot x"},
      {"x^3 - 2x^2 + x", 2, "6 \\cdot x + -4"},
      {"x/(x+1)", 1, "\\frac{1}{x^{2} + 2 \\cdot x + 1}"},
      {"1/x", 2, "\\frac{2}{x^{3}}"},
      {"(x^2+1)^2 \\cdot y", 1, "4 \\cdot x^{3} \\cdot y + 4 \\cdot x \\cdot y"},
      // A real function or a surd has no rational form: the derivative stays
      // as built.
      {"\\sin(x^2)", 1, "\\operatorname{cos}\\left(x^{2}\\right) \\cdot 2 \\cdot x"},
      {"\\sqrt{2} \\cdot x^2", 1, "\\sqrt{2} \\cdot 2 \\cdot x"},
      {"x^2", 0, kUnavailable},
      {"x^2", 4, kUnavailable},
      {"|x|", 2, kUnavailable},
  };
  for (const OrderCase& c : cases) {
    auto budget = start_computation_budget();
    EXPECT_EQ(shown(differentiate_to_order(read_test_expression(c.text), kX, c.order, budget)), c.expected)
        << c.text << " order " << static_cast<int>(c.order);
  }
}

TEST(Differentiate, EveryNodeSpendsTheBudget) {
  const Expr expression = read_test_expression("(x^2 + 1)^3 \\cdot x");
  auto spent = start_computation_budget();
  ASSERT_TRUE(differentiate_expr(expression, kX, RuleVariant::Correct, spent));
  // A lower bound rather than an exact count, so the test tolerates a change in how many steps a
  // node costs.
  EXPECT_GT(spent.steps, 6U);

  auto nearly_spent = start_computation_budget();
  // Leaves two steps for a tree with more nodes than that, so the limit is hit partway through and
  // must come back as an error, not as a partial derivative.
  nearly_spent.steps = kBudgetStepLimit - 2;
  EXPECT_EQ(shown(differentiate_expr(expression, kX, RuleVariant::Correct, nearly_spent)),
            "computation_limit: The exact calculation reached its work or time limit.");

  auto canceled = start_computation_budget();
  // The flag is raised before the call, and the result must carry its own code, distinct from
  // computation_limit.
  canceled.cancel_flag->store(true);
  EXPECT_EQ(shown(differentiate_to_order(expression, kX, 2, canceled)), "canceled: The calculation was canceled.");
}

}  // namespace
}  // namespace kelvra::core::differentiate_test

/*
 * Checks written derivatives from text or hand-built trees through to their LaTeX value or their
 * error. Most derivative cases go through value_of, which reads one derivative, computes it on a
 * fresh budget and folds success and failure into a single string, so a table row can expect
 * either. The expansion tests build their trees or read a sum, and look at what happens to several
 * derivatives at once, above all which failure is kept. The last two tests cover the notation: ids
 * of differential letters, and items that write derivatives.
 */
#include "core/calculus/derivatives.h"

#include <gtest/gtest.h>

#include <string>

#include "core/latex.h"
#include "core/parser/item_reader.h"
#include "core/parser/notation_rewrites.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::derivatives_test {
namespace {

using test_support::read_test_expression;
using test_support::read_test_item;

// Ids carry the "s:" prefix, so sym("x") stands for the same letter as the "s:x" used as a
// derivative letter or a definition key below.
Expr sym(std::string_view name) { return make_symbol("s:" + std::string(name)); }
std::string latex(const Expr& e) { return expr_to_latex(e); }

// The written derivative's value as LaTeX, or its failure as "code: message".
std::string value_of(std::string_view text, const ExprDefinitions& definitions) {
  // Text that does not read as a derivative node gives a plain marker string instead of a crash,
  // so a parsing change shows up as an ordinary mismatch in the table.
  const Expr written = read_test_expression(text);
  const auto* derivative = written.as<expr::Derivative>();
  if (derivative == nullptr) return "not a derivative";
  // The node holds its point behind one more level than compute_derivative takes, hence the double
  // dereference; without a point the optional stays empty and the result keeps its letter.
  std::optional<Expr> at;
  if (derivative->at) at = **derivative->at;
  auto budget = start_computation_budget();
  auto value = compute_derivative(*derivative->of, derivative->by, derivative->order, at, definitions, budget);
  if (!value) return value.error().code + ": " + value.error().message;
  return expr_to_latex(*value);
}

// Each entry serves a case: y holds one letter, z holds two (x and a), so z' cannot choose between
// them, and x = 5 would turn d/dx(x) into the derivative of a number if it were put in. The letter
// w and the function g are left out on purpose of the map, which is what makes their cases fail.
ExprDefinitions school_definitions() {
  ExprDefinitions definitions;
  definitions.scalars.emplace("s:y", read_test_expression("x^2"));
  definitions.scalars.emplace("s:z", read_test_expression("x^2 + a"));
  definitions.scalars.emplace("s:x", read_test_expression("5"));
  const ScalarItem cube = read_test_item("f(x) = x^3");
  const auto& function = std::get<item::FunctionDefinition>(cube);
  definitions.functions.emplace(function.function, FunctionDefinitionBody{function.argument, function.body});
  return definitions;
}

// Failures are compared with their full message, so a change of wording must be made here too. For
// values at a point, f'(2) is 3·2² = 12 and y'(3) is 2·3 = 6.
TEST(ComputeDerivative, WrittenDerivativesTakeTheirValue) {
  const std::string letter_needed = "needs_context: Write what the letter is above it: y = … or f(x) = …";
  const std::string unnamed = "needs_context: Name the letter the derivative is taken by: d/dx.";
  const std::string unavailable =
      "derivative_unavailable: Kelvra takes this derivative in a later version: |x|, an angle in degrees, or more "
      "than the third.";
  const struct {
    std::string_view text;
    std::string expected;
  } cases[] = {
      {"\\frac{d}{dx}(x^3 - 2x)", "3 \\cdot x^{2} + -2"},
      // The letter differentiated by is never replaced by its own definition.
      {"\\frac{d}{dx}(x)", "1"},
      {"dy/dx", "2 \\cdot x"},
      {"d^2y/dx^2", "2"},
      {"\\frac{d}{dx}(f(x) + y)", "3 \\cdot x^{2} + 2 \\cdot x"},
      // An inner derivative is taken first.
      {"\\frac{d}{dx}(\\frac{d}{dx}(x^3))", "6 \\cdot x"},
      {"dw/dx", letter_needed},
      {"\\frac{d}{dx}(g(x))", "needs_context: Write the function's definition above it: f(x) = …"},
      {"\\frac{d}{dx}(|x|)", unavailable},
      // Primes: a function by its own argument, at the point when one is given.
      {"f'(x)", "3 \\cdot x^{2}"},
      {"f'(2)", "12"},
      {"f''(x)", "6 \\cdot x"},
      {"f'''(2)", "6"},
      {"y'", "2 \\cdot x"},
      {"y'(3)", "6"},
      {"z'", unnamed},
      {"(x^2 + 3x)'", "2 \\cdot x + 3"},
      {"(x \\cdot w)'", unnamed},
      {"w'", letter_needed},
      // Differentials: the letters' partial derivatives in id order, then
      // the rational form; a defined letter is put in first.
      {"\u2145(u^2 \\cdot w)", "dw \\cdot u^{2} + 2 \\cdot du \\cdot u \\cdot w"},
      {"\u2145(y)", "2 \\cdot dx \\cdot x"},
      {"\u2145(g(x))", "needs_context: Write the function's definition above it: f(x) = …"},
  };
  const ExprDefinitions definitions = school_definitions();
  // EXPECT_EQ lets the remaining rows run after a mismatch, and the streamed text tells which row
  // it was.
  for (const auto& c : cases) EXPECT_EQ(value_of(c.text, definitions), c.expected) << c.text;
}

// The two terms fail with different codes: w has no definition, and |x| has no derivative rule.
// Getting the error for w shows that the terms are taken from left to right.
TEST(ComputeDerivative, FirstFailureOfAnExpansionIsReported) {
  auto budget = start_computation_budget();
  const auto expanded =
      expand_derivatives_result(read_test_expression("w' + \\frac{d}{dx}(|x|)"), school_definitions(), budget);
  ASSERT_FALSE(expanded);
  EXPECT_EQ(expanded.error(), needs_letter_definition_error());
}

// With no definitions, y and z are unknown rather than constant, so their derivatives by x are
// errors and not 0. The returned tree must equal the input node for node.
TEST(ExpandDerivatives, ErrorSlotKeepsTheFirstFailureAndTheNode) {
  const Expr two_derivatives = expr::Add{{expr::Derivative{sym("y"), "s:x", 1, std::nullopt},
                                          expr::Derivative{sym("z"), "s:x", 1, std::nullopt}}};
  auto budget = start_computation_budget();
  RewriteErrorSlot slot;
  EXPECT_EQ(expand_derivatives(two_derivatives, {}, budget, slot), two_derivatives);
  ASSERT_TRUE(slot);
  EXPECT_EQ(slot->code, "needs_context");
}

TEST(ExpandDerivatives, DerivativesExpandToTheirValues) {
  // x + d/dx(x²) + y′ with y = x³: each derivative node becomes its value.
  const Expr written = expr::Add{{sym("x"), expr::Derivative{expr::IntegerPower{sym("x"), 2}, "s:x", 1, std::nullopt},
                                  expr::Derivative{sym("y"), "", 1, std::nullopt}}};
  ExprDefinitions definitions;
  definitions.scalars.emplace("s:y", expr::IntegerPower{sym("x"), 3});
  auto budget = start_computation_budget();
  RewriteErrorSlot slot;
  // Expansion only swaps each derivative for its value; the sum around it is not collected, so x +
  // 2·x stays as two terms.
  EXPECT_EQ(latex(expand_derivatives(written, definitions, budget, slot)), "x + 2 \\cdot x + 3 \\cdot x^{2}");
  EXPECT_FALSE(slot);

  // Without y's definition the second node fails and stays as written.
  RewriteErrorSlot failed;
  // The derivative of x² stands before the failing node, so it is still replaced by 2·x, while y'
  // is left in place. A new slot is used because a filled one would keep its earlier error.
  EXPECT_EQ(latex(expand_derivatives(written, {}, budget, failed)), "x + 2 \\cdot x + y'");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->code, "needs_context");
}

// An accepted id is the prefix, a d and exactly one more byte: "s:d" is too short, "s:dxy" too
// long, and "dx" lacks the prefix.
TEST(DerivativeNotation, DifferentialLetters) {
  const struct {
    std::string_view id;
    bool differential;
  } cases[] = {
      {"s:dx", true}, {"s:dt", true}, {"s:d", false}, {"s:dxy", false}, {"s:x", false}, {"dx", false},
      // A letter of two bytes after the d is no differential.
      {"s:d\u03b1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_differential_letter(c.id), c.differential) << c.id;
  EXPECT_EQ(differential_letter_of("s:x"), "s:dx");
  EXPECT_EQ(letter_of_differential("s:dx"), "s:x");
}

// A derivative on either side of an equation is enough, as the third row shows with its derivative
// on the right. A bare expression such as 3x is an item as well.
TEST(DerivativeNotation, ItemsThatWriteDerivatives) {
  const struct {
    std::string_view text;
    bool uses;
  } cases[] = {
      {"dy = 2x dx", true},
      {"y' = 2x", true},
      {"x + 1 = \\frac{d}{dx}(x^2)", true},
      {"x^2 + 1 = 2", false},
      {"3x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(item_uses_derivative_notation(read_test_item(prepare_differential_text(c.text))), c.uses) << c.text;
  }
}

}  // namespace
}  // namespace kelvra::core::derivatives_test

/*
 * Runs single lines through derivative_of_item and checks each result as one string. outcome_of
 * records the lines above as definitions, judges the line under a new budget and flattens whatever
 * case comes back, with comparison_name and item_latex for its parts. The table covers all four
 * cases: no derivative, rewritten, failed and compared.
 */
#include "core/comparison/derivative_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/comparison/expression_checks.h"
#include "core/latex.h"
#include "core/parser/notation_rewrites.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::derivative_lines_test {
namespace {

using test_support::read_test_expression;
using test_support::read_test_item;

// Differential notation is prepared in the text before the parser reads it; the lines above and
// the judged line take the same path.
ScalarItem read_line(std::string_view text) { return read_test_item(prepare_differential_text(text)); }

std::string comparison_name(const LineComparison& comparison) {
  if (std::holds_alternative<line_comparison::Equivalent>(comparison)) return "equivalent";
  if (std::holds_alternative<line_comparison::Differs>(comparison)) return "differs";
  return "unavailable " + std::get<line_comparison::Unavailable>(comparison).code;
}

// The operator of a relation is not printed, so dy < 1 and dy = 1 would both read dy | 1 here.
std::string item_latex(const ScalarItem& item) {
  std::string text;
  for (const Expr* expression : scalar_item_expressions(item)) {
    if (!text.empty()) text += " | ";
    text += expr_to_latex(*expression);
  }
  return text;
}

// The outcome in one line: its case, then what the case carries.
std::string outcome_of(const std::vector<std::string_view>& lines_above, std::string_view line) {
  ExprDefinitions definitions;
  // Recorded in the order given and before the line is judged, since derivative_of_item only looks
  // definitions up.
  for (std::string_view above : lines_above) record_line_definition(definitions, read_line(above));
  auto budget = start_computation_budget();
  const DerivativeLineOutcome outcome = derivative_of_item(read_line(line), definitions, budget);
  if (std::holds_alternative<derivative_line::NoDerivative>(outcome)) return "none";
  if (const auto* rewritten = std::get_if<derivative_line::Rewritten>(&outcome)) {
    return "rewritten " + item_latex(rewritten->item);
  }
  if (const auto* failed = std::get_if<derivative_line::Failed>(&outcome)) return "failed " + failed->error.code;
  const DerivativeCheck& check = std::get<derivative_line::Compared>(outcome).check;
  // The left and right sides and the witness of a difference are left out, so the table does not
  // check them.
  return comparison_name(check.verdict) + " f=" + expr_to_latex(check.function) +
         " d=" + expr_to_latex(check.derivative) + " slip=" + std::string(check.slip.value_or("none"));
}

// Some rows rest on arithmetic. For (2x + 1)³ the derivative is 6(2x + 1)² = 24x² + 24x + 6, and
// losing the inner factor 2 leaves the written 3(2x + 1)². For x/(x + 1) the numerator is (x + 1)
// − x = 1, and the swapped order gives −1. In the row with f′(t), f is reported in x while its
// derivative is in t.
TEST(DerivativeOfItem, LinesThatWriteDerivatives) {
  const struct {
    std::vector<std::string_view> above;
    std::string_view line;
    std::string expected;
  } cases[] = {
      {{"y = x^2"}, "x + 1 = 2", "none"},
      {{}, "\\frac{d}{dx}(x^3)", "rewritten 3 \\cdot x^{2}"},
      {{}, "f(x) = \\frac{d}{dx}(x^2)", "failed derivative_unavailable"},
      {{"y = x^2"}, "y' = 2x", "equivalent f=x^{2} d=2 \\cdot x slip=none"},
      // No letter on the right: an ordinary line once the derivative is in.
      {{"y = x^2"}, "y' = 2", "rewritten 2 \\cdot x | 2"},
      {{}, "y' = 2x", "failed needs_context"},
      {{"f(x) = x^3"}, "f'(x) = 3x^3", "differs f=x^{3} d=3 \\cdot x^{2} slip=power-exponent-kept"},
      {{"f(x) = x^3"}, "f'(x) = x^2", "differs f=x^{3} d=3 \\cdot x^{2} slip=power-coefficient-lost"},
      {{"f(x) = x^3"}, "f'(t) = 3t^3", "differs f=x^{3} d=3 \\cdot t^{2} slip=power-exponent-kept"},
      {{"y = x^2 + 5"}, "y' = 2x + 5", "differs f=x^{2} + 5 d=2 \\cdot x slip=constant-kept"},
      {{"y = (2x + 1)^3"},
       "y' = 3(2x + 1)^2",
       "differs f=\\left(2 \\cdot x + 1\\right)^{3} d=24 \\cdot x^{2} + 24 \\cdot x + 6 slip=chain-factor-lost"},
      {{"y = \\frac{x}{x + 1}"},
       "\\frac{dy}{dx} = \\frac{-1}{(x + 1)^2}",
       "differs f=\\frac{x}{x + 1} d=\\frac{1}{x^{2} + 2 \\cdot x + 1} slip=quotient-rule-order"},
      // The letters differ (2 against 3x) and the exact check judges; every
      // wrong rule gives the right derivative 2 here, so none is named.
      {{"y = 2x"}, "y' = 3x", "differs f=2 \\cdot x d=2 slip=none"},
      // No slip search for a second derivative.
      {{"f(x) = x^3"}, "f''(x) = 3x", "differs f=x^{3} d=6 \\cdot x slip=none"},
      {{"y = x^2"}, "dy = 2x dx", "equivalent f=dy d=2 \\cdot dx \\cdot x slip=none"},
      {{"y = x^2"}, "dy = 3x dx", "differs f=dy d=2 \\cdot dx \\cdot x slip=none"},
      {{"y = x^2"}, "dy < 1", "rewritten dy | 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome_of(c.above, c.line), c.expected) << c.line;
}

}  // namespace
}  // namespace kelvra::core::derivative_lines_test

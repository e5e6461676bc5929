/*
 * Checks the exact comparison through short result texts, and the yes-or-no comparison and the
 * recording of definitions directly. The expressions are read from LaTeX, so each case shows its
 * input as a line of working would. The recording test feeds several lines into one set of
 * definitions and looks only at what is left at the end.
 */
#include "core/comparison/expression_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "core/latex.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::expression_checks_test {
namespace {

using test_support::read_test_expression;
using test_support::read_test_item;

// "equivalent", "unavailable <code>", "error <code>", or "differs" followed
// by the values given and both sides' values there.
std::string exact_comparison(std::string_view f, std::string_view g) {
  // Each call starts its own budget, so one case cannot use up the work allowed to the next.
  auto budget = start_computation_budget();
  const auto comparison = compare_expressions_exactly(read_test_expression(f), read_test_expression(g), budget);
  if (!comparison) return "error " + comparison.error().code;
  if (std::holds_alternative<line_comparison::Equivalent>(*comparison)) return "equivalent";
  if (const auto* unavailable = std::get_if<line_comparison::Unavailable>(&*comparison)) {
    return "unavailable " + unavailable->code;
  }
  // std::get throws on any alternative other than the one named, so an unexpected kind of result
  // or witness fails the test instead of giving a misleading text.
  const auto& witness = std::get<line_witness::Values>(*std::get<line_comparison::Differs>(*comparison).witness);
  std::string text = "differs";
  for (const auto& [id, value] : witness.values) text += " " + id + "=" + expr_to_latex(value);
  const auto side = [](const ItemEvaluation& evaluation) {
    return evaluation.value ? rational_to_latex(*evaluation.value) : std::string("none");
  };
  return text + " : " + side(witness.previous) + " vs " + side(witness.next);
}

// The product of six factors is zero at each of 1 to 6, so both sides agree at every try although
// they are not identical. That is why the result is unavailable and not equivalent.
TEST(CompareExpressionsExactly, IdenticalDifferentOrUndecided) {
  const struct {
    std::string_view f;
    std::string_view g;
    std::string expected;
  } cases[] = {
      {"x \\cdot x", "x^2", "equivalent"},
      {"(x + 1)^2", "x^2 + 1", "differs s:x=1 : 4 vs 2"},
      {"2", "3", "differs : 2 vs 3"},
      {"x - 1", "-(1 - x)", "equivalent"},
      // A value at which one side is undefined decides nothing.
      {"\\frac{1}{x - 1}", "\\frac{2}{x - 1}", "differs s:x=2 : 1 vs 2"},
      {"x", "x + (x - 1)(x - 2)(x - 3)(x - 4)(x - 5)(x - 6)", "unavailable check_unavailable"},
      // Every letter takes the same value at each try.
      {"x", "y", "unavailable check_unavailable"},
      {"|x|", "x", "error absolute_unavailable"},
  };
  for (const auto& c : cases) EXPECT_EQ(exact_comparison(c.f, c.g), c.expected) << c.f << " vs " << c.g;
}

TEST(ExpressionsEquivalent, OnlyAnEquivalentComparisonIsTrue) {
  auto budget = start_computation_budget();
  EXPECT_TRUE(expressions_equivalent(read_test_expression("2(x + 1)"), read_test_expression("2x + 2"), budget));
  EXPECT_FALSE(expressions_equivalent(read_test_expression("x"), read_test_expression("x + 1"), budget));
  EXPECT_FALSE(expressions_equivalent(read_test_expression("y'"), read_test_expression("2x"), budget));
}

TEST(RecordLineDefinition, OnlyDefiningLinesAreRecorded) {
  ExprDefinitions definitions;
  // The first five lines each break one condition: a number on the right, the letter defined by
  // itself, a left side that is no single letter, a derivative, and a sign other than equality.
  // The two lines for w come in this order to show that the later one replaces the earlier.
  for (std::string_view line : {"y = 5", "y = y + 1", "x + y = 3", "y = \\frac{d}{dx}(x^2)", "y < 2x", "w = 2x + 1",
                                "w = 3x", "f(t) = t^2"}) {
    record_line_definition(definitions, read_test_item(line));
  }
  ASSERT_EQ(definitions.scalars.size(), 1U);
  EXPECT_EQ(definitions.scalars.at("s:w"), read_test_expression("3x"));
  ASSERT_EQ(definitions.functions.size(), 1U);
  EXPECT_EQ(definitions.functions.begin()->second.body, read_test_expression("t^2"));
}

}  // namespace
}  // namespace kelvra::core::expression_checks_test

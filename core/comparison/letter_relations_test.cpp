/*
 * Checks the one-letter evaluations and the splitting of constant differences on lines parsed from
 * text. The relation cases go through one helper that parses, unwraps the relation and evaluates
 * it with a fresh budget, so the cases cannot use up each other's steps. Failed evaluations are
 * tested apart from false relations, because a caller must be able to tell the two outcomes from
 * each other.
 */
#include "core/comparison/letter_relations.h"

#include <gtest/gtest.h>

#include <string_view>
#include <variant>

#include "core/expression/plain_text.h"
#include "core/parser/item_reader.h"
#include "core/testing/expr_trees.h"
#include "core/testing/slip_tables.h"

namespace kelvra::core::letter_relations_test {
namespace {

// The letter is fixed as s:x, so a relation in another letter comes back as a failed evaluation. A
// text that does not parse returns its reading error.
MathOutcome<bool> holds_at(std::string_view text, std::int64_t at) {
  auto reading = read_scalar_item(text, "s");
  if (!reading) return std::unexpected(reading.error());
  const auto* relation = std::get_if<item::Relation>(&reading->item);
  if (relation == nullptr) {
    // ADD_FAILURE marks the test as failed without leaving the function; a fatal ASSERT cannot be
    // used in a function that returns a value.
    ADD_FAILURE() << text << ": not a relation";
    return false;
  }
  ComputationBudget budget = start_computation_budget();
  return relation_holds_at_letter_value(relation->op, relation->left, relation->right, "s:x",
                                        rational_from_integer(at), budget);
}

TEST(RelationHoldsAtLetterValue, SignOfTheDifferenceByOperator) {
  struct Case {
    std::string_view text;
    std::int64_t at;
    bool holds;
  };
  const Case cases[] = {
      {"2x < 5", 2, true},
      {"2x \\le 4", 2, true},
      {"2x > 4", 2, false},
      {"2x \\ne 4", 2, false},
      {"2x \\ge 4", 2, true},
      {"2x = 4", 2, true},
      {"2x = 4", 3, false},
      {"|x - 5| > 2", 2, true},
      // A side without a value makes the relation false, whatever the operator.
      {"1/(x - 2) \\ne 0", 2, false},
      {"0 \\le 1/(x - 2)", 2, false},
      {"1/(x - 2) \\ge 1", 3, true},
  };
  for (const Case& c : cases) {
    auto result = holds_at(c.text, c.at);
    ASSERT_TRUE(result) << c.text << ": " << result.error();
    EXPECT_EQ(*result, c.holds) << c.text << " at " << c.at;
  }
}

TEST(RelationHoldsAtLetterValue, EvaluationFailuresPassThrough) {
  // Another letter or a root cannot be weighed, on either side; the failure
  // is not read as false.
  for (const std::string_view text : {"x + y < 5", "x < \\sqrt{x}"}) {
    auto result = holds_at(text, 2);
    ASSERT_FALSE(result) << text;
    EXPECT_EQ(result.error().code, "absolute_unavailable") << text;
  }
}

TEST(EvaluateLinesAtLetterValue, BindsTheLetterAndEvaluatesBothLinesInOrder) {
  const ScalarItem first = test_support::read_test_item("2x + 1 = 7");
  const ScalarItem second = test_support::read_test_item("x/2");
  ComputationBudget budget = start_computation_budget();
  auto point = evaluate_lines_at_letter_value("s:x", first, second, rational_from_integer(3), budget);
  ASSERT_TRUE(point) << point.error();
  EXPECT_EQ(point->values, (SymbolValues{{"s:x", make_integer(3)}}));
  // At x = 3 the left side 2x + 1 is 7, equal to the right side, so the value, which is left −
  // right, is 0.
  EXPECT_EQ(point->previous.left, rational_from_integer(7));
  EXPECT_EQ(point->previous.value, rational_zero());
  EXPECT_EQ(point->next.value, rational_divide(rational_from_integer(3), rational_from_integer(2)).value());
}

TEST(EvaluateLinesAtLetterValue, SpentBudgetFailsTheEvaluation) {
  const ScalarItem line = test_support::read_test_item("2x + 1 = 7");
  ComputationBudget budget = start_computation_budget();
  // With the count already at the limit the evaluation has no step left to spend, so it must
  // report the limit and not a value.
  budget.steps = kBudgetStepLimit;
  auto point = evaluate_lines_at_letter_value("s:x", line, line, rational_from_integer(3), budget);
  ASSERT_FALSE(point);
  EXPECT_EQ(point.error().code, "computation_limit");
}

TEST(SplitConstantDifference, OnlyANumberMinusANumber) {
  struct Case {
    std::string_view text;
    std::optional<std::pair<std::string_view, std::string_view>> parts;
  };
  // 7 − 3 − 1 flattens to three terms and −3 is a lone negation with no sum around it, so neither
  // has the two-term shape. In −2 − (−8) only the outer minus is taken off, which leaves −8 as the
  // second part.
  const Case cases[] = {
      {"7 - 3", std::pair{"7", "3"}},
      // The parts are copies as written, not their values.
      {"2\\cdot 4 - 6/3", std::pair{"2·4", "6/3"}},
      {"-2 - (-8)", std::pair{"-2", "-8"}},
      {"7 + 3", std::nullopt},
      {"x - 3", std::nullopt},
      {"7 - x", std::nullopt},
      {"7 - 3 - 1", std::nullopt},
      {"-3", std::nullopt},
      {"7", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto parts = split_constant_difference(test_support::read_flat_expression(c.text));
    // Presence is asserted first, so after the skip below both optionals are known to hold a pair.
    ASSERT_EQ(parts.has_value(), c.parts.has_value()) << c.text;
    if (!parts) continue;
    EXPECT_EQ(expr_text(parts->first), c.parts->first) << c.text;
    EXPECT_EQ(expr_text(parts->second), c.parts->second) << c.text;
  }
}

}  // namespace
}  // namespace kelvra::core::letter_relations_test

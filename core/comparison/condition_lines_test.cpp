#include "core/comparison/condition_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/comparison/testing/line_comparisons.h"
#include "core/exact_values.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::condition_lines_test {
namespace {

using test_support::read_test_item;

// The kept texts read back: relations of one letter, "∈ ℤ" for whole numbers
// only; anything else, or two letters, is no condition.
TEST(ConditionLines, ReadsTheKeptTextsOfAConditionOnOneLetter) {
  const struct {
    std::string_view text;
    bool read;
    bool integers;
  } cases[] = {
      {"x > 0", true, false},
      {"-5 < x ∧ x ≤ 0", true, false},
      {"x ≠ 2", true, false},
      {"x ≥ 1 ∧ x ∈ ℤ", true, true},
      {"x ∈ ℤ", true, true},
      {"x = 2", false, false},
      {"x > 0 ∧ y < 1", false, false},
      {"y ≥ 0 ∧ x ∈ ℤ", false, false},
      {"x > 0 ∨ x < -1", false, false},
      {"x > 0 ∧ ", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    const std::optional<LetterCondition> condition = read_letter_condition(c.text, "s");
    EXPECT_EQ(condition.has_value(), c.read) << c.text;
    if (condition) {
      EXPECT_EQ(condition->integers, c.integers) << c.text;
      EXPECT_EQ(condition->letter, "s:x") << c.text;
    }
  }
}

MathOutcome<LineComparison> within(std::string_view condition, std::string_view previous, std::string_view next) {
  ComputationBudget budget = start_computation_budget();
  const std::optional<LetterCondition> read = read_letter_condition(condition, "s");
  EXPECT_TRUE(read) << condition;
  return compare_lines_within_condition(read_test_item(previous), read_test_item(next), *read, budget);
}

// A step is the same within the condition when both lines hold at the same
// values inside it; a line that lists values is held to the condition
// itself. Whole numbers are charted at the critical points only: lines
// apart on a gap between them are not decided.
TEST(ConditionLines, ComparesWithinTheConditionAndHoldsAListToIt) {
  const struct {
    std::string_view condition;
    std::string_view previous;
    std::string_view next;
    const char* outcome;  // "same", "differs" or "unavailable"
  } cases[] = {
      {"x < 0", "x^2 = 25", "x = 5 \\lor x = -5", "differs"},
      {"x < 0", "x^2 = 25", "x = -5", "same"},
      {"x < 0", "x^2 = 25", "x^2 - 25 = 0", "same"},
      {"x < 0", "x^2 - 25 = 0", "(x - 5)(x + 5) = 0", "same"},
      {"x < 0", "x - 5 = 0 \\lor x + 5 = 0", "x = -5", "same"},
      {"x > 0", "3x + 6 = 0", "x \\ne x", "same"},
      {"x ≥ 1 ∧ x ∈ ℤ", "2x^2 = 3x", "x \\ne x", "same"},
      {"x ∈ ℤ", "2x^2 = 3x", "x = 0", "same"},
      {"x ∈ ℤ", "2x^2 = 3x", "x = 0 \\lor x = 3/2", "differs"},
      {"x ∈ ℤ", "x^2 < 4", "-1 \\le x \\land x \\le 1", "unavailable"},
      {"x > 0", "x^2 = 4", "y = 2", "unavailable"},
      {"x < 0", "y^2 = 25", "y = 5", "unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.condition) + ": " + std::string(c.previous) + " / " + std::string(c.next));
    const MathOutcome<LineComparison> compared = within(c.condition, c.previous, c.next);
    ASSERT_TRUE(compared) << compared.error().message;
    EXPECT_EQ(testing::comparison_outcome(*compared), c.outcome);
  }
}

// The witness of a list held to the condition is the value it keeps that the
// condition leaves out, before a value it lost.
TEST(ConditionLines, AListIsShownTheValueTheConditionLeavesOut) {
  const MathOutcome<LineComparison> compared = within("x < 0", "x^2 = 25", "x = 5");
  ASSERT_TRUE(compared) << compared.error().message;
  const auto* differs = std::get_if<line_comparison::Differs>(&*compared);
  ASSERT_NE(differs, nullptr);
  const auto* values = std::get_if<line_witness::Values>(&*differs->witness);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(expr_rational_value(values->values.at("s:x")), rational_from_integer(5));
}

// Read once, a condition is named under each scope it is compared in: its
// letter and every letter of its relations.
TEST(ConditionLines, AConditionReadOnceIsNamedUnderAnotherScope) {
  const std::optional<LetterCondition> read = read_letter_condition("0 < x ∧ x ≠ 3 ∧ x ∈ ℤ", "condition");
  ASSERT_TRUE(read);
  const LetterCondition renamed = letter_condition_under(*read, "s");
  EXPECT_EQ(renamed, read_letter_condition("0 < x ∧ x ≠ 3 ∧ x ∈ ℤ", "s"));
  EXPECT_EQ(letter_condition_under(renamed, "condition"), *read);
}

// An answer of bounds is held to the condition as a list of values is, a
// union of intervals too; a step between inequalities is not.
TEST(ConditionLines, AnAnswerOfBoundsIsHeldToTheCondition) {
  const struct {
    std::string_view condition;
    std::string_view previous;
    std::string_view next;
    const char* outcome;  // "same", "differs" or "unavailable"
  } cases[] = {
      {"x > 0", "x^2 > 16", "x > 4", "same"},
      {"x > 0", "x^2 > 16", "x < -4 \\lor x > 4", "differs"},
      {"x > 0", "x^2 < 16", "-4 < x \\land x < 4", "differs"},
      {"x > 0", "x^2 < 16", "0 < x \\land x < 4", "same"},
      {"x > 0", "x^2 - 16 < 0", "x^2 < 16", "same"},
      {"x > 0 ∧ x < 3", "x^2 < 16", "0 < x \\land x < 3", "same"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.condition) + ": " + std::string(c.previous) + " / " + std::string(c.next));
    const MathOutcome<LineComparison> compared = within(c.condition, c.previous, c.next);
    ASSERT_TRUE(compared) << compared.error().message;
    EXPECT_EQ(testing::comparison_outcome(*compared), c.outcome);
  }
  EXPECT_TRUE(line_bounds_letter(read_test_item("x \\le 2")));
  EXPECT_TRUE(line_bounds_letter(read_test_item("3 < x")));
  EXPECT_FALSE(line_bounds_letter(read_test_item("2x \\le 2")));
  EXPECT_FALSE(line_bounds_letter(read_test_item("x \\ne 2")));

  // A union keeps its values outside the condition: the witness is one.
  ComputationBudget budget = start_computation_budget();
  const std::optional<LetterCondition> positive = read_letter_condition("x > 0", "s");
  ASSERT_TRUE(positive);
  const ScalarItem members[] = {read_test_item("x < -4"), read_test_item("x > 4")};
  const MathOutcome<LineComparison> kept =
      compare_union_within_condition(read_test_item("x^2 > 16"), members, *positive, budget);
  ASSERT_TRUE(kept) << kept.error().message;
  const auto* differs = std::get_if<line_comparison::Differs>(&*kept);
  ASSERT_NE(differs, nullptr);
  const auto* values = std::get_if<line_witness::Values>(&*differs->witness);
  ASSERT_NE(values, nullptr);
  EXPECT_LT(*expr_rational_value(values->values.at("s:x")), rational_from_integer(-4));
  const ScalarItem inside[] = {read_test_item("4 < x \\land x < 5"), read_test_item("x \\ge 5")};
  const MathOutcome<LineComparison> same =
      compare_union_within_condition(read_test_item("x^2 > 16"), inside, *positive, budget);
  ASSERT_TRUE(same) << same.error().message;
  EXPECT_TRUE(std::holds_alternative<line_comparison::Equivalent>(*same));
}

}  // namespace
}  // namespace kelvra::core::condition_lines_test

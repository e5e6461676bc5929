#include "core/comparison/condition_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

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
    const std::string_view outcome = std::holds_alternative<line_comparison::Equivalent>(*compared) ? "same"
                                     : std::holds_alternative<line_comparison::Differs>(*compared)  ? "differs"
                                                                                                    : "unavailable";
    EXPECT_EQ(outcome, c.outcome);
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

}  // namespace
}  // namespace kelvra::core::condition_lines_test

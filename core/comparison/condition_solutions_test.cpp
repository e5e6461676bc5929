#include "core/comparison/condition_solutions.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/comparison/testing/line_comparisons.h"
#include "core/exact_values.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::condition_solutions_test {
namespace {

using test_support::read_test_item;

MathOutcome<LineComparison> answer_within(std::string_view condition, std::string_view previous,
                                          std::string_view next) {
  ComputationBudget budget = start_computation_budget();
  const std::optional<LetterCondition> read = read_letter_condition(condition, "s");
  EXPECT_TRUE(read) << condition;
  return compare_answer_within_condition(read_test_item(previous), read_test_item(next), *read, std::nullopt, false,
                                         lookup_notation("en"), budget);
}

// The solutions the condition leaves out are added to the answer until the
// lines say the same; a solution inside it that the answer lacks, or a
// listed value that solves nothing, makes them differ. A listed value the
// condition may leave out is for another check to judge.
TEST(ConditionSolutions, AnAnswerIsJudgedByTheSolutionsTheConditionKeeps) {
  const struct {
    std::string_view condition;
    std::string_view previous;
    std::string_view next;
    const char* outcome;  // "same", "differs" or "unavailable"
  } cases[] = {
      {"x > 0", "x^2 = 13", "x = \\sqrt{13}", "same"},
      {"x < 0", "x^2 = 13", "x = -\\sqrt{13}", "same"},
      {"x > -1", "x^2 = 13", "x = \\sqrt{13}", "same"},
      {"x > -4", "x^2 = 13", "x = \\sqrt{13}", "differs"},
      {"x > 0", "x^3 - 16x = 0", "x = 4", "same"},
      {"x \\ge 0", "x^3 - 16x = 0", "x = 4", "differs"},
      {"x \\ge 0", "x^3 - 16x = 0", "x = 4 \\lor x = 0", "same"},
      {"x > 0 ∧ x < 3", "x^3 - 16x = 0", "x \\ne x", "same"},
      {"x > 0", "x^3 - 16x = 0", "x = 5", "differs"},
      {"x > 0", "x^2 = 13", "x = -\\sqrt{13}", "unavailable"},
      {"x > 0", "x^2 = 13", "x > 3", "unavailable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.condition) + ": " + std::string(c.previous) + " / " + std::string(c.next));
    const MathOutcome<LineComparison> compared = answer_within(c.condition, c.previous, c.next);
    ASSERT_TRUE(compared) << compared.error().message;
    EXPECT_EQ(testing::comparison_outcome(*compared), c.outcome);
  }
}

// The root the answer lost is the one inside the condition.
TEST(ConditionSolutions, TheRootLostIsTheOneTheConditionKeeps) {
  const MathOutcome<LineComparison> compared = answer_within("x \\ge 0", "x^3 - 16x = 0", "x = 4");
  ASSERT_TRUE(compared) << compared.error().message;
  const auto* differs = std::get_if<line_comparison::Differs>(&*compared);
  ASSERT_NE(differs, nullptr);
  const auto* values = std::get_if<line_witness::Values>(&*differs->witness);
  ASSERT_NE(values, nullptr);
  EXPECT_EQ(expr_rational_value(values->values.at("s:x")), rational_from_integer(0));
}

}  // namespace
}  // namespace kelvra::core::condition_solutions_test

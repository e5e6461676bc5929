/*
 * Checks which comparison a pair of lines reaches by the text of its verdict, witness included.
 * Tables of rows run through one helper that picks the general or the answer entry, and the same
 * pair appears in both tables where the entries must disagree. The remaining tests cover a spent
 * or canceled budget, the translation of error codes, and the comparison within an interval.
 */
#include "core/comparison/compare_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/comparison/testing/line_comparisons.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::compare_lines_test {

using testing::describe_comparison;
using test_support::read_test_item;

// In the expected text v is the left side minus the right side, previous line first: x^2 = 2x and
// x = 2 at 0 give 0 and -2. An equation is met where v is 0; inequalities add holds or fails,
// since the value alone does not tell < from <=.
struct Row {
  const char* previous;
  const char* next;
  std::string shown;
};

// Each row gets a fresh budget, so the work of one row cannot change the verdict of the next.
std::string compare(const Row& row, bool answer) {
  ComputationBudget budget = start_computation_budget();
  const ScalarItem previous = read_test_item(row.previous);
  const ScalarItem next = read_test_item(row.next);
  const Notation& notation = lookup_notation("en");
  return describe_comparison(answer ? compare_answer_lines(previous, next, std::nullopt, false, notation, budget)
                                    : compare_equation_lines(previous, next, std::nullopt, false, notation, budget));
}

// One row per road a pair of lines can take, with the whole witness.
TEST(CompareEquationLines, RoutesEachPairToItsComparison) {
  // The witness is a value that one line admits and the other does not. For the bars, x = -1/2
  // makes |2x - 1| equal to 2, so <= holds and < fails; for the sine, 150 degrees is a solution
  // that 30 + 360k never reaches.
  const std::vector<Row> rows = {
      {"2x + 2", "2(x + 1)", "equivalent"},
      {"x + 1 = 3", "x = 2", "equivalent"},
      // The lost solution 0.
      {"x^2 = 2x", "x = 2", "at x=0: v=0 | v=-2"},
      // The gained solution 1, where the previous line is undefined.
      {"x/(x - 1) = 1/(x - 1)", "x = 1", "at x=1: undefined | v=0"},
      {"x^2 - 2 = 0", "x^2 = 3", "root x -\\sqrt{2} previous"},
      {"x + \\sqrt{2} = 0", "x = \\sqrt{2}", "root x -\\sqrt{2} previous"},
      {"x + ln 2 = 3/2 + ln 2", "x + ln 2 = 8/5 + ln 2", "root x \\approx 1.5 previous"},
      {"x^3 = 2", "x^3 = 3", "approx x 1.260 previous"},
      {"x^2 - 4 > 0", "x > 2", "at x=-5: v=21 holds | v=-7 fails"},
      {"x^2 < 2", "x^2 <= 2", "root x -\\sqrt{2} next"},
      {"|2x - 1| <= 2", "|2x - 1| < 2", "at x=-1/2: v=0 holds | v=0 fails"},
      {"sen x = 1/2", "x = 30 + 360k", "angle x 150^\\circ previous"},
      {"x = 2", "x > 1", "unavailable relation_unavailable"},
      {"x > 2", "x = 3", "unavailable relation_unavailable"},
      {"x = 1 \xE2\x88\xA7 y = 2", "x + y = 3", "unavailable check_unavailable"},
      {"x + 1", "x + 1 = 2", "unavailable check_unavailable"},
  };
  for (const Row& row : rows) EXPECT_EQ(compare(row, false), row.shown) << row.previous << "  /  " << row.next;
}

// At 5 the inequality holds with 5 - 2 = 3, while 5 - 3 = 2 is not zero, so the answer leaves out
// a value. The general entry refuses this same pair in the table above.
TEST(CompareAnswerLines, ComparesALinearInequalityWithItsAnswerAsSets) {
  const std::vector<Row> rows = {
      {"x > 2", "x = 3", "at x=5: v=3 holds | v=2"},
      // Not linear: the general entry decides.
      {"x^2 > 4", "x = 2", "unavailable relation_unavailable"},
      {"x + 1 = 3", "x = 2", "equivalent"},
  };
  for (const Row& row : rows) EXPECT_EQ(compare(row, true), row.shown) << row.previous << "  /  " << row.next;
}

TEST(CompareEquationLines, ASpentBudgetIsUnavailableAndACanceledOneAnError) {
  const ScalarItem previous = read_test_item("x^2 = 2x");
  const ScalarItem next = read_test_item("x = 2");
  const Notation& notation = lookup_source_notation();

  ComputationBudget spent = start_computation_budget();
  // Starting at the limit leaves no steps for the comparison, whichever route the pair takes.
  spent.steps = kBudgetStepLimit;
  EXPECT_EQ(describe_comparison(compare_equation_lines(previous, next, std::nullopt, false, notation, spent)),
            "unavailable computation_limit");

  ComputationBudget canceled = start_computation_budget();
  *canceled.cancel_flag = true;
  // Same lines, different kind of result: a canceled request must stay an error, or a caller would
  // take it for a pair that cannot be judged.
  EXPECT_EQ(describe_comparison(compare_equation_lines(previous, next, std::nullopt, false, notation, canceled)),
            "error canceled");
}

TEST(UnavailableForKnownErrors, KeepsOnlyTheExpectedCodes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"root_unavailable", "unavailable root_unavailable"},
      {"computation_limit", "unavailable computation_limit"},
      {"missing_definition", "unavailable missing_definition"},
      {"undefined_expression", "unavailable undefined_expression"},
      {"canceled", "error canceled"},
      {"invalid_expression", "error invalid_expression"},
  };
  for (const auto& [code, shown] : cases) {
    // The message is a filler; the expected texts show that the code alone reaches the
    // description.
    const MathOutcome<LineComparison> failure = std::unexpected(math_error_with_code(code, "Sentence."));
    EXPECT_EQ(describe_comparison(unavailable_for_known_errors(failure)), shown);
  }
}

TEST(CompareLinesInInterval, AnswersOnlyForPeriodicLines) {
  ComputationBudget budget = start_computation_budget();
  // The interval includes 0 and leaves out 2π, so both lines have exactly the values 0 and π in
  // it, the second for k = 0 and k = 1.
  const auto turn = read_angle_interval_text("[0, 2\xCF\x80[");
  ASSERT_TRUE(turn);
  const auto inside = compare_lines_in_interval(read_test_item("sen x = 0"), read_test_item("x = k\xCF\x80"), *turn,
                                                lookup_notation("en"), budget);
  ASSERT_TRUE(inside);
  EXPECT_EQ(describe_comparison(*inside), "equivalent");
  // An empty optional is expected here, not an unavailable outcome: linear lines are simply no
  // matter for this entry.
  EXPECT_FALSE(compare_lines_in_interval(read_test_item("x + 1 = 2"), read_test_item("x = 1"), *turn,
                                         lookup_notation("en"), budget));
}

}  // namespace kelvra::core::compare_lines_test

#include "core/comparison/system_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/comparison/compare_lines.h"
#include "core/comparison/testing/line_comparisons.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::system_lines_test {

using testing::describe_comparison;
using test_support::read_test_item;

constexpr const char* kSystem = "2x + y = 5 \xE2\x88\xA7 x - y = 1";

// A joined line has no single value: its witness says only whether it holds.
struct Row {
  const char* previous;
  const char* next;
  std::string shown;
};

// Through the entry of every line comparison, so the route is held too.
std::string compare(const Row& row) {
  ComputationBudget budget = start_computation_budget();
  return describe_comparison(compare_equation_lines(read_test_item(row.previous), read_test_item(row.next),
                                                    std::nullopt, false, lookup_notation("en"), budget));
}

TEST(CompareEquationSystems, ComparesTheCommonSolutionsExactly) {
  const std::vector<Row> rows = {
      {kSystem, "3x = 6 \xE2\x88\xA7 x - y = 1", "equivalent"},
      // One equation solved, the other carried.
      {kSystem, "x = 2 \xE2\x88\xA7 x - y = 1", "equivalent"},
      {kSystem, "x = 2 \xE2\x88\xA7 y = 1", "equivalent"},
      {"x = 2 \xE2\x88\xA7 y = 1 \xE2\x88\xA7 x + y = 3", "x = 2 \xE2\x88\xA7 y = 1", "equivalent"},
      // The system's solution fails the wrong pair.
      {kSystem, "x = 1 \xE2\x88\xA7 y = 2", "at x=2 y=1: undefined holds | undefined fails"},
      // A substitution slip: 2x + (x + 1) = 5 for y = x − 1.
      {"y = x - 1 \xE2\x88\xA7 2x + y = 5", "y = x - 1 \xE2\x88\xA7 2x + x + 1 = 5", "at x=2 y=1: undefined holds | undefined fails"},
      // Saying less: the next line holds at the solution and at more points.
      {kSystem, "2x + y = 5 \xE2\x88\xA7 4x + 2y = 10", "at x=5/2 y=0: undefined fails | undefined holds"},
      {kSystem, "x = 2 \xE2\x88\xA7 2x = 4", "at x=2 y=0: undefined fails | undefined holds"},
      // No solution on either side.
      {kSystem, "x + y = 1 \xE2\x88\xA7 x + y = 2", "at x=2 y=1: undefined holds | undefined fails"},
      {"x + y = 1 \xE2\x88\xA7 x + y = 2", "x - y = 0 \xE2\x88\xA7 x - y = 3", "equivalent"},
      // Not affine: left to the other comparisons' answer.
      {"x^2 + y = 5 \xE2\x88\xA7 x - y = 1", "x = 2 \xE2\x88\xA7 y = 1", "unavailable check_unavailable"},
      {"x*y = 2 \xE2\x88\xA7 x - y = 1", "x = 2 \xE2\x88\xA7 y = 1", "unavailable check_unavailable"},
  };
  for (const Row& row : rows) EXPECT_EQ(compare(row), row.shown) << row.previous << "  /  " << row.next;
}

// Two dependent systems each have a line of solutions: they say the same
// only when the lines are one, so the directions are compared as well as the
// points. Two different lines through one point differ along the direction.
TEST(CompareEquationSystems, ComparesDependentSystemsAlongTheirSolutionLines) {
  const std::vector<Row> rows = {
      {"x + y = 2 \xE2\x88\xA7 2x + 2y = 4", "3x + 3y = 6 \xE2\x88\xA7 x + y = 2", "equivalent"},
      {"x + y = 2 \xE2\x88\xA7 2x + 2y = 4", "y = 2 - x \xE2\x88\xA7 2y = 4 - 2x", "equivalent"},
      // Both through (2, 0), one along (−1, 1), the other along (−2, 1): the
      // witness is the point moved along the previous line's direction.
      {"x + y = 2 \xE2\x88\xA7 2x + 2y = 4", "x + 2y = 2 \xE2\x88\xA7 2x + 4y = 4",
       "at x=1 y=1: undefined holds | undefined fails"},
      {"x + 2y = 2 \xE2\x88\xA7 2x + 4y = 4", "x + y = 2 \xE2\x88\xA7 2x + 2y = 4",
       "at x=0 y=1: undefined holds | undefined fails"},
  };
  for (const Row& row : rows) EXPECT_EQ(compare(row), row.shown) << row.previous << "  /  " << row.next;
}

}  // namespace kelvra::core::system_lines_test

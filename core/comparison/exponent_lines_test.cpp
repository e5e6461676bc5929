#include "core/comparison/exponent_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/comparison/compare_lines.h"
#include "core/comparison/testing/line_comparisons.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::exponent_lines_test {
namespace {

using test_support::read_test_item;
using testing::describe_comparison;

std::string compare(std::string_view previous, std::string_view next) {
  ComputationBudget budget = start_computation_budget();
  return describe_comparison(compare_equation_lines(read_test_item(previous), read_test_item(next), std::nullopt,
                                                    false, lookup_notation("en"), budget));
}

// Each pair through the line comparison: the exponents decide, and a
// witness shows the lines as written.
TEST(ExponentLines, PowersOfOneBaseAreComparedByTheirExponents) {
  struct Row {
    std::string_view previous;
    std::string_view next;
    std::string_view shown;
  };
  const Row rows[] = {
      {"3^x = 243", "3^x = 3^5", "equivalent"},
      {"3^x = 3^5", "x = 5", "equivalent"},
      {"3^x = 243", "x = 5", "equivalent"},
      {"3^x = 243", "x = 4", "at x=5: v=0 | v=1"},
      {"8^x = 4", "2^{3x} = 2^2", "equivalent"},
      {"2^{3x} = 2^2", "3x = 2", "equivalent"},
      {"8^x = 4", "x = 2/3", "equivalent"},
      // Written as a power of 2 with the wrong exponent: the written lines
      // have no exact value at x = 2/3 as the evaluator takes powers, so the
      // witness stays the exponents' (3x − 2 and 3x − 3).
      {"8^x = 4", "2^{3x} = 2^3", "at x=2/3: v=0 | v=-1"},
      {"2^x = 8", "2^x = 2^4", "at x=3: v=0 | v=-8"},
      // Bases below 1 and reciprocals share the base above 1.
      {"(1/2)^x = 8", "x = -3", "equivalent"},
      {"4^x = 1/8", "2x = -3", "equivalent"},
      {"9^{x + 1} = 27^x", "2x + 2 = 3x", "equivalent"},
      {"5^x = 1", "x = 0", "equivalent"},
  };
  for (const Row& row : rows) EXPECT_EQ(compare(row.previous, row.next), row.shown) << row.previous << " / " << row.next;
}

TEST(ExponentLines, OnlyLinesOverOneBaseAreRewritten) {
  ComputationBudget budget = start_computation_budget();
  for (std::string_view line : {"3^x = 10", "2^x = 3^x", "1^x = 1", "2^x = -4", "x^2 = 4", "2^x = x", "3^x + 1 = 10",
                                "2^x > 8", "2^3 = 8"}) {
    auto rewritten = exponent_equation(read_test_item(line), budget);
    ASSERT_TRUE(rewritten) << line;
    EXPECT_FALSE(*rewritten) << line;
  }
  EXPECT_EQ(*exponent_equation(read_test_item("8^x = 4"), budget), std::optional(read_test_item("3x = 2")));
}

}  // namespace
}  // namespace kelvra::core::exponent_lines_test

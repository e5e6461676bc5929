/*
 * Runs pairs of equation lines through the comparison and checks the outcome, mostly as the short
 * text that describe_comparison makes of it. A table covers the main, surd and numeric roads, and
 * two separate tests look at what the table can't show: the exact root inside a numeric witness
 * and the use of the target unknown.
 */
#include "core/comparison/equation_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/comparison/testing/line_comparisons.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::equation_lines_test {

using testing::describe_comparison;
using test_support::read_test_item;

TEST(CompareSingleEquations, TakesTheRoadTheLinesNeed) {
  struct Case {
    const char* previous;
    const char* next;
    bool complex_domain;
    std::string shown;
  };
  // In the shown text, "at" is a witness with the values of both lines at a point, "root" a
  // solution followed by the line it belongs to, and "unavailable" is followed by its code.
  const std::vector<Case> cases = {
      // Main road: exact roots.
      {"x^2 - 2 = 0", "x = 7/5", false, "at x=7/5: v=-1/25 | v=0"},
      {"x^2 + 1 = 0", "x^2 + 4 = 0", false, "equivalent"},
      {"x^2 + 1 = 0", "x^2 + 4 = 0", true, "root x -\\frac{\\sqrt{-4}}{2} previous"},
      // Every value against one root: the first sample where only one holds.
      {"x - x = 0", "x = 3", false, "at x=0: v=0 | v=-3"},
      {"x + y = 2", "y = 2 - x", false, "equivalent"},
      {"x + y = 2", "x = 3 - y", false, "unavailable needs_context"},
      {"x^3 = 1", "x = 1", false, "equivalent"},
      {"x + 1 = 3", "y = 2", false, "unavailable needs_context"},
      // Surd road: linear equations with square roots.
      {"\\sqrt{2}x = 2", "x = \\sqrt{2}", false, "equivalent"},
      {"x\\sqrt{2} = 1", "x = 1", false, "unavailable root_unavailable"},
      {"x + \\sqrt{2} = 1", "x = 1", false, "root x 1 - \\sqrt{2} previous"},
      // √6 is held as √2·√3 and still read as one root.
      {"x - 2 = \\sqrt{6}", "x = 2", false, "root x 2 + \\sqrt{6} previous"},
      // Numeric road.
      {"x + ln 2 = 3/2 + ln 2", "x + ln 2 = 3/2 + 1/10000000000 + ln 2", false, "equivalent"},
      {"x ln 2 = ln 2", "x + ln 2 = 0", false, "root x \\approx 1 previous"},
      {"x = 1 \xE2\x88\xA7 x = 2", "x = 1", false, "unavailable check_unavailable"},
  };
  for (const Case& c : cases) {
    // Each row gets a fresh budget, so the work of one pair can't change the outcome of a later
    // one.
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(describe_comparison(compare_single_equations(read_test_item(c.previous), read_test_item(c.next),
                                                           std::nullopt, c.complex_domain, lookup_notation("en"),
                                                           budget)),
              c.shown)
        << c.previous << "  /  " << c.next;
  }
}

// The roots 1.5 and 1.6 are far outside the tolerance, so the lines differ and the previous root
// is reported. Read back from twelve decimals it is exactly 3/2, without the last binary digits of
// a double, which is what makes the equality check possible.
TEST(CompareSingleEquations, ANumericWitnessCarriesTheRootReadFromTwelveDecimals) {
  ComputationBudget budget = start_computation_budget();
  auto comparison = compare_single_equations(read_test_item("x + ln 2 = 3/2 + ln 2"),
                                             read_test_item("x + ln 2 = 8/5 + ln 2"), std::nullopt, false,
                                             lookup_source_notation(), budget);
  // Stops the test here on a failure, since the next line dereferences the result.
  ASSERT_TRUE(comparison);
  const auto& root = std::get<line_witness::RootPoint>(*std::get<line_comparison::Differs>(*comparison).witness);
  EXPECT_EQ(root.latex, "\\approx 1{,}5");
  EXPECT_EQ(root.root, RealRoot{real_root::Rational{*rational_from_parts("3", "2")}});
}

// Neither line has a symbol to solve for. 0 = 0 holds for every value and 1 = 0 has no root, so
// the first sample tried, 0, already separates them with the values 0 and 1.
TEST(CompareSingleEquations, TheTargetNamesTheUnknownOfLinesWithoutSymbols) {
  ComputationBudget budget = start_computation_budget();
  auto comparison = compare_single_equations(read_test_item("0 = 0"), read_test_item("1 = 0"), "s:x", false,
                                             lookup_source_notation(), budget);
  EXPECT_EQ(describe_comparison(comparison), "at x=0: v=0 | v=1");
}

}  // namespace kelvra::core::equation_lines_test

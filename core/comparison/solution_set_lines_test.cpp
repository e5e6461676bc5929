#include "core/comparison/solution_set_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/comparison/compare_lines.h"
#include "core/comparison/testing/line_comparisons.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::solution_set_lines_test {
namespace {

using test_support::read_test_item;
using testing::describe_comparison;

struct Row {
  std::string_view previous;
  std::string_view next;
  std::string shown;
};

std::string compare_directly(std::string_view previous, std::string_view next) {
  ComputationBudget budget = start_computation_budget();
  return describe_comparison(compare_solution_set_lines(read_test_item(previous), read_test_item(next), budget));
}

std::string compare_through_entry(std::string_view previous, std::string_view next) {
  ComputationBudget budget = start_computation_budget();
  return describe_comparison(compare_equation_lines(read_test_item(previous), read_test_item(next), std::nullopt,
                                                    false, lookup_notation("en"), budget));
}

// "x = first ∨ x = first + 1 ∨ … ∨ x = last".
std::string listing(int first, int last) {
  std::string text;
  for (int value = first; value <= last; ++value) {
    if (!text.empty()) text += " \\lor ";
    text += "x = " + std::to_string(value);
  }
  return text;
}

// Each row holds for the comparison itself and for the public entry, which
// routes these pairs to it.
TEST(SolutionSetLines, JudgesListsAgainstEquationsAsSetsOfValues) {
  const std::vector<Row> rows = {
      // Degree two: decided by the sign chart once every listed value solves.
      {"x^2 - 5x + 6 = 0", "x = 2 \\lor x = 3", "equivalent"},
      {"x^2 = 9", "x = 3 \\lor x = -3", "equivalent"},
      {"x - 2 = 0 \\lor x - 3 = 0", "x = 2 \\lor x = 3", "equivalent"},
      // A value listed twice is one value.
      {"x^2 - 4 = 0", "x = 2 \\lor x = -2 \\lor x = 2", "equivalent"},
      // The wrong listed value is shown, not the root 3 the list lacks,
      // though the sample integer 3 comes first.
      {"x^2 - 5x + 6 = 0", "x = 2 \\lor x = 4", "at x=4: v=2 | undefined holds"},
      {"x^2 - 5x + 6 = 0", "x = 2 \\lor x = 3 \\lor x = 5", "at x=5: v=6 | undefined holds"},
      {"x^2 + 1 = 0", "x \\ne x", "equivalent"},
      {"x^2 - 4 = 0", "x \\ne x", "at x=2: v=0 | v=0 fails"},
      // A value where the equation is undefined solves nothing.
      {"x/(x - 2) = 0", "x = 0 \\lor x = 2", "at x=2: undefined | undefined holds"},
      {"(x^2 - 4)/(x - 2) = 0", "x = -2 \\lor x = 2", "at x=2: undefined | undefined holds"},
      // Square roots in the list: their conjugates and the equation's
      // solutions are matched exactly.
      {"x^2 = 2", "x = \\sqrt{2} \\lor x = -\\sqrt{2}", "equivalent"},
      {"x^2 = 3", "x = \\sqrt{3} \\lor x = \\sqrt{2}", "root x \\sqrt{2} next"},
      {"x = \\sqrt{3} \\lor x = \\sqrt{2}", "x^2 = 3", "root x \\sqrt{2} previous"},
      // A radicand of two primes is held as a product of two surds.
      {"x^2 - 6 = 0", "x = \\sqrt{6} \\lor x = -\\sqrt{6}", "equivalent"},
      {"x^2 - 15 = 0", "x = \\sqrt{15} \\lor x = -\\sqrt{10}", "root x -\\sqrt{10} next"},
      {"(x - 2)^2 = 6", "x = 2 + \\sqrt{6} \\lor x = 2 - \\sqrt{6}", "equivalent"},
      {"(x - 2)^2 = 6", "x = 2 + \\sqrt{6} \\lor x = -2 - \\sqrt{6}", "root x -2 - \\sqrt{6} next"},
      // Cases solved to their values beside a list.
      {"x - 1 = \\sqrt{5} \\lor x - 1 = -\\sqrt{5}", "x = 1 + \\sqrt{5} \\lor x = 1 - \\sqrt{5}", "equivalent"},
      {"2x = \\sqrt{6} \\lor x = 1", "x = 1 \\lor x = \\sqrt{6}", "root x \\sqrt{6} next"},

      // Above degree two: listed values tested exactly, solutions counted.
      {"(x - 2)(x - 3)(x - 5) = 0", "x = 2 \\lor x = 3 \\lor x = 5", "equivalent"},
      {"(x - 2)(x - 3)(x - 5) = 0", "x = 2 \\lor x = 5", "at x=3: v=0 | undefined fails"},
      {"x^3 - x = 0", "x = 0 \\lor x = 1", "at x=-1: v=0 | undefined fails"},
      {"x^3 - 2 = 0", "x = 0 \\lor x = 1", "at x=0: v=-2 | undefined holds"},
      {"x^4 - 5x^2 + 4 = 0", "x = 1 \\lor x = -1 \\lor x = 2 \\lor x = -2", "equivalent"},
      {"x^4 - 5x^2 + 4 = 0", "x = 1 \\lor x = -1 \\lor x = 2", "at x=-2: v=0 | undefined fails"},
      {"x^3 - 2x = 0", "x = 0 \\lor x = \\sqrt{2} \\lor x = -\\sqrt{2}", "equivalent"},
      // The lost conjugate of a listed root.
      {"x^3 - 2x = 0", "x = 0 \\lor x = \\sqrt{2}", "root x -\\sqrt{2} previous"},
      {"x^4 - 5x^2 + 6 = 0", "x = \\sqrt{2} \\lor x = -\\sqrt{2}", "root x -\\sqrt{3} previous"},
      {"x^4 - 5x^2 + 6 = 0", "x = \\sqrt{2} \\lor x = -\\sqrt{2} \\lor x = \\sqrt{3} \\lor x = -\\sqrt{3}",
       "equivalent"},
      // What remains once the listed roots are divided out is x² − 2.
      {"(x - 1)(x - 3)(x^2 - 2) = 0", "x = 1 \\lor x = 3", "root x -\\sqrt{2} previous"},
      // Roots known only approximately, on either side.
      {"x^3 - 3x + 1 = 0", "x \\ne x", "approx x -1.879 previous"},
      {"x^5 - 3x = 0", "x = 0 \\lor x = 0", "approx x -1.316 previous"},
      {"x \\ne x", "x^3 + x = 1", "approx x 0.682 next"},
      {"x \\ne x", "x^3 + x = 0", "at x=0: v=0 fails | v=0"},
      // The excluded value 1 is no solution: x⁴ − x² = 0 leaves 0 and −1.
      {"(x^4 - x^2)/(x - 1) = 0", "x = 0 \\lor x = -1", "equivalent"},
      {"(x^4 - x^2)/(x - 1) = 0", "x = 0 \\lor x = 1 \\lor x = -1", "at x=1: undefined | undefined holds"},
      // Equations joined by "or": the union of their solutions.
      {"x^3 - 5x^2 + 6x = 0 \\lor x^3 = 8", "x = 0 \\lor x = 2 \\lor x = 3", "equivalent"},
      {"x^3 - 5x^2 + 6x = 0 \\lor x^3 = 1", "x = 0 \\lor x = 2 \\lor x = 3",
       "at x=1: undefined holds | undefined fails"},
      // Holds wherever it is defined: every unlisted value solves it.
      {"(x^3 - x^3)/(x^3 - 1) = 0", "x = 2 \\lor x = 3", "at x=0: v=0 | undefined fails"},

      // The list first, and two lists.
      {"x = 2 \\lor x = 3", "x^2 - 5x + 6 = 0", "equivalent"},
      {"x = 2 \\lor x = 3", "x = 2", "at x=3: undefined holds | v=1"},
      {"x = 2 \\lor x = 3", "x^3 - 5x^2 + 6x = 0", "at x=0: undefined fails | v=0"},
      {"x = 2 \\lor x = 3", "3 = x \\lor x = 2", "equivalent"},
      {"x = 2 \\lor x = 3", "x = 3 \\lor x = 4", "at x=4: undefined fails | undefined holds"},
      {"x \\ne x", "x = 1 \\lor x = 2", "at x=1: v=0 fails | undefined holds"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(compare_directly(row.previous, row.next), row.shown) << row.previous << "  /  " << row.next;
    EXPECT_EQ(compare_through_entry(row.previous, row.next), row.shown) << row.previous << "  /  " << row.next;
  }
}

TEST(SolutionSetLines, RefusesWhatItCannotDecideExactly) {
  const std::vector<Row> rows = {
      {"x + y = 0", "x = 1 \\lor x = 2", "unavailable needs_context"},
      {"x = 1 \\lor y = 2", "x = 1 \\lor x = 2", "unavailable needs_context"},
      {"x^3 = 8", "x = \\sqrt{2} + \\sqrt{3} \\lor x = 2", "unavailable root_unavailable"},
      {"x^3 = \\sqrt{2} x", "x = 1 \\lor x = 2", "unavailable root_unavailable"},
      {"x^3 = 8", "x = \\pi \\lor x = 2", "unavailable root_unavailable"},
      {"x^3 = ln 2", "x = 4 \\lor x = 3", "unavailable check_unavailable"},
      // Each equation is within the degree limit, their union is not.
      {"x^7 = 2 \\lor x^6 = 3", "x = 1 \\lor x = 2", "unavailable degree_unavailable"},
      // Twelve in all is within it.
      {"x^6 = 2 \\lor x^6 = 3", "x = 1 \\lor x = 2", "at x=1: undefined fails | undefined holds"},
      // Not a pair of this comparison: an inequality beside a list.
      {"x = 2 \\lor x = 3", "x^2 - 5x + 6 > 0", "unavailable check_unavailable"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(compare_directly(row.previous, row.next), row.shown) << row.previous << "  /  " << row.next;
  }
}

TEST(SolutionSetLines, ValueLimit) {
  // Sixteen values are compared; seventeen are refused before any is read.
  EXPECT_EQ(compare_directly(listing(1, 16), listing(1, 16)), "equivalent");
  EXPECT_EQ(compare_directly(listing(1, 17), listing(1, 17)), "unavailable computation_limit");
  EXPECT_EQ(compare_directly("x = 0", listing(1, 17)), "unavailable computation_limit");
}

TEST(SolutionSetLines, FailuresOfTheExactStepsAreErrors) {
  // The numerator's degree is past what polynomial arithmetic holds, and a
  // square root of the unknown has no rational form: errors here, unavailable
  // through the entry.
  EXPECT_EQ(compare_directly("x^13 = 8", "x = 1 \\lor x = 2"), "error computation_limit");
  EXPECT_EQ(compare_through_entry("x^13 = 8", "x = 1 \\lor x = 2"), "unavailable computation_limit");
  EXPECT_EQ(compare_directly("\\sqrt{x} = 2", "x = 4 \\lor x = 3"), "error root_unavailable");

  ComputationBudget budget = start_computation_budget();
  budget.cancel_flag->store(true);
  EXPECT_EQ(describe_comparison(compare_solution_set_lines(read_test_item("(x - 2)(x - 3)(x - 5) = 0"),
                                                           read_test_item("x = 2 \\lor x = 3"), budget)),
            "error canceled");
}

TEST(SolutionSetLines, RecognisesListingLines) {
  struct Case {
    std::string_view line;
    bool list;
    bool empty_set;
  };
  const Case cases[] = {
      {"x = 2 \\lor x = 3", true, false},
      {"3 = x \\lor x = -\\sqrt{2}", true, false},
      {"x = 2 \\land x = 3", false, false},
      {"x = y \\lor x = 2", false, false},
      {"x + 1 = 2 \\lor x = 3", false, false},
      {"x = 2 \\lor x > 3", false, false},
      {"x \\ne x", false, true},
      {"x \\ne y", false, false},
      {"x \\ne 2", false, false},
  };
  for (const Case& c : cases) {
    const ScalarItem line = read_test_item(c.line);
    EXPECT_EQ(is_solution_list(line), c.list) << c.line;
    EXPECT_EQ(is_empty_set_line(line), c.empty_set) << c.line;
  }

  struct Pair {
    std::string_view previous;
    std::string_view next;
    bool judged;
  };
  const Pair pairs[] = {
      {"x^2 = 4", "x = 2 \\lor x = -2", true},
      {"x = 2 \\lor x = -2", "x^2 = 4", true},
      {"x - 2 = 0 \\lor x + 2 = 0", "x = 2 \\lor x = -2", true},
      {"x^2 = 4", "x \\ne x", true},
      {"x = 2 \\lor x = -2", "x - 2 = 0 \\lor x + 2 = 0", true},
      // No list on either side.
      {"x^2 = 4", "x - 2 = 0 \\lor x + 2 = 0", false},
      // An inequality beside a list, and the list beside equations joined
      // by "and".
      {"x > 0", "x = 1 \\lor x = 2", false},
      {"x = 1 \\land x = 2", "x = 1 \\lor x = 2", false},
  };
  for (const Pair& pair : pairs) {
    EXPECT_EQ(is_solution_set_pair(read_test_item(pair.previous), read_test_item(pair.next)), pair.judged)
        << pair.previous << "  /  " << pair.next;
  }
}

// The routes that reach the empty-set line or a list, and the neighbouring
// pairs whose verdicts stay as they were.
TEST(CompareEquationLines, RoutesSolutionSetLines) {
  const std::vector<Row> rows = {
      // An inequality and the empty-set line: the sign chart.
      {"x^2 - 9 < 0", "x \\ne x", "at x=0: v=-9 holds | v=0 fails"},
      {"x^2 + 9 < 0", "x \\ne x", "equivalent"},
      {"x^2 - 4 = 0", "x \\ne x", "at x=2: v=0 | v=0 fails"},
      {"x = 2", "x > 1", "unavailable relation_unavailable"},
      {"x > 0", "x = 1 \\lor x = 2", "unavailable check_unavailable"},
      // The cases of a product beside it, charted as value sets.
      {"x^2 = 4", "x - 2 = 0 \\lor x + 2 = 0", "equivalent"},
      // A square root of the unknown beside its solutions: the root that
      // squaring brings in solves nothing. The squaring step itself is left
      // unweighed.
      {"\\sqrt{x + 2} = x", "x = 2", "equivalent"},
      {"x = \\sqrt{x + 2}", "x = 2", "equivalent"},
      {"\\sqrt{x + 2} = x", "x = 2 \\lor x = -1", "at x=-1: undefined fails | undefined holds"},
      {"\\sqrt{x + 2} = x", "x = -1", "at x=-1: undefined fails | v=0"},
      {"\\sqrt{x} = -1", "x \\ne x", "equivalent"},
      {"\\sqrt{x + 2} = x", "x + 2 = x^2", "unavailable root_unavailable"},
      // Cases whose constants hold roots are solved to their values.
      {"(x - 1)^2 = 5", "x - 1 = \\sqrt{5} \\lor x - 1 = -\\sqrt{5}", "equivalent"},
      {"(x - 1)^2 = 5", "x - 1 = \\sqrt{5} \\lor x + 1 = -\\sqrt{5}", "root x -1 - \\sqrt{5} next"},
      {"x - 1 = \\sqrt{6} \\lor x - 1 = -\\sqrt{6}", "x^2 - 2x - 5 = 0", "equivalent"},
      // A case with the root in its slope is not solved to a value.
      {"x^2 = 2", "\\sqrt{2}x = 2 \\lor x = -\\sqrt{2}", "unavailable root_unavailable"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(compare_through_entry(row.previous, row.next), row.shown) << row.previous << "  /  " << row.next;
  }
}

// A root of any index, or a power of a unit fraction, beside the values
// that solve its equation: P = Qⁿ, where Q ≥ 0 for an even index. An even
// root of an even power takes the values of both signs.
TEST(CompareEquationLines, RoutesRootsOfEveryIndexBesideTheirSolutions) {
  const std::vector<Row> rows = {
      {"\\sqrt[4]{t^2} = 3", "t = 9 \\lor t = -9", "equivalent"},
      {"\\sqrt[4]{t^2} = 3", "t = 9", "at t=-9: undefined holds | v=-18"},
      {"(t^2)^{1/2} = 7", "t = 7", "at t=-7: undefined holds | v=-14"},
      {"(t^2)^{1/2} = 7", "t = -7 \\lor t = 7", "equivalent"},
      {"\\sqrt[6]{t^2} = 2", "t = 8", "at t=-8: undefined holds | v=-16"},
      {"\\sqrt[4]{t^2} = -3", "t \\ne t", "equivalent"},
      // Genuinely restricted roots keep their one value.
      {"\\sqrt[4]{t} = 2", "t = 16", "equivalent"},
      {"t^{1/2} = 6", "t = 36", "equivalent"},
      {"t^{1/2} = 6", "t = 36 \\lor t = -36", "at t=-36: undefined fails | undefined holds"},
      // An odd root has no sign to keep.
      {"\\sqrt[3]{2t - 1} = -3", "t = -13", "equivalent"},
      {"\\sqrt[3]{2t - 1} = -3", "t = 13", "at t=-13: v=0 | v=-26"},
      {"(t^2)^{1/3} = 4", "t = 8", "at t=-8: v=0 | v=-16"},
      // Past the index the chart takes, or a root whose power leaves degree
      // two: the comparisons after this one.
      {"\\sqrt[8]{t} = 1", "t = 1", "unavailable check_unavailable"},
      {"\\sqrt[3]{t} = t", "t = 1", "unavailable degree_unavailable"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(compare_through_entry(row.previous, row.next), row.shown) << row.previous << "  /  " << row.next;
  }
}

// One equation that solves to one value with a root of a number in it,
// beside an equation of the unknown: that value against the other line's
// roots, exactly, so a lost irrational root is named as a rational one is.
TEST(CompareEquationLines, JudgesOneRootOfARadicandAsItsValue) {
  const std::vector<Row> rows = {
      {"x^2 = 11", "x = \\sqrt{11}", "root x -\\sqrt{11} previous"},
      {"x^2 = 11", "x = -\\sqrt{11}", "root x \\sqrt{11} previous"},
      {"x^2 = 11", "x = \\sqrt{5}", "root x \\sqrt{5} next"},
      {"x^2 = 20", "x = 2\\sqrt{5}", "root x -2\\sqrt{5} previous"},
      {"x^2 - 2x - 5 = 0", "x = 1 + \\sqrt{6}", "root x 1 - \\sqrt{6} previous"},
      {"(x - 2)^2 = 3", "x - 2 = \\sqrt{3}", "root x 2 - \\sqrt{3} previous"},
      {"3x^2 = 21", "x = \\sqrt{7}", "root x -\\sqrt{7} previous"},
      // Both lines linear: the value and its restatement.
      {"x - 2 = \\sqrt{3}", "x = 2 + \\sqrt{3}", "equivalent"},
      {"x - 2 = \\sqrt{3}", "x = 2 - \\sqrt{3}", "root x 2 + \\sqrt{3} previous"},
      // The formula's cases under a negative discriminant name no real
      // number: the empty set, right only where the equation has no root.
      {"x^2 + 4x + 10 = 0",
       "x = \\frac{-4 + \\sqrt{16 - 40}}{2} \\lor x = \\frac{-4 - \\sqrt{16 - "
       "40}}{2}",
       "equivalent"},
      {"x^2 + 4x - 5 = 0",
       "x = \\frac{-4 + \\sqrt{16 - 40}}{2} \\lor x = \\frac{-4 - \\sqrt{16 - "
       "40}}{2}",
       "root x 1 previous"},
      // The rational form is judged as before.
      {"x^2 = 16", "x = 4", "at x=-4: v=0 | v=-8"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(compare_through_entry(row.previous, row.next), row.shown) << row.previous << "  /  " << row.next;
  }
}

}  // namespace
}  // namespace kelvra::core::solution_set_lines_test

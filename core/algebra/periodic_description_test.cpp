/*
 * Checks how lines are read into solution families, which lines have no description, and how the
 * unknown and the integer parameter are found. The tables compare exact rationals in half-turns,
 * so a degree line and a radian line with the same solutions expect the same families and differ
 * in the inDegrees flag. Tests that pass the unknown use its symbol name "s:x", while the later
 * ones leave the search for it to the code under test.
 */
#include "core/algebra/periodic_description.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/algebra/angle_forms.h"
#include "core/budget.h"
#include "core/testing/expr_trees.h"
#include "core/testing/manual_budget_clock.h"

namespace kelvra::core::periodic_description_test {
namespace {

using test_support::read_test_item;

// offset n/d half-turns, period p/q half-turns.
SolutionFamily family(std::int64_t n, std::int64_t d, std::int64_t p, std::int64_t q = 1) {
  // family(1, 6, 2) stands for π/6 + 2kπ and equally for 30 + 360k. A numerator of 0 for the
  // period makes a single value, as in family(1, 6, 0).
  return SolutionFamily{rational_fraction(n, d), rational_fraction(p, q)};
}

TEST(PeriodicDescription, DescribesEquationsProductsAndWrittenSolutions) {
  struct Case {
    std::string_view text;
    // Compared as a sequence, so the rows also fix the order: as written for relations joined by
    // "or", by offset for an equation with several values.
    std::vector<SolutionFamily> families;
    bool in_degrees;
    bool periodic;
  };
  // Two rows worked through: x = 15 + 180n gives 15/180 = 1/12 and 180/180 = 1. For cos(2x)^2 =
  // 1/4 the argument offsets 1/3, 5/3, 2/3 and 4/3 are halved and sorted into 1/6, 1/3, 2/3 and
  // 5/6, and the period 2 becomes 1.
  const Case cases[] = {
      {"x = \xCF\x80/6 + 2k\xCF\x80 \xE2\x88\xA8 x = 5\xCF\x80/6 + 2k\xCF\x80", {family(1, 6, 2), family(5, 6, 2)}, false,
       true},
      {"x = 30 + 360k \xE2\x88\xA8 x = 150 + 360k", {family(1, 6, 2), family(5, 6, 2)}, true, true},
      {"x = 15 + 180n", {family(1, 12, 1)}, true, true},
      // Offsets are reduced into one period, which is made positive.
      {"x = -\xCF\x80/6 + 2k\xCF\x80", {family(11, 6, 2)}, false, true},
      {"x = \xCF\x80/3 - k\xCF\x80/2", {family(1, 3, 1, 2)}, false, true},
      {"2x = \xCF\x80/3 + 2k\xCF\x80", {family(1, 6, 1)}, false, true},
      // Single values; a line of zeros alone is not in degrees.
      {"x = \xCF\x80/6", {family(1, 6, 0)}, false, false},
      {"x = 30", {family(1, 6, 0)}, true, false},
      {"x = 0", {family(0, 1, 0)}, false, false},
      // Equations at a special value are periodic without a written k.
      {"2 sen x - 1 = 0", {family(1, 6, 2), family(5, 6, 2)}, false, true},
      {"sen(2x) = 1/2", {family(1, 12, 1), family(5, 12, 1)}, false, true},
      {"cos x = -1/2", {family(2, 3, 2), family(4, 3, 2)}, false, true},
      {"tg x = 1", {family(1, 4, 1)}, false, true},
      // A square of the call: the families of each of its values.
      {"sen(x)^2 = 1/4", {family(1, 6, 2), family(5, 6, 2), family(7, 6, 2), family(11, 6, 2)}, false, true},
      {"cos(2x)^2 = 1/4", {family(1, 6, 1), family(1, 3, 1), family(2, 3, 1), family(5, 6, 1)}, false, true},
      {"sen x = 1/2 \xE2\x88\xA8 x = \xCF\x80", {family(1, 6, 2), family(5, 6, 2), family(1, 1, 0)}, false, true},
      // Products set to zero give one value per factor with the unknown.
      {"(x - \xCF\x80/6)(x - \xCF\x80) = 0", {family(1, 6, 0), family(1, 1, 0)}, false, false},
      {"2(x - \xCF\x80/6) = 0", {family(1, 6, 0)}, false, false},
      {"0 = x*(x - 90)", {family(0, 1, 0), family(1, 2, 0)}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new budget per row keeps the work of one row from using up the time of the next.
    ComputationBudget budget = start_computation_budget();
    const auto description = describe_periodic_solutions(read_test_item(c.text), "s:x", budget);
    // A fatal check, because the lines below dereference the description; the rows after a failing
    // one are then not run.
    ASSERT_TRUE(description);
    EXPECT_EQ(description->families, c.families);
    EXPECT_EQ(description->inDegrees, c.in_degrees);
    EXPECT_EQ(description->periodic, c.periodic);
  }
}

TEST(PeriodicDescription, LinesWithoutDescription) {
  // The rows stop at different points: a square that is not linear, a sine without a special
  // value, an operator other than "eq", mixed units, relations joined by "and", and a good first
  // relation spoiled by the second.
  for (const std::string_view text : {
           "0(x - 1) = 0",  // a zero factor: the relation itself, which has no x
           "x^2 = 1",
           "sen x = 1/3",
           "x \xE2\x89\xA5 \xCF\x80",
           "x = \xCF\x80/6 + 30k",  // radians and degrees mixed
           "x = 1 \xE2\x88\xA7 x = 2",
           "x = \xCF\x80/6 \xE2\x88\xA8 x^2 = 1",
           "sen x + x = 1",
       }) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_FALSE(describe_periodic_solutions(read_test_item(text), "s:x", budget)) << text;
  }
}

TEST(PeriodicDescription, SpentBudgetSolvesNothing) {
  test_support::ManualBudgetClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  // The deadline passes after the budget was started. The same equation is solved under a live
  // budget further down, so it is the spent time that makes these calls fail.
  clock.pass_deadline();
  // With the equation unsolved, the line still goes through the product and written readings, and
  // neither can take a sine.
  EXPECT_FALSE(describe_periodic_solutions(read_test_item("sen x = 1/2"), "s:x", budget));
  EXPECT_FALSE(is_special_trig_equation(read_test_item("sen x = 1/2"), "s:x", budget));
}

TEST(PeriodicDescription, SpecialTrigEquations) {
  // One budget serves the four calls, unlike in the tables above.
  ComputationBudget budget = start_computation_budget();
  EXPECT_TRUE(is_special_trig_equation(read_test_item("2 sen x = 1"), "s:x", budget));
  // This line has a periodic description, yet it is a written solution and not an equation to
  // solve.
  EXPECT_FALSE(is_special_trig_equation(read_test_item("x = \xCF\x80/6 + 2k\xCF\x80"), "s:x", budget));
  // The refusal comes from the "or", before any relation is solved.
  EXPECT_FALSE(is_special_trig_equation(read_test_item("sen x = 1/2 \xE2\x88\xA8 sen x = 1"), "s:x", budget));
  EXPECT_FALSE(is_special_trig_equation(read_test_item("sen x < 1/2"), "s:x", budget));
}

TEST(PeriodicDescription, ParameterNamesAndEquationSolutionsFindTheOneUnknown) {
  // parameters is what periodic_parameter_names returns, and descriptions is 0 or 1 because an
  // item gets at most one description.
  struct Case {
    std::string_view text;
    std::vector<std::string> parameters;
    std::size_t descriptions;
  };
  // In x = y + 2kπ two letters remain once k is set aside, so there is no single unknown. In sen x
  // = 1/2 the parameter list is empty although the line is described, which is why the two results
  // are checked separately.
  const Case cases[] = {
      {"x = \xCF\x80/6 + 2k\xCF\x80", {"s:k"}, 1},
      {"2k\xCF\x80 + \xCF\x80/4 = x", {"s:k"}, 1},
      {"x = 30 + 360n \xE2\x88\xA8 x = 150 + 360n", {"s:n"}, 1},
      // No parameter: nothing set aside, yet the equation is described.
      {"sen x = 1/2", {}, 1},
      {"x = y + 2k\xCF\x80", {}, 0},
      {"x = y + a + 2k\xCF\x80", {}, 0},
      {"x^2 = k", {}, 0},
      {"sen x = y", {}, 0},
      // Two letters related on one side are no written solution, whatever
      // their names: m − n = 1 is not n = m − 1 degrees.
      {"2m + 3n = 12", {}, 0},
      {"m - n = 1", {}, 0},
      {"x - k = 1", {}, 0},
      {"x + \xCF\x80/6 = k\xCF\x80", {"s:k"}, 1},
      {"2x = 60 + 360k", {"s:k"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ScalarItem item = read_test_item(c.text);
    EXPECT_EQ(periodic_parameter_names(item), c.parameters);
    EXPECT_EQ(periodic_equation_solutions(item).size(), c.descriptions);
  }
  // An unknown other than x shows that the letter is taken from the line itself.
  const auto solutions = periodic_equation_solutions(read_test_item("sen y = 1/2"));
  ASSERT_EQ(solutions.size(), 1u);
  EXPECT_EQ(solutions[0].families, (std::vector<SolutionFamily>{family(1, 6, 2), family(5, 6, 2)}));
}

TEST(PeriodicDescription, ReadsAWrittenIntervalOrSolutionOrNothing) {
  auto interval = read_periodic_solution_text("x \\in [0, 2\\pi[");
  ASSERT_TRUE(interval);
  ASSERT_TRUE(std::holds_alternative<AngleInterval>(*interval));
  // The bound 2π is 2 in half-turns.
  EXPECT_EQ(std::get<AngleInterval>(*interval).upper, rational_from_integer(2));

  auto solution = read_periodic_solution_text("x = 30 + 360k");
  ASSERT_TRUE(solution);
  ASSERT_TRUE(std::holds_alternative<PeriodicDescription>(*solution));
  const PeriodicDescription& described = std::get<PeriodicDescription>(*solution);
  // No π appears in the text, and 30 and 360 give a nonzero offset and period, so the line counts
  // as degrees.
  EXPECT_TRUE(described.inDegrees);
  ASSERT_EQ(described.families.size(), 1u);

  // Plain words are neither an interval nor a described line, and the result is empty, not an
  // error.
  EXPECT_FALSE(read_periodic_solution_text("the answer is thirty degrees"));
}

}  // namespace
}  // namespace kelvra::core::periodic_description_test

#include "core/comparison/periodic_comparison.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/algebra/angle_forms.h"
#include "core/budget.h"
#include "core/expression/expression_builders.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::periodic_comparison_test {
namespace {

using test_support::read_test_item;

PeriodicComparison compare(std::string_view first, std::string_view second) {
  ComputationBudget budget = start_computation_budget();
  return compare_periodic_lines(read_test_item(first), read_test_item(second), budget);
}

PeriodicComparison difference(std::string angle, bool first_only, std::optional<std::string> interval = {}) {
  return periodic_comparison::Difference{
      line_witness::PeriodicDifference{"s:x", std::move(angle), std::move(interval), first_only}};
}

TEST(PeriodicComparison, ComparesLinesOverACommonPeriod) {
  struct Case {
    std::string_view first;
    std::string_view second;
    PeriodicComparison expected;
  };
  const Case cases[] = {
      {"sen x = 1/2", "x = 30 + 360k \xE2\x88\xA8 x = 150 + 360k", periodic_comparison::Same{}},
      {"sen(2x) = 1/2", "x = \xCF\x80/12 + k\xCF\x80 \xE2\x88\xA8 x = 5\xCF\x80/12 + k\xCF\x80",
       periodic_comparison::Same{}},
      {"sen x = 1/2", "x = 30 + 360k", difference("150^\\circ", true)},
      // L = 2: the second line also holds 7π/6.
      {"x = \xCF\x80/6 + 2k\xCF\x80", "x = \xCF\x80/6 + k\xCF\x80", difference("\\frac{7\\pi}{6}", false)},
      // One repeating line against single values: the next turn is missing.
      {"x = \xCF\x80/6", "x = \xCF\x80/6 + 2k\xCF\x80", difference("\\frac{13\\pi}{6}", false)},
      {"x = \xCF\x80/6", "x = \xCF\x80/2", periodic_comparison::NotApplicable{}},
      {"sen x = 1/2", "y = 2", periodic_comparison::NotApplicable{}},
      // Two letters, one of them named as a parameter, related linearly: a
      // system, not solutions of a period.
      {"2m + 3n = 12", "m - n = 1", periodic_comparison::NotApplicable{}},
      {"2x + 3k = 12", "x - k = 1", periodic_comparison::NotApplicable{}},
      // The square of a sine: both of its values.
      {"sen(x)^2 = 1/4", "x = \xCF\x80/6 + k\xCF\x80 \xE2\x88\xA8 x = 5\xCF\x80/6 + k\xCF\x80",
       periodic_comparison::Same{}},
      {"sen(x)^2 = 1/4", "x = \xCF\x80/6 + 2k\xCF\x80 \xE2\x88\xA8 x = 5\xCF\x80/6 + 2k\xCF\x80",
       difference("\\frac{11\\pi}{6}", true)},
      // 721 values of one family over L = 1.
      {"x = k\xCF\x80/721", "x = k\xCF\x80", periodic_comparison::Limit{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " | " + std::string(c.second));
    EXPECT_EQ(compare(c.first, c.second), c.expected);
  }
}

TEST(PeriodicComparison, ComparesLinesInsideAnInterval) {
  const auto interval = read_angle_interval_text("[0, 2\xCF\x80[");
  ASSERT_TRUE(interval);
  const Notation* en = find_notation("en");
  ASSERT_NE(en, nullptr);
  const auto outside = angle_interval_latex(*interval, en->interval);
  ASSERT_TRUE(outside);
  struct Case {
    std::string_view first;
    std::string_view second;
    PeriodicComparison expected;
  };
  const Case cases[] = {
      {"sen x = 0", "x = k\xCF\x80", periodic_comparison::Same{}},
      {"sen x = 0", "x = 2k\xCF\x80", difference("\\pi", true)},
      // A single value is kept as written; outside the interval it names it.
      {"x = -\xCF\x80", "x = 2k\xCF\x80", difference("-\\pi", true, *outside)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " | " + std::string(c.second));
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(periodic_lines_compare_in_interval(read_test_item(c.first), read_test_item(c.second), *interval, *en,
                                                 budget),
              c.expected);
  }
}

// The whole solution a cut answer lost is written in the answer's unit: an
// answer in degrees after an equation that names none is answered in degrees.
// So are the families it gave no member of, and those it gave only some of:
// what was lost, and nothing that was kept.
TEST(PeriodicComparison, TheWholeSolutionOfACutIsWrittenInTheAnswersUnit) {
  const struct {
    const char* first;
    const char* second;
    const char* whole;
    const char* lost;
    const char* partly;
  } cases[] = {
      {"cos(x) = 1/2", "x = 60", "x=60°+k·360°∨x=300°+k·360°", "x=300°+k·360°", "x=60°+k·360°"},
      {"cos(x) = 1/2", "x = π/3", "x=π/3+2kπ∨x=5π/3+2kπ", "x=5π/3+2kπ", "x=π/3+2kπ"},
      {"cos(x) = 1/2", "x = π/3 + 2kπ", "x=π/3+2kπ∨x=5π/3+2kπ", "x=5π/3+2kπ", ""},
      {"cos(x) = 1/2", "x = π/3 ∨ x = 5π/3", "x=π/3+2kπ∨x=5π/3+2kπ", "", "x=π/3+2kπ∨x=5π/3+2kπ"},
      {"sen(x) = 0", "x = 180", "x=k·180°", "", "x=k·180°"},
      {"tg(x) = 1", "x = 45", "x=45°+k·180°", "", "x=45°+k·180°"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.second);
    ComputationBudget budget = start_computation_budget();
    const std::optional<PeriodicCut> cut =
        periodic_families_cut(read_test_item(c.first), read_test_item(c.second), budget);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->text, c.whole);
    EXPECT_EQ(cut->lost, c.lost);
    EXPECT_EQ(cut->partly, c.partly);
  }
}

TEST(PeriodicComparison, ATinyPeriodIsRefusedBeforeAnyValueIsMade) {
  // Walking 10^60 values would never end: the count must be checked first.
  const auto tiny = rational_divide(rational_one(), *rational_power(rational_from_integer(10), 60));
  ASSERT_TRUE(tiny);
  const std::vector<SolutionFamily> families{{rational_zero(), *tiny}};
  const AngleInterval turn{rational_zero(), rational_from_integer(2), true, false, false};
  EXPECT_FALSE(families_in_interval(families, turn));
  EXPECT_FALSE(expand_families_over_period(families, rational_from_integer(2)));

  const std::vector<SolutionFamily> at_limit{{rational_zero(), rational_fraction(1, 720)}};
  const auto expansion = expand_families_over_period(at_limit, rational_one());
  ASSERT_TRUE(expansion);
  EXPECT_EQ(expansion->periodic.size(), 720U);
  EXPECT_FALSE(expand_families_over_period(std::vector<SolutionFamily>{{rational_zero(), rational_fraction(1, 721)}},
                                           rational_one()));
}

TEST(PeriodicComparison, LinesSharingOneTrigonometricArgumentAreRewrittenInIt) {
  ComputationBudget budget = start_computation_budget();
  auto rewritten = periodic_lines_substitute_trig_argument(test_support::read_test_item("2 sen(2x) = 1"),
                                                           test_support::read_test_item("sen(x+x) = 1/2"), budget);
  ASSERT_TRUE(rewritten);
  const auto& first = std::get<item::Relation>(rewritten->first);
  const auto& second = std::get<item::Relation>(rewritten->second);
  EXPECT_EQ(expr_symbol_names(first.left), (std::set<std::string>{"trig:sen 2 \\cdot x"}));
  EXPECT_EQ(expr_symbol_names(second.left), (std::set<std::string>{"trig:sen 2 \\cdot x"}));

  const std::pair<const char*, const char*> refused[] = {
      {"sen(2x) = 1/2", "cos(2x) = 1/2"},  // two functions
      {"sen(2x) = 1/2", "sen(3x) = 1/2"},  // two arguments
      {"sen(2x) = 1/2", "2x = 1"},         // a line without a call
      {"sen(2x) = y", "sen(2x) = 1/2"},    // two unknowns
  };
  for (const auto& [a, b] : refused) {
    EXPECT_FALSE(periodic_lines_substitute_trig_argument(test_support::read_test_item(a),
                                                         test_support::read_test_item(b), budget))
        << a << " / " << b;
  }
}

}  // namespace
}  // namespace kelvra::core::periodic_comparison_test

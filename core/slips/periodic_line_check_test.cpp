/*
 * Feeds short handwritten-style lines to the periodic-line functions and compares what comes back
 * with literal tables. Two tables go through check_periodic_line, for trigonometric equations and
 * for solution lines, and share one comparer that looks at code, both lines and slots. A third
 * table pairs an equation with an answer and a notation for trig_value_at_answer. In these tables
 * each row starts its own budget, so one row cannot use up the time of the next, while the last
 * test deliberately passes one spent budget to two calls.
 */
#include "core/slips/periodic_line_check.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "core/budget.h"
#include "core/expression/plain_text.h"
#include "core/testing/expr_trees.h"
#include "core/testing/manual_budget_clock.h"
#include "core/testing/slip_tables.h"

namespace kelvra::core::periodic_line_check_test {
namespace {

using test_support::read_test_item;

// One expected candidate, its two lines given as the plain text the formatter prints, not as
// trees. There is no field for right_text because the comparer requires it to be unset.
struct Expected {
  Slip code;
  std::string_view wrong;
  std::string_view right;
  std::vector<SlipSlot> slots;
};

// Matches by position, so a row fixes the order of the candidates as well as their content. The
// trees are compared through their printed form, which means a change in format_scalar_item_text
// shows up here too.
void expect_candidates(std::string_view text, const std::vector<LineSlipCandidate>& found,
                       const std::vector<Expected>& expected) {
  // The size has to be settled first, since the loop indexes both vectors with the same i. A
  // failed ASSERT returns from this helper alone, so the caller goes on with its next row.
  ASSERT_EQ(found.size(), expected.size()) << text;
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(slip_code(found[i].code), slip_code(expected[i].code)) << text << " #" << i;
    EXPECT_EQ(format_scalar_item_text(found[i].wrong_line), expected[i].wrong) << text << " #" << i;
    EXPECT_EQ(format_scalar_item_text(found[i].right_line), expected[i].right) << text << " #" << i;
    // These slips are told by their right line alone; the point slips, by contrast, do fill
    // right_text.
    EXPECT_FALSE(found[i].right_text) << text << " #" << i;
    // Slots are compared as a vector, so their order counts along with their names and values.
    EXPECT_EQ(found[i].slots, expected[i].slots) << text << " #" << i;
  }
}

TEST(PeriodicLineCheck, EquationsAtSpecialValues) {
  struct Case {
    std::string_view text;
    std::vector<Expected> expected;
  };
  // Traced for sen(2x) = 1/2: 2x is π/6 + 2kπ or 5π/6 + 2kπ, and halving gives π/12 + kπ and 5π/12
  // + kπ. Swapping the angle starts from π/3 and 2π/3 and ends at π/6 + kπ and π/3 + kπ, while the
  // undivided period keeps 2kπ beside the correct angles. In the tg row the literal is split
  // before the 3 because a hex escape takes in every hex digit that follows it.
  const Case cases[] = {
      {"2 sen x = 1",
       {{Slip::SolutionLost,
         "x=π/6+2kπ",
         "x=π/6+2kπ∨x=5π/6+2kπ",
         {{"function", "sen"}, {"kept", "x=π/6+2kπ"}, {"lost", "x=5π/6+2kπ"}, {"place", "2·sen(x)=1"}}},
        {Slip::AngleSwapped,
         "x=π/3+2kπ∨x=2π/3+2kπ",
         "x=π/6+2kπ∨x=5π/6+2kπ",
         {{"function", "sen"},
          {"value", "1/2"},
          {"angle", "π/6"},
          {"wrong", "π/3"},
          {"other", "√3/2"},
          {"place", "2·sen(x)=1"}}}}},
      {"sen(2x) = 1/2",
       {{Slip::SolutionLost,
         "x=π/12+kπ",
         "x=π/12+kπ∨x=5π/12+kπ",
         {{"function", "sen"}, {"kept", "x=π/12+kπ"}, {"lost", "x=5π/12+kπ"}, {"place", "sen(2x)=1/2"}}},
        {Slip::AngleSwapped,
         "x=π/6+kπ∨x=π/3+kπ",
         "x=π/12+kπ∨x=5π/12+kπ",
         {{"function", "sen"},
          {"value", "1/2"},
          {"angle", "π/6"},
          {"wrong", "π/3"},
          {"other", "√3/2"},
          {"place", "sen(2x)=1/2"}}},
        {Slip::PeriodNotDivided,
         "x=π/12+2kπ∨x=5π/12+2kπ",
         "x=π/12+kπ∨x=5π/12+kπ",
         {{"a", "2"}, {"period", "2kπ"}, {"divided", "kπ"}, {"place", "sen(2x)=1/2"}}}}},
      // One family, no partner of 1 and α = 1.
      {"tg x = 1", {}},
      {"tg x = \xE2\x88\x9A" "3",
       {{Slip::AngleSwapped,
         "x=π/6+kπ",
         "x=π/3+kπ",
         {{"function", "tg"},
          {"value", "√3"},
          {"angle", "π/3"},
          {"wrong", "π/6"},
          {"other", "√3/3"},
          {"place", "tg(x)=√3"}}}}},
      {"cos x = -1/2",
       {{Slip::SolutionLost,
         "x=2π/3+2kπ",
         "x=2π/3+2kπ∨x=-2π/3+2kπ",
         {{"function", "cos"}, {"kept", "x=2π/3+2kπ"}, {"lost", "x=-2π/3+2kπ"}, {"place", "cos(x)=-1/2"}}},
        {Slip::AngleSwapped,
         "x=5π/6+2kπ∨x=-5π/6+2kπ",
         "x=2π/3+2kπ∨x=-2π/3+2kπ",
         {{"function", "cos"},
          {"value", "-1/2"},
          {"angle", "2π/3"},
          {"wrong", "5π/6"},
          {"other", "-√3/2"},
          {"place", "cos(x)=-1/2"}}}}},
      // The right line merges the two families; the lost one is kept apart.
      {"sen x = 0",
       {{Slip::SolutionLost,
         "x=2kπ",
         "x=kπ",
         {{"function", "sen"}, {"kept", "x=2kπ"}, {"lost", "x=π+2kπ"}, {"place", "sen(x)=0"}}}}},
      {"sen x = 1/3", {}},
  };
  for (const Case& c : cases) {
    // Started inside the loop, so a slow row cannot leave a later one without candidates.
    ComputationBudget budget = start_computation_budget();
    expect_candidates(c.text, check_periodic_line(read_test_item(c.text), "s:x", budget), c.expected);
  }
}

TEST(PeriodicLineCheck, SolutionLinesInRadiansAndDegrees) {
  struct Case {
    std::string_view text;
    std::vector<Expected> expected;
  };
  // Traced for 2x = 60 + 360k: dividing by 2 gives x = 30 + 180k, and the slip halves the angle
  // but leaves 360k. With coefficient 1 there is nothing to divide, and 2x = π/3 has no period
  // term to forget, so both give no candidates.
  const Case cases[] = {
      {"2x = \xCF\x80/3 + 2k\xCF\x80",
       {{Slip::PeriodNotDivided,
         "x=π/6+2kπ",
         "x=π/6+kπ",
         {{"a", "2"}, {"period", "2kπ"}, {"divided", "kπ"}, {"place", "2x=π/3+2k·π"}}}}},
      {"2x = 60 + 360k",
       {{Slip::PeriodNotDivided,
         "x=30+360k",
         "x=30+180k",
         {{"a", "2"}, {"period", "360k"}, {"divided", "180k"}, {"place", "2x=60+360k"}}}}},
      // The line's own parameter, and lines joined by "or".
      {"2x = \xCF\x80/3 + 2n\xCF\x80 \xE2\x88\xA8 2x = 2\xCF\x80/3 + 2n\xCF\x80",
       {{Slip::PeriodNotDivided,
         "x=π/6+2nπ∨x=π/3+2nπ",
         "x=π/6+nπ∨x=π/3+nπ",
         {{"a", "2"}, {"period", "2nπ"}, {"divided", "nπ"}, {"place", "2x=π/3+2n·π∨2x=2π/3+2n·π"}}}}},
      // A correct restatement is no slip; a mixed line and coefficients
      // that differ between the relations are not read.
      {"x = \xCF\x80/6 + 2k\xCF\x80", {}},
      {"x = \xCF\x80/6 + 30k", {}},
      {"2x = \xCF\x80/3 + 2k\xCF\x80 \xE2\x88\xA8 x = \xCF\x80/3 + 2k\xCF\x80", {}},
      {"2x = \xCF\x80/3", {}},
  };
  for (const Case& c : cases) {
    ComputationBudget budget = start_computation_budget();
    expect_candidates(c.text, check_periodic_line(read_test_item(c.text), "s:x", budget), c.expected);
  }
}

// A single angle that misses the equation's value is told by the value it
// gives, in its own unit and the notation's function names.
TEST(PeriodicLineCheck, AWrongAngleIsToldByItsValue) {
  // Traced for cos(2x) = 0 with x = π/2: the argument is 2·π/2 = π, whose cosine is -1 and not 0,
  // so the call is written cos(π). The two rows for sen(x) = 1/2 with x = π/3 differ just in the
  // notation, which turns sen into sin.
  const struct {
    const char* equation;
    const char* answer;
    const char* notation;
    std::optional<TrigValueAtAngle> found;
  } cases[] = {
      {"cos(x) = 1/2", "x = π/4", "en", TrigValueAtAngle{"cos(π/4)", "√2/2", "1/2"}},
      {"cos(x) = 1/2", "x = 45", "en", TrigValueAtAngle{"cos(45°)", "√2/2", "1/2"}},
      {"sen(x) = 1/2", "x = π/3", "pt", TrigValueAtAngle{"sen(π/3)", "√3/2", "1/2"}},
      {"sen(x) = 1/2", "x = π/3", "en", TrigValueAtAngle{"sin(π/3)", "√3/2", "1/2"}},
      {"cos(2x) = 0", "x = π/2", "fr", TrigValueAtAngle{"cos(π)", "-1", "0"}},
      // The angle's value is the equation's: the line is wrong elsewhere.
      {"cos(x) = 1/2", "x = π/3", "en", std::nullopt},
      // No exact value at the angle, or more than one value.
      {"cos(x) = 1/2", "x = 1", "en", std::nullopt},
      {"cos(x) = 1/2", "x = π/4 + 2kπ", "en", std::nullopt},
  };
  for (const auto& c : cases) {
    // Names the row in any failure below it, as the comparison itself mentions neither the
    // equation nor the answer.
    SCOPED_TRACE(std::string(c.equation) + " | " + c.answer);
    ComputationBudget budget = start_computation_budget();
    // Compares whole optionals: std::nullopt matches an empty result alone, and two filled ones
    // must agree in all three strings.
    EXPECT_EQ(trig_value_at_answer(read_test_item(c.equation), read_test_item(c.answer), lookup_notation(c.notation),
                                   budget),
              c.found);
  }
}

TEST(PeriodicLineCheck, SpentBudgetLeavesTheEquationUnmatched) {
  test_support::ManualBudgetClock clock;
  ComputationBudget budget = start_computation_budget(clock);
  // The clock moves after the budget has started, so it is a running budget that expires.
  clock.pass_deadline();
  // The same equation gives three candidates in the first table, so the empty list here comes from
  // the spent budget and not from the equation's shape.
  EXPECT_TRUE(check_periodic_line(read_test_item("sen(2x) = 1/2"), "s:x", budget).empty());
  // A solution line needs no budgeted work and still gives its candidate.
  EXPECT_EQ(check_periodic_line(read_test_item("2x = 60 + 360k"), "s:x", budget).size(), 1u);
}

}  // namespace
}  // namespace kelvra::core::periodic_line_check_test

/*
 * Covers the answer check, the value of one side, the records of a working and the bundle of
 * records and check. Expected values are written out in full where the LaTeX matters, so the tests
 * also fix how a replaced x and a changed term are shown.
 */
#include "core/working/worked_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "core/rational_forms/testing/polynomial_terms.h"
#include "core/working/testing/working_lines.h"

namespace kelvra::core::worked_lines_test {
namespace {

using testing::q;
using testing::working_line;
using testing::working_lines;

// A wrong answer still produces a full check with holds false: x=3 in 2x+1=5 makes 7 against 5.
// None is kept for a solution line of another shape or a side without a value.
TEST(WorkedLines, ChecksTheSolutionAgainstTheEquation) {
  struct Case {
    std::string_view equation;
    std::string_view solution;
    std::optional<SolutionCheck> check;
  } const cases[] = {
      {"2x+1=5", "x=2", SolutionCheck{"2", "2", "2 \\times 2 + 1", "5", "5", "5", true}},
      {"2x+1=5", "x=3", SolutionCheck{"3", "3", "2 \\times 3 + 1", "7", "5", "5", false}},
      {"x/2=1", "x=1/2", SolutionCheck{"1/2", "\\frac{1}{2}", "\\frac{\\frac{1}{2}}{2}", "\\frac{1}{4}", "1", "1", false}},
      // A negative value is bracketed where it stands for x.
      {"2x+1=x-1", "x=-2",
       SolutionCheck{"-2", "-2", "2\\left(-2\\right) + 1", "-3", "-2 - 1", "-3", true}},
      // Only x = c is a solution line.
      {"2x+1=5", "2x=4", std::nullopt},
      {"2x+1=5", "x=x+1", std::nullopt},
      {"2x+1=5", "2=x", std::nullopt},
      {"2x+1=5", "x+0=2", std::nullopt},
      // x/(x-2) has no value at 2.
      {"x/(x-2)=1", "x=2", std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the solution as well, since 2x+1=5 appears in several cases.
    SCOPED_TRACE(std::string(c.equation) + " at " + std::string(c.solution));
    EXPECT_EQ(check_solution_line(working_line(c.equation), working_line(c.solution)), c.check);
  }
}

// An empty list of terms counts as the sum 0 and so has a value, while 1/(2x-1) at 1/2 divides by
// 0 and has none.
TEST(WorkedLines, SideValueOfAnEmptySideIsZero) {
  EXPECT_EQ(side_value_at(q("3"), {}), (SideValueAt{"0", "0"}));
  EXPECT_EQ(side_value_at(q("1", "2"), working_line("1/(2x-1)=0").left), std::nullopt);
}

// earlier has two lines and working four, so only the first two records can carry marks. The
// second line differs from 2x=5 on the right alone, so just the 4 is marked.
TEST(WorkedLines, RecordsEveryLineWithItsMarksAndMove) {
  const std::vector<WorkingLine> working = working_lines({"2x+1=5", "2x=4", "x=2", "x=7"});
  const std::vector<WorkingLine> earlier = working_lines({"2x+1=5", "2x=5"});
  const std::vector<WorkedLine> records = worked_line_records(working, &earlier);
  ASSERT_EQ(records.size(), 4U);
  // Equal to the earlier line at its place, hence no mark, and first in the working, hence no
  // move.
  EXPECT_EQ(records[0], (WorkedLine{"2x+1=5", "2x + 1 = 5", std::nullopt}));
  EXPECT_EQ(records[1].text, "2x=4");
  EXPECT_EQ(records[1].latex, "2x = \\htmlClass{lv-mudou}{4}");
  ASSERT_TRUE(records[1].moved.has_value());
  EXPECT_EQ(records[1].moved->does, "subtract");
  // No earlier line at this position: nothing is marked.
  EXPECT_EQ(records[2].latex, "x = 2");
  ASSERT_TRUE(records[2].moved.has_value());
  EXPECT_EQ(records[2].moved->does, "divide");
  // Not one move from the line above.
  EXPECT_EQ(records[3].text, "x=7");
  EXPECT_FALSE(records[3].moved.has_value());

  // The line that was marked above comes out plain when no earlier working is passed.
  const std::vector<WorkedLine> unmarked = worked_line_records(working, nullptr);
  EXPECT_EQ(unmarked[1].latex, "2x = 4");
}

// 2x=4 follows correctly from 2x+1=5 but is not of the form x = c, so the unfinished working keeps
// both records and lacks only the check.
TEST(WorkedLines, BundlesTheCheckOfTheLastLine) {
  const WorkedLines solved = work_lines_with_check(working_lines({"2x+1=5", "2x=4", "x=2"}), nullptr);
  EXPECT_EQ(solved.lines.size(), 3U);
  ASSERT_TRUE(solved.check.has_value());
  EXPECT_TRUE(solved.check->holds);

  const WorkedLines unfinished = work_lines_with_check(working_lines({"2x+1=5", "2x=4"}), nullptr);
  EXPECT_EQ(unfinished.lines.size(), 2U);
  EXPECT_FALSE(unfinished.check.has_value());

  // One line x = c is checked against itself.
  const WorkedLines alone = work_lines_with_check(working_lines({"x=3"}), nullptr);
  ASSERT_EQ(alone.lines.size(), 1U);
  EXPECT_FALSE(alone.lines[0].moved.has_value());
  EXPECT_EQ(alone.check, (SolutionCheck{"3", "3", "3", "3", "3", "3", true}));
}

}  // namespace
}  // namespace kelvra::core::worked_lines_test

/*
 * Pins the solver to exact texts: equations are read with working_line, passed to solve_path,
 * run_move_recipe or next_working_line, and the formatted lines are compared with written lists.
 * Because the comparison is on text, a change in formatting or in the order of moves fails here
 * just as a wrong answer does. The last test ties the single next line to the second line of the
 * full path, so the two functions must agree on the equations it lists.
 */
#include "core/working/solve_path.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/working/testing/working_lines.h"

namespace kelvra::core::solve_path_test {
namespace {

using testing::working_line;

// Keeps the order and the number of lines, so comparing the result also checks how many moves were
// made and shows a failure as readable equations.
std::vector<std::string> texts_of(const std::vector<WorkingLine>& lines) {
  std::vector<std::string> texts;
  for (const WorkingLine& line : lines) texts.push_back(format_terms_equation_text(line));
  return texts;
}

// An expected path begins with the line itself, so it is one longer than the moves made:
// 2(x+1)=x+5 takes four moves and gives five texts, while x=3 takes none and gives one.
TEST(SolvePath, FollowsTheSchoolOrder) {
  struct Case {
    std::string_view line;
    std::vector<std::string> path;
  } const cases[] = {
      // Expand (a single bracket is not multiplied), x-terms left, numbers
      // right, collect.
      {"2(x+1)=x+5", {"2(x+1)=x+5", "2x+2=x+5", "2x-x+2=5", "2x-x=5-2", "x=3"}},
      // Already solved: collecting and dividing change nothing.
      {"x=3", {"x=3"}},
      {"5=x", {"5=x", "x=5"}},
      {"x/2+1=4", {"x/2+1=4", "x+2=8", "x=8-2", "x=6"}},
      // Collecting changes nothing, so the division is made.
      {"2x=6", {"2x=6", "x=3"}},
      // A fraction for x ends the path: clearing it would undo the division.
      {"3x=1", {"3x=1", "x=1/3"}},
      {"-4x=2", {"-4x=2", "x=-1/2"}},
      {"x=1/3", {"x=1/3"}},
      // Not yet in lowest terms: cleared and divided again.
      {"x=2/4", {"x=2/4", "4x=2", "x=1/2"}},
      // x vanishes: the path stops where nothing more applies.
      {"x+1=x+2", {"x+1=x+2", "x-x+1=2", "x-x=2-1", "0=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<WorkingLine> path = solve_path(working_line(c.line));
    EXPECT_EQ(texts_of(path), c.path);
    // The starting line is not a move, hence the one added: 10 moves leave 11 lines.
    EXPECT_LE(path.size(), kSolvePathMoveLimit + 1);
  }
}

// A run yields the first line plus one line per move, or a refusal without the lines made so far.
// For 3x-4=8 the three moves give 3x=8+4, then 3x=12, then x=4.
TEST(SolvePath, ReplaysARecipe) {
  const MoveRecipe solve_linear{{kMoveConstantsRight, 0}, {kMoveCollectLikeTerms, 0}, {kMoveDivideByCoefficient, 0}};
  struct Case {
    MoveRecipe recipe;
    std::string_view first;
    BookOutcome<std::vector<std::string>> lines;
  } const cases[] = {
      {{}, "2x+1=5", std::vector<std::string>{"2x+1=5"}},
      {solve_linear, "2x+1=5", std::vector<std::string>{"2x+1=5", "2x=5-1", "2x=4", "x=2"}},
      {solve_linear, "3x-4=8", std::vector<std::string>{"3x-4=8", "3x=8+4", "3x=12", "x=4"}},
      // The division does not fit while x remains.
      {{{kMoveDivideByCoefficient, 0}}, "2x+1=5", std::unexpected(RefusalReason::NoRecipe)},
      {solve_linear, "4=2x+1", std::unexpected(RefusalReason::NoRecipe)},
      // Nothing fits a line without x.
      {{{kMoveDivideByCoefficient, 0}}, "3=3", std::unexpected(RefusalReason::NoSingleSolution)},
      // Collecting makes x vanish.
      {{{kMoveTranspose, 0}, {kMoveCollectLikeTerms, 0}}, "x+1=x+2",
       std::unexpected(RefusalReason::NoSingleSolution)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    const BookOutcome<std::vector<WorkingLine>> run = run_move_recipe(c.recipe, working_line(c.first));
    // Has to end the test on a mismatch, because the branches below read the value or the error on
    // both sides and each may be read only when it is the one held.
    ASSERT_EQ(run.has_value(), c.lines.has_value());
    if (run) {
      EXPECT_EQ(texts_of(*run), *c.lines);
    } else {
      EXPECT_EQ(run.error(), c.lines.error());
    }
  }
}

// The cases without a next line are finished ones (x=3, x=1/3), one with no x (0=1), a text with a
// dangling sign and one in another letter.
TEST(SolvePath, NextLineIsTheFirstMoveOfThePath) {
  struct Case {
    std::string_view text;
    std::optional<std::string_view> next;
    std::string_view latex;
    std::optional<std::string_view> does;
  } const cases[] = {
      {"2x+1=5", "2x=5-1", "2x = 5 - 1", "subtract"},
      {"5=x", "x=5", "x = 5", "swap"},
      {"2(x+1)=x+5", "2x+2=x+5", "2x + 2 = x + 5", "expand"},
      {"2x=6", "x=3", "x = 3", "divide"},
      {"x=1/3", std::nullopt, "", std::nullopt},
      {"x=3", std::nullopt, "", std::nullopt},
      {"0=1", std::nullopt, "", std::nullopt},
      {"2x+=5", std::nullopt, "", std::nullopt},
      {"2y=4", std::nullopt, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<WorkedLine> next = next_working_line(c.text);
    ASSERT_EQ(next.has_value(), c.next.has_value());
    // Both are absent at this point, so there is nothing left to compare.
    if (!next) continue;
    EXPECT_EQ(next->text, *c.next);
    EXPECT_EQ(next->latex, c.latex);
    ASSERT_EQ(next->moved.has_value(), c.does.has_value());
    if (c.does) {
      EXPECT_EQ(next->moved->does, *c.does);
    }
  }
}

// Multiplying out gives x^2+2x+x+2, yet the expected line already holds 3x, so product and
// collecting count as one move.
TEST(SolvePath, MultipliesTwoBracketsBeforeExpanding) {
  const std::optional<WorkedLine> next = next_working_line("(x+1)(x+2)=x^2+5");
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(next->text, "x^2+3x+2=x^2+5");
}

TEST(SolvePath, NextLineAgreesWithTheWholePath) {
  for (std::string_view text : {"2(x+1)=x+5", "x/3-2=1", "7=3x+1", "(x+1)(x-1)=x^2+x"}) {
    SCOPED_TRACE(text);
    const std::vector<WorkingLine> path = solve_path(working_line(text));
    const std::optional<WorkedLine> next = next_working_line(text);
    // path[1] is read below, so a path that made no move must stop the test first.
    ASSERT_GE(path.size(), 2U);
    ASSERT_TRUE(next.has_value());
    EXPECT_EQ(next->text, format_terms_equation_text(path[1]));
  }
}

}  // namespace
}  // namespace kelvra::core::solve_path_test

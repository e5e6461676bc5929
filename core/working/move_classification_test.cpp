/*
 * Checks the naming of moves between lines in three parts: the name, axioms and amount for a pair
 * of lines, the list built for a whole working, and the candidate move recognised from its result.
 * The two tables hold one pair of lines per row, and an empty expected move means that none may be
 * found.
 */
#include "core/working/move_classification.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "core/working/testing/working_lines.h"

namespace kelvra::core::move_classification_test {
namespace {

using testing::working_line;

// The combined rows show that only the factor is reported: doubling 2x+1=5 gives 4x+2=10, and
// taking 3 from both sides gives 4x-1=7, yet the expected amount is 2.
TEST(MoveClassification, NamesTheMoveBetweenTwoLines) {
  struct Case {
    std::string_view previous;
    std::string_view next;
    // When this is none, the row's axioms and amount are not looked at.
    std::optional<std::string_view> does;
    std::vector<std::uint8_t> axioms;
    std::optional<std::string_view> by;
  } const cases[] = {
      {"2x+1=5", "5=2x+1", "swap", {}, std::nullopt},
      {"2(x+1)=6", "2x+2=6", "expand", {}, std::nullopt},
      {"x+x+1=5", "2x+1=5", "collect", {}, std::nullopt},
      {"2x+1=5", "1+2x=5", "rewrite", {}, std::nullopt},
      // Only the left side lost a term, so nothing crossed both ways.
      {"2x+1=5", "2x=5-1", "subtract", {2}, "1"},
      {"2x+1=x+5", "2x-x=5-1", "transpose", {1, 2}, "-x-1"},
      {"2x+1=5", "x+3=7-x", "transpose", {1, 2}, "-x+2"},
      {"2x+1=5", "2x+1+3=5+3", "add", {1}, "3"},
      {"2x+4=10", "2x+4-4=10-4", "subtract", {2}, "4"},
      {"2x=6", "x=3", "divide", {4}, "2"},
      {"x/3=2", "x=6", "multiply", {3}, "3"},
      {"-x=4", "x=-4", "signs", {3}, "-1"},
      {"2x=6", "(4/3)x=4", "multiply", {3}, "2/3"},
      {"2x+1=5", "4x+5=13", "combined", {3, 1}, "2"},
      {"2x+1=5", "4x-1=7", "combined", {3, 2}, "2"},
      {"2x+1=5", "2x=7", std::nullopt, {}, std::nullopt},
      // The previous line holds for every x.
      {"x+1=1+x", "2x+2=2+2x", std::nullopt, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Names the pair in a failure message, since all rows share the same expectations.
    SCOPED_TRACE(std::string(c.previous) + " -> " + std::string(c.next));
    const auto move = classify_working_move(working_line(c.previous), working_line(c.next));
    if (!c.does) {
      EXPECT_FALSE(move.has_value());
      continue;
    }
    // Stops the test on a missing move, because the lines below read through the optional.
    ASSERT_TRUE(move.has_value());
    EXPECT_EQ(move->does, *c.does);
    EXPECT_EQ(move->axioms, c.axioms);
    // The plain and LaTeX amounts must be present together or absent together.
    EXPECT_EQ(move->by.has_value(), move->by_latex.has_value());
    if (c.by) {
      EXPECT_EQ(move->by, std::string(*c.by));
    } else {
      EXPECT_FALSE(move->by.has_value());
    }
  }
}

TEST(MoveClassification, AnnotateGivesOneEntryPerLine) {
  // Taking 1 from both sides gives 2x=4, and halving gives x=2, so each entry describes the step
  // into its own line.
  const auto moves = annotate_working({"2x+1=5", "2x=4", "x=2"});
  ASSERT_EQ(moves.size(), 3u);
  EXPECT_FALSE(moves[0].has_value());
  ASSERT_TRUE(moves[1].has_value());
  EXPECT_EQ(moves[1]->does, "subtract");
  ASSERT_TRUE(moves[2].has_value());
  EXPECT_EQ(moves[2]->does, "divide");

  // An unreadable line gives none for itself and for the line after it.
  const auto broken = annotate_working({"2x+1=5", "2x+=", "x=2"});
  ASSERT_EQ(broken.size(), 3u);
  EXPECT_FALSE(broken[1].has_value());
  EXPECT_FALSE(broken[2].has_value());
  // No lines give no entries, not a single empty one.
  EXPECT_TRUE(annotate_working({}).empty());
}

// The second number of a LineMove selects a variant of the same kind. On 2x+3=x+7, kind 4 gives
// 2x-x+3=7 with 0, the collected x+3=7 with 1, and 2x+3-x=x+7-x with 2, where the subtraction is
// written out on both sides.
TEST(MoveClassification, IdentifiesTheFirstCandidateThatGivesTheNextLine) {
  struct Case {
    std::string_view previous;
    std::string_view next;
    std::optional<LineMove> move;
  } const cases[] = {
      {"3x=12", "x=4", LineMove{12, 0}},
      {"x/2+x/3=5", "3x+2x=30", LineMove{0, 0}},
      {"2(x+3)=10", "2x+6=10", LineMove{2, 0}},
      {"2x+3=x+7", "2x-x+3=7", LineMove{4, 0}},
      {"2x+3=x+7", "x+3=7", LineMove{4, 1}},
      {"2x+3=x+7", "2x=x+7-3", LineMove{5, 0}},
      {"2x+3=x+7", "2x-x=7-3", LineMove{6, 0}},
      {"3=x", "x=3", LineMove{13, 0}},
      {"3x-x=4", "2x=4", LineMove{9, 0}},
      {"2x+3=x+7", "2x+3-x=x+7-x", LineMove{4, 2}},
      {"2x+3=x+7", "2x+3-3=x+7-3", LineMove{5, 2}},
      {"2x+1=5", "2x=7", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.previous) + " -> " + std::string(c.next));
    // Comparing whole optionals covers the row that expects no move as well as the kind and
    // argument of the others.
    EXPECT_EQ(identify_line_move(working_line(c.previous), working_line(c.next)), c.move);
  }
}

}  // namespace
}  // namespace kelvra::core::move_classification_test

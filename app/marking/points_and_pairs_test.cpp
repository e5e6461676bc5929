/*
 * Pins down the helpers on points, threads and pairs of lines with tables of small inputs and
 * exact results. The helpers keep no state, so a case needs no set-up beyond its own lines,
 * indexes or flags. Many rows cover input that must be refused, such as unreadable text, indexes
 * out of range and letters that clash. Expected formulas and systems are compared as text, so
 * spacing, brackets and the kind of minus sign are part of what is checked.
 */
#include "app/marking/points_and_pairs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/testing/written_line_list.h"

namespace kelvra::app::points_and_pairs_test {
namespace {

// Under "pt" the text 0,5 is one number, so coordinates are parted by ";". Under "en" the decimal
// mark is a point and a comma can part the pair.
const core::Notation& comma_notation() { return core::lookup_notation("pt"); }
const core::Notation& point_notation() { return core::lookup_notation("en"); }

// The point_lines are indexes into lines; they may skip a line, stand out of order or point past
// the end.
struct SlopeCase {
  std::string_view line;
  std::vector<WrittenLine> lines;
  std::vector<std::uint64_t> point_lines;
  std::optional<SlopeFormula> expected;
};

// For (−1/2; 0) and (1; -3) the differences are -3 - 0 and 1 - (-1/2), so both negative
// coordinates get brackets, whichever minus they were written with.
TEST(PointsAndPairsSlope, BuildsTheFormulaFromTheLastTwoPoints) {
  const SlopeCase cases[] = {
      // Fewer than two points.
      {"m = 3", testing::written_lines({"(1; 2)"}), {0}, std::nullopt},
      {"m=2", testing::written_lines({"(0; 0)", "(2; 4)"}), {0, 1}, SlopeFormula{"m=(4-0)/(2-0)", 0, 1}},
      // Only a line that begins with m = asks for a slope.
      {"slope = 2", testing::written_lines({"(0; 0)", "(2; 4)"}), {0, 1}, std::nullopt},
      {"mx = 2", testing::written_lines({"(0; 0)", "(2; 4)"}), {0, 1}, std::nullopt},
      // Negative coordinates are bracketed, and − is written -.
      {"  m = 3", testing::written_lines({"A = (1; −2)", "B = (3; 4)"}), {0, 1}, SlopeFormula{"m=(4-(-2))/(3-1)", 0, 1}},
      {"m = 1", testing::written_lines({"(−1/2; 0)", "x", "(1; -3)"}), {0, 2}, SlopeFormula{"m=((-3)-0)/(1-(-1/2))", 0, 2}},
      // The two points written last, in the order they were kept.
      {"m = 1", testing::written_lines({"(9; 9)", "(0; 1)", "(2; 5)"}), {0, 1, 2}, SlopeFormula{"m=(5-1)/(2-0)", 1, 2}},
      {"m = 1", testing::written_lines({"(9; 9)", "(0; 1)"}), {1, 0}, SlopeFormula{"m=(9-1)/(9-0)", 1, 0}},
      // A point line that no longer reads as a point, or is out of range.
      {"m = 1", testing::written_lines({"(0; 0)", "y = 2"}), {0, 1}, std::nullopt},
      {"m = 1", testing::written_lines({"(0; 0)"}), {0, 5}, std::nullopt},
  };
  // The line's text is printed on failure, but several rows share "m = 1", so the compared values
  // are needed to tell those apart.
  for (const SlopeCase& c : cases) {
    EXPECT_EQ(slope_formula_from_points(c.line, c.lines, c.point_lines, comma_notation()), c.expected) << c.line;
  }
}

// The coordinates keep their decimal points in the formula: 0.5 and 1.5 give 1.5-0.5 below the
// bar.
TEST(PointsAndPairsSlope, ReadsCoordinatesWithTheNotationsDecimalMark) {
  const auto lines = testing::written_lines({"(0.5, 1)", "(1.5, 3)"});
  EXPECT_EQ(slope_formula_from_points("m = 2", lines, {0, 1}, point_notation()),
            (SlopeFormula{"m=(3-1)/(1.5-0.5)", 0, 1}));
}

TEST(PointsAndPairsNamedPoint, OnlyAPointOfTheSameNameIsRejected) {
  const auto lines = testing::written_lines({"A = (1; 2)", "B = (1; 2)", "(1; 2)", "y = 2x", "a = (1; 2)"});
  // One entry for each line above, in the same order. Line "B" shares the coordinates of "A" and
  // is still kept, since the name alone decides; the lowercase "a" is a different name.
  const bool expected[] = {false, true, true, true, true};
  for (std::uint64_t index = 0; index < lines.size(); ++index) {
    EXPECT_EQ(line_is_not_named_point(lines, comma_notation(), "A", index), expected[index]) << lines[index].text;
  }
  // There are five lines, so 9 is out of range and must give true without reading a line.
  EXPECT_TRUE(line_is_not_named_point(lines, comma_notation(), "A", 9));
}

struct FlaggedCase {
  std::optional<std::size_t> first;
  std::vector<std::size_t> recent;
  std::optional<std::size_t> skip;
  std::vector<std::size_t> expected;
};

// Threads 0, 2 and 3 hold a relation and thread 1 does not, so walking {0, 1, 2, 3} from the back
// gives 3, 2, 0.
TEST(PointsAndPairsThreads, CollectsRelationThreadsFromTheMostRecent) {
  std::vector<WorkingThread> threads(4);
  threads[0].relation = true;
  threads[1].relation = false;
  threads[2].relation = true;
  threads[3].relation = true;
  const FlaggedCase cases[] = {
      {std::nullopt, {0, 1, 2, 3}, std::nullopt, {3, 2, 0}},
      // The first entry is taken as given, even without its flag; the skipped
      // thread is left out of the walk.
      {1, {0, 2, 3}, 1, {1, 3, 2, 0}},
      {3, {0, 1, 2, 3}, 3, {3, 2, 0}},
      {std::nullopt, {1}, std::nullopt, {}},
      {std::nullopt, {}, std::nullopt, {}},
      // An index with no thread behind it is passed over.
      {std::nullopt, {7, 2}, std::nullopt, {2}},
  };
  for (const FlaggedCase& c : cases) {
    EXPECT_EQ(collect_flagged_threads(c.first, c.recent, c.skip, threads), c.expected);
  }
}

// The written forms differ from the results on purpose: the product before the bracket gains its
// "·" and the decimal comma becomes a point, while the "−" stays as it was.
TEST(PointsAndPairsSystem, JoinsTheTwoLinesExpressionTexts) {
  EXPECT_EQ(system_text_of_pair("2(x + y) = 4", "x − y = 0", comma_notation()), "2·(x + y) = 4 ∧ x − y = 0");
  EXPECT_EQ(system_text_of_pair("x = 0,5", "y = 1", comma_notation()), "x = 0.5 ∧ y = 1");
}

struct SystemCase {
  std::string_view text;
  std::size_t kind;  // the index of the classification
};

// The numbers follow the order of the alternatives in the classification: 0 for no pair, 1 for no
// solution, 2 for the same equation twice and 3 for one point. Reordering those alternatives would
// break the table. A squared term makes the text no pair here, even though it has two equations.
TEST(PointsAndPairsSystem, ClassifiesBySolutions) {
  const SystemCase cases[] = {
      {"x + y = 2 ∧ x − y = 0", 3},
      {"x + y = 2 ∧ x + y = 3", 1},
      {"x + y = 2 ∧ 2x + 2y = 4", 2},
      {"x = 1", 0},
      {"x² + y = 2 ∧ x − y = 0", 0},
      {"x + = ∧", 0},
  };
  for (const SystemCase& c : cases) {
    EXPECT_EQ(classify_system_text(c.text).index(), c.kind) << c.text;
  }
  // Runs the join and the classification together. Adding x + y = 3 and x − y = 1 gives 2x = 4, so
  // the point is x = 2, y = 1; what is checked is that it holds two values.
  const auto solved = classify_system_text(system_text_of_pair("x + y = 3", "x − y = 1", comma_notation()));
  const auto* point = std::get_if<core::equation_pair::OnePoint>(&solved);
  // Must come before the pointer is used, because std::get_if gives null when another alternative
  // is held.
  ASSERT_NE(point, nullptr);
  ASSERT_EQ(point->values.size(), 2u);
}

struct TwoTextCase {
  std::string_view a;
  std::string_view b;
  bool expected;
};

// The first two rows swap the texts to show that inclusion counts in either direction. {x, y} and
// {x, z} share a letter but neither includes the other, so sharing is not enough.
TEST(PointsAndPairsLetters, OneTextsLettersIncludeTheOthers) {
  const TwoTextCase cases[] = {
      {"x + y = 2", "x = 1", true},
      {"x = 1", "x + y = 2", true},
      {"x + y = 2", "x + z = 1", false},
      {"2 + 3 = 5", "4 = 4", true},
      // A text that does not read has no letters.
      {"x + = 2", "y = 1", true},
  };
  for (const TwoTextCase& c : cases) EXPECT_EQ(letter_sets_nested(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

// The last row compares a text with itself and still expects false, because neither side reads.
TEST(PointsAndPairsLetters, SameItemWhenBothReadAndMatch) {
  const TwoTextCase cases[] = {
      {"2x + 1 = 5", "2·x + 1 = 5", true},
      {"2x + 1 = 5", "2x + 1 = 6", false},
      {"x = 1", "x", false},
      {"x + = 1", "x + = 1", false},
  };
  for (const TwoTextCase& c : cases) EXPECT_EQ(scalar_texts_match(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

struct RenameCase {
  std::string_view a;
  std::string_view b;
  std::optional<std::string> expected;
};

// The rows without a result cover the separate refusals: the same letter on both sides, two
// letters in either text, the new letter already present, and a text that does not read.
TEST(PointsAndPairsLetters, RewritesALineInTheOtherLinesLetter) {
  const RenameCase cases[] = {
      {"2t + 1 = 5", "x = 2", "2x + 1 = 5"},
      {"t·t = 4", "x = 2", "x·x = 4"},
      // The letter inside a function's name stays.
      {"cos s = 0", "x = 1", "cos x = 0"},
      {"2x = 4", "x = 2", std::nullopt},
      {"x + y = 1", "t = 2", std::nullopt},
      {"2t = 4", "x + y = 1", std::nullopt},
      // B's letter already occurs in A, here inside "sen".
      {"sen t = 1/2", "s = 1", std::nullopt},
      {"2t + = 5", "x = 2", std::nullopt},
  };
  for (const RenameCase& c : cases) EXPECT_EQ(rename_single_letter(c.a, c.b), c.expected) << c.a << " / " << c.b;
}

// The three texts hold one, no and two symbols, and a letter comes back for the first alone.
TEST(PointsAndPairsLetters, SingleLetterOfAText) {
  EXPECT_EQ(single_letter_of_text("3t − 1 = 2"), "t");
  EXPECT_EQ(single_letter_of_text("2 + 3"), std::nullopt);
  EXPECT_EQ(single_letter_of_text("x + y"), std::nullopt);
}

TEST(PointsAndPairsAnswer, KeepsOnlyAnAnswerWithoutAnd) {
  EXPECT_EQ(text_without_and_sign(std::string("x = 2")), "x = 2");
  EXPECT_EQ(text_without_and_sign(std::string("x = 2 ∧ y = 1")), std::nullopt);
  EXPECT_EQ(text_without_and_sign(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace kelvra::app::points_and_pairs_test

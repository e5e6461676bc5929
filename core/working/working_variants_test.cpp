/*
 * Checks the three makers of new workings and the number replacement beneath them, using short
 * linear equations whose results can be followed by hand. Each test passes the written lines as
 * plain texts and compares the texts, the LaTeX marks or the refusal reason that comes back. The
 * like-working test also reads the drawn lines back through the line reader and the number finder,
 * so it judges the answer from what is written.
 */
#include "core/working/working_variants.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/steps/line_terms.h"
#include "core/working/number_tokens.h"

namespace kelvra::core::working_variants_test {
namespace {

// Drops the LaTeX and keeps the plain text, so a whole working can be compared in one expectation.
std::vector<std::string> texts_of(const std::vector<WorkedLine>& lines) {
  std::vector<std::string> texts;
  for (const WorkedLine& line : lines) texts.push_back(line.text);
  return texts;
}

TEST(FullWorking, LaysInTheLineOfATwoMoveStep) {
  // x-terms and constants moved at once: the line with only the x-terms
  // moved is laid in between.
  auto transposed = build_full_working({"2x+3=x+7", "2x-x=7-3"});
  ASSERT_TRUE(transposed.has_value());
  ASSERT_EQ(transposed->size(), 3u);
  // `authors` is the index of the written line that a step shows. The first line has one but no
  // move, because nothing comes before it.
  EXPECT_EQ((*transposed)[0].authors, 0u);
  EXPECT_FALSE((*transposed)[0].moved.has_value());
  EXPECT_EQ((*transposed)[1].text, "2x-x+3=7");
  EXPECT_FALSE((*transposed)[1].authors.has_value());
  ASSERT_TRUE((*transposed)[1].moved.has_value());
  EXPECT_EQ((*transposed)[2].text, "2x-x=7-3");
  EXPECT_EQ((*transposed)[2].authors, 1u);
  ASSERT_TRUE((*transposed)[2].moved.has_value());
  // The 3 leaves the left side by being subtracted from both sides, which gives 7-3 on the right.
  EXPECT_EQ((*transposed)[2].moved->does, "subtract");
  EXPECT_EQ((*transposed)[1].latex.find("lv-mudou"), std::string::npos);

  // Like terms collected and every sign changed at once.
  auto negated = build_full_working({"3x-x=4", "-2x=-4"});
  ASSERT_TRUE(negated.has_value());
  ASSERT_EQ(negated->size(), 3u);
  // 3x-x collects to 2x with the signs still as written; negating both sides then gives -2x=-4.
  EXPECT_EQ((*negated)[1].text, "2x=4");
  // The laid-in line shifts positions: the second written line now stands at step 2 but keeps its
  // own index, 1.
  EXPECT_EQ((*negated)[2].authors, 1u);

  auto single = build_full_working({"2x+1=5"});
  ASSERT_TRUE(single.has_value());
  ASSERT_EQ(single->size(), 1u);
  EXPECT_EQ(single->front().authors, 0u);

  // One line that cannot be read refuses the whole working, even when the line before it is good.
  EXPECT_EQ(build_full_working({"2x+1=5", "2x+="}).error(), RefusalReason::Unread);
  EXPECT_EQ(build_full_working({}).error(), RefusalReason::Unread);
}

TEST(ReplaceLineNumber, ReplacesTheNumberAtItsIndex) {
  struct Case {
    // Numbers are counted from the left, starting at 0: in "3x+5=11" the 3 is 0, the 5 is 1 and
    // the 11 is 2, so index 3 names nothing. A 1 is left out only as a coefficient; as a constant
    // it stays, as in "3x+1=11".
    std::string_view text;
    std::size_t index;
    std::uint64_t value;
    std::optional<std::string_view> expected;
  } const cases[] = {
      {"3x+5=11", 0, 1, "x+5=11"},   {"3x+5=11", 1, 1, "3x+1=11"}, {"3x+5=11", 0, 7, "7x+5=11"},
      {"3x+5=11", 3, 7, std::nullopt}, {"2(x+1)=8", 0, 1, "(x+1)=8"}, {"3x+5=11", 2, 12, "3x+5=12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(replace_line_number(c.text, c.index, c.value), c.expected);
  }
}

TEST(VaryWorking, ReplaysTheMovesAndMarksTheChangedNumbers) {
  auto varied = vary_working({"2x+3=11", "2x=11-3", "2x=8", "x=4"}, 1, 5);
  ASSERT_TRUE(varied.has_value());
  // Index 1 is the 3. With 5 in its place, 11-5 gives 6, and dividing by 2 gives x=3 where the
  // given working had 4.
  EXPECT_EQ(texts_of(varied->lines), (std::vector<std::string>{"2x+5=11", "2x=11-5", "2x=6", "x=3"}));
  EXPECT_NE(varied->lines[0].latex.find("\\htmlClass{lv-mudou}{5}"), std::string::npos);
  // The mark is not limited to the replaced number: the answer differs from the given line too, so
  // its 3 is marked.
  EXPECT_NE(varied->lines[3].latex.find("\\htmlClass{lv-mudou}{3}"), std::string::npos);
  ASSERT_TRUE(varied->check.has_value());
  EXPECT_TRUE(varied->check->holds);

  // 2x changed to x: a divide-by-1 move no longer applies while x remains.
  EXPECT_EQ(vary_working({"2x=8", "x=4"}, 0, 1).error(), RefusalReason::NoRecipe);
  // x vanishes from both sides.
  EXPECT_EQ(vary_working({"2x+3=x+7", "2x-x=7-3"}, 1, 5).value().lines.size(), 2u);
  // A coefficient of 1 makes the first line x+3=x+7, which comes down to 3=7 and has no solution.
  EXPECT_EQ(vary_working({"2x+3=x+7", "x+3=7"}, 0, 1).error(), RefusalReason::NoSingleSolution);
  EXPECT_EQ(vary_working({"2x+3=11", "2x=8"}, 3, 5).error(), RefusalReason::NoNumber);
  // 5x=1 does not follow from 2x+3=11, so there is no move to replay, whatever the new number is.
  EXPECT_EQ(vary_working({"2x+3=11", "5x=1"}, 0, 5).error(), RefusalReason::NoRecipe);
}

TEST(LikeWorking, DrawsNumbersThatGiveASmallWholeAnswer) {
  const std::vector<std::string> given{"2x+3=11", "2x=11-3", "2x=8", "x=4"};
  const std::vector<NumberToken> original = find_number_tokens(given.front());
  for (std::uint64_t seed = 0; seed < 12; ++seed) {
    SCOPED_TRACE(seed);
    auto like = make_like_working(given, seed);
    ASSERT_TRUE(like.has_value());
    // Drawing again with the same seed must give an equal working, marks and check included.
    EXPECT_EQ(make_like_working(given, seed), like);
    ASSERT_EQ(like->lines.size(), given.size());
    ASSERT_TRUE(like->check.has_value());
    EXPECT_TRUE(like->check->holds);
    // The answer is taken from the right side of the last line's text, which must therefore be a
    // plain constant.
    const std::optional<WorkingLine> last = read_working_line(like->lines.back().text);
    ASSERT_TRUE(last.has_value());
    const std::optional<BoundedRational> answer = side_constant_value(last->right);
    ASSERT_TRUE(answer.has_value());
    const double c = rational_to_f64(*answer);
    // The casts to int and back leave only a whole number unchanged. The limit of 25 matches
    // kLikeAnswerBound and has to move with it.
    EXPECT_TRUE(c != 0 && c >= -25 && c <= 25 && c == static_cast<double>(static_cast<int>(c))) << c;
    // Every number changed, within 1..max(9, 2v).
    const std::vector<NumberToken> drawn = find_number_tokens(like->lines.front().text);
    ASSERT_EQ(drawn.size(), original.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      const int before = std::stoi(original[i].text);
      const int after = std::stoi(drawn[i].text);
      EXPECT_NE(after, before);
      EXPECT_GE(after, 1);
      // For the given 2, 3 and 11 the upper limits are 9, 9 and 22.
      EXPECT_LE(after, std::max(9, 2 * before));
    }
    // Fresh numbers are not marked as changes, unlike those of a varied working.
    EXPECT_EQ(like->lines.front().latex.find("lv-mudou"), std::string::npos);
  }
  // x=x has no number to draw and holds for every x, so no draw can give it a single answer.
  EXPECT_EQ(make_like_working({"x=x"}, 1).error(), RefusalReason::NoneFound);
  EXPECT_EQ(make_like_working({"2x+3=11", "5x=1"}, 1).error(), RefusalReason::NoRecipe);
}

}  // namespace
}  // namespace kelvra::core::working_variants_test

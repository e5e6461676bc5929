/*
 * Runs attempt_working_move on short workings and checks the three ways it can turn out. A right
 * move leads to an answer that fits the equation; a wrong move is still worked through to an
 * answer, which then fails the check, and the result records what each side had done to it. An
 * attempt that can't be made comes back as an error with a refusal reason.
 */
#include "core/working/move_attempts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvra::core::move_attempts_test {
namespace {

// Keeps the lines in order, so a whole working can be compared in one expectation.
std::vector<std::string> texts_of(const AttemptResult& attempt) {
  std::vector<std::string> texts;
  for (const WorkedLine& line : attempt.lines) texts.push_back(line.text);
  return texts;
}

TEST(MoveAttempts, ARightMoveReachesAnAnswerThatChecks) {
  auto attempt = attempt_working_move({"2x+3=7"}, 0, "numbers-right");
  ASSERT_TRUE(attempt.has_value());
  EXPECT_TRUE(attempt->right);
  EXPECT_FALSE(attempt->broken.has_value());
  EXPECT_EQ(texts_of(*attempt), (std::vector<std::string>{"2x+3=7", "2x+3-3=7-3", "2x=4", "x=2"}));
  // The first line is the one given, so no move leads to it.
  EXPECT_FALSE(attempt->lines.front().moved.has_value());
  ASSERT_TRUE(attempt->lines[1].moved.has_value());
  EXPECT_EQ(attempt->lines[1].moved->does, "subtract");
  ASSERT_TRUE(attempt->check.has_value());
  EXPECT_TRUE(attempt->check->holds);

  // Index 0 picks the first of the two lines: taking x from both sides of 2x+1=x+5 leaves x+1=5,
  // hence x=4.
  auto gathered = attempt_working_move({"2x+1=x+5", "x+1=5"}, 0, "x-left");
  ASSERT_TRUE(gathered.has_value());
  EXPECT_TRUE(gathered->right);
  EXPECT_EQ(gathered->lines.back().text, "x=4");
  EXPECT_TRUE(gathered->check.value().holds);
}

TEST(MoveAttempts, AWrongMoveSaysWhatBroke) {
  auto kept = attempt_working_move({"2x+3=7"}, 0, "keep-sign");
  ASSERT_TRUE(kept.has_value());
  EXPECT_FALSE(kept->right);
  // The 3 crosses with its sign unchanged, so 2x=10 and x=5; put back, 2·5+3 is 13, not 7.
  EXPECT_EQ(kept->lines[1].text, "2x=7+3");
  EXPECT_EQ(kept->lines.back().text, "x=5");
  ASSERT_TRUE(kept->check.has_value());
  EXPECT_FALSE(kept->check->holds);
  ASSERT_TRUE(kept->broken.has_value());
  // The left side lost 3 while the right side gained 3, so the two sides record different
  // operations.
  EXPECT_EQ(kept->broken->left.does, "subtract");
  EXPECT_EQ(kept->broken->left.by, "3");
  EXPECT_EQ(kept->broken->left.gone, "3");
  EXPECT_EQ(kept->broken->right.does, "add");
  EXPECT_EQ(kept->broken->axiom, 1);

  // Only the x-term and the right side divided: the working ends in x = 1/2.
  auto divided = attempt_working_move({"2x+3=7"}, 0, "divide-one");
  ASSERT_TRUE(divided.has_value());
  EXPECT_EQ(divided->lines[1].text, "x+3=7/2");
  EXPECT_EQ(divided->lines.back().text, "x=1/2");
  // With x=1/2 the left side of 2x+3=7 comes to 4.
  EXPECT_FALSE(divided->check.value().holds);
  ASSERT_TRUE(divided->broken.has_value());
  EXPECT_EQ(divided->broken->axiom, 2);

  auto x_kept = attempt_working_move({"2x=x+5"}, 0, "x-keep-sign");
  ASSERT_TRUE(x_kept.has_value());
  EXPECT_EQ(x_kept->lines[1].text, "2x+x=5");
}

// An index past the end and an empty list are both refused with NoNumber. An unreadable line
// refuses the attempt even when the index names another line that reads.
TEST(MoveAttempts, Refusals) {
  struct Case {
    std::vector<std::string> lines;
    std::size_t at;
    std::string_view id;
    RefusalReason reason;
  } const cases[] = {
      {{"2x+3=7"}, 0, "x-keep-sign", RefusalReason::NoRecipe},
      {{"2x+3=7", "2x=4"}, 3, "numbers-right", RefusalReason::NoNumber},
      {{"2x+3=7"}, 0, "numbers-left", RefusalReason::NoRecipe},
      {{"2x+3=7", "2x+="}, 0, "numbers-right", RefusalReason::Unread},
      {{"x+3=7+x"}, 0, "divide-one", RefusalReason::NoRecipe},
      {{}, 0, "numbers-right", RefusalReason::NoNumber},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id));
    EXPECT_EQ(attempt_working_move(c.lines, c.at, c.id).error(), c.reason);
  }
}

}  // namespace
}  // namespace kelvra::core::move_attempts_test

/*
 * Pins which written answers count as exactly solvable, one row for each way a line can pass or be
 * turned down, and then checks that a raised cancel flag turns solvable lines into a plain false.
 */
#include "core/comparison/answer_lines.h"

#include <gtest/gtest.h>

#include <string_view>

#include "core/budget.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::answer_lines_test {
namespace {

using test_support::read_test_item;

TEST(AnswerLines, WhichLinesAreWorkedOutExactly) {
  struct Case {
    std::string_view text;
    bool solvable;
  };
  // The first pair of equations meets only at x = 2, y = 1. In the second, 2x + 2y = 6 repeats x +
  // y = 3, so there is no single point, and the third has none at all.
  const Case cases[] = {
      {"3 + 4", true},
      {"x + 1", false},
      {"x^2 - 5x + 6 = 0", true},
      {"x^3 = 2", false},
      // No real solution still counts as worked out.
      {"x^2 + 1 = 0", true},
      {"x + y = 1", false},
      // Without a rational form the equation goes to the trigonometric test.
      {"2 sen x = 1", true},
      {"sen x = 1/3", false},
      {"x^2 < 4", true},
      {"x^3 > 1", false},
      {"x + \\sqrt{2} > 0", false},
      {"x > 0 \xE2\x88\xA7 x^2 \\le 9", true},
      {"x > 0 \xE2\x88\xA7 x^3 < 8", false},
      {"x + y = 3 \xE2\x88\xA7 x - y = 1", true},
      {"x + y = 3 \xE2\x88\xA7 2x + 2y = 6", false},
      {"x + y = 1 \xE2\x88\xA7 x + y = 2", false},
      {"x = 1 \xE2\x88\xA7 y = 2 \xE2\x88\xA7 z = 3", false},
      {"f(x) = x + y", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answer_line_is_solvable(read_test_item(c.text), make_cancel_flag()), c.solvable) << c.text;
  }
}

TEST(AnswerLines, CanceledMarkingAnswersNo) {
  const CancelFlag flag = make_cancel_flag();
  flag->store(true);
  // These texts all answer true in the table above, so false here comes from the flag. A plain
  // number such as 3 + 4 would not serve, since its answer depends only on having no unknowns.
  for (const std::string_view text : {"x^2 - 5x + 6 = 0", "2 sen x = 1", "x^2 < 4", "x + y = 3 \xE2\x88\xA7 x - y = 1"}) {
    EXPECT_FALSE(answer_line_is_solvable(read_test_item(text), flag)) << text;
  }
}

}  // namespace
}  // namespace kelvra::core::answer_lines_test

/*
 * Checks weighing at a given value and at the solution of a first line, including the inputs that
 * must give none.
 */
#include "core/working/weighing.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/rational_forms/testing/polynomial_terms.h"
#include "core/working/testing/working_lines.h"

namespace kelvra::core::weighing_test {
namespace {

using testing::q;

// The value need not solve the line: x/2=1 at 1/2 weighs 1/4 against 1, which is a proper result
// that is not level. None is expected where the text does not read as a line in x or a side has no
// value.
TEST(Weighing, WeighsOneLineAtAValue) {
  struct Case {
    std::string_view text;
    BoundedRational c;
    std::optional<WeighedLine> weighed;
  } const cases[] = {
      {"2x+1=5", q("2"), WeighedLine{"5", "5", true}},
      {"x=3", q("2"), WeighedLine{"2", "3", false}},
      {"x/2=1", q("1", "2"), WeighedLine{"\\frac{1}{4}", "1", false}},
      {"-x=3", q("-3"), WeighedLine{"3", "3", true}},
      {"3x-1=x", q("1", "2"), WeighedLine{"\\frac{1}{2}", "\\frac{1}{2}", true}},
      // A zero denominator at the value.
      {"1/(x-2)=1", q("2"), std::nullopt},
      {"2x+=5", q("2"), std::nullopt},
      {"x+y=5", q("2"), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(weigh_line_at(c.text, c.c), c.weighed);
  }
}

// The texts are weighed at the solution of first even when they do not follow from it: 2x+1=5
// gives 2, so x=3 weighs 2 against 3. An empty list of texts still reports the solution.
TEST(Weighing, WeighsAWorkingAtTheSolutionOfItsFirstLine) {
  struct Case {
    std::string_view first;
    std::vector<std::string> texts;
    std::optional<WeighedWorking> weighed;
  } const cases[] = {
      {"2x+1=5",
       {"2x+1=5", "2x=4", "x=3"},
       WeighedWorking{{{"5", "5", true}, {"4", "4", true}, {"2", "3", false}}, "2"}},
      {"x/2+1=4", {"x+2=8"}, WeighedWorking{{{"8", "8", true}}, "6"}},
      {"3x=1", {"3x=1"}, WeighedWorking{{{"1", "1", true}}, "\\frac{1}{3}"}},
      {"2x+1=5", {}, WeighedWorking{{}, "2"}},
      // x vanishes while solving.
      {"x+1=x+2", {"x+1=x+2"}, std::nullopt},
      {"2x+=5", {"2x+1=5"}, std::nullopt},
      // One line that cannot be weighed spoils the whole working.
      {"2x+1=5", {"2x+1=5", "1/(x-2)=1"}, std::nullopt},
      {"2x+1=5", {"2x+1=5", "2x="}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    EXPECT_EQ(weigh_working(c.first, c.texts), c.weighed);
  }
}

}  // namespace
}  // namespace kelvra::core::weighing_test

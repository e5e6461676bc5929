#include "core/steps/step_namer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/steps/testing/side_steps.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::step_namer_test {
namespace {

using kelvra::test_support::read_test_item;

TEST(NameSmallSteps, RoutesEachPairToOneGenerator) {
  struct Case {
    const char* previous;
    const char* next;
    const char* letter;
    std::string outline;
  };
  const std::vector<Case> cases = {
      {"2x + 4 = 10", "2x + 4 = 10", "s:x", "none"},
      {"-(-x) = 3", "x = 3", "s:x", "none"},
      // x < 3 and x ≤ 3 match: relation symbols are not compared.
      {"x < 3", "x <= 3", "s:x", "none"},
      {"x < 3", "2x <= 6", "s:x", "none"},
      {"x + 1 = 3", "x + 1", "s:x", "none"},
      {"x + 1 \\ne 3", "x \\ne 2", "s:x", "none"},
      // Both members keep their values and one changed: the left side is
      // factorised.
      {"2x + 4 = 10", "2(x + 2) = 10", "s:x",
       "factorised common-factor | common {factor=2} [2x>2\u00B7x, 4>2\u00B72] | 2(x+2)=10"},
      // Without a letter, the one symbol of both lines is the letter.
      {"2x + 4 = 10", "2(x + 2) = 10", "",
       "factorised common-factor | common {factor=2} [2x>2\u00B7x, 4>2\u00B72] | 2(x+2)=10"},
      // No symbol on the changed side: worked out in order.
      {"3 + 4*2 = 11", "3 + 8 = 11", "", "priority priority | times [4\u00B72>8] | 3+8=11"},
      // The relation generator is asked first.
      {"x/2 + 1 = 3", "x + 2 = 6", "s:x",
       "members both-members | multiply {by=2} | tidy [2\u00B7(x/2)>x, 2\u00B71>2, 2\u00B73>6] | x+2=6"},
      // Seven small steps are too many for one step.
      {"1+1+1+1+1+1+1+1 = 8", "8 = 8", "", "none"},
  };
  const Notation& notation = lookup_notation("en");
  for (const Case& c : cases) {
    const auto chain = name_small_steps(read_test_item(c.previous), read_test_item(c.next), c.letter, notation);
    EXPECT_EQ(testing::outline_step_chain(chain), c.outline) << c.previous << " -> " << c.next;
  }
}

}  // namespace
}  // namespace kelvra::core::step_namer_test

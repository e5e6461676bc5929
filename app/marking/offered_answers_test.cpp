#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/testing/marked_texts.h"
#include "app/testing/service_fixture.h"

// The right answer a slip offers a student, taken from a line above, is the
// exercise's own solution or none: a line above on a road the checker could
// not weigh (squaring a root wrongly, here) may hold values that solve
// nothing, and a slip taken from it is still named, without a right answer.

namespace kelvra::app::offered_answers_test {
namespace {

using nlohmann::json;

struct OfferedCase {
  const char* notation;
  std::vector<const char*> working;
  const char* kind;   // of the last line's slip
  const char* right;  // the right answer offered; null for none
};

TEST(OfferedAnswers, ARightAnswerOfferedIsTheProblemsOwnSolutionOrNone) {
  testing::TestService test;
  const OfferedCase cases[] = {
      // √(x + 8) = x − 2 squared wrongly: its answer is (5 + √41)/2, and
      // neither 4 nor −3 solves it.
      {"en", {"√(x + 8) = x − 2", "x + 8 = x^2 − 4", "x^2 − x − 12 = 0", "x = 4 or x = −3", "x = 4"}, "root-lost", nullptr},
      {"pt", {"√(t + 11) = t − 3", "t + 11 = t^2 − 9", "t^2 − t − 20 = 0", "t = 5 ou t = −4", "t = −4"}, "root-lost",
       nullptr},
      // The catalogue's one root of a square: the problem's answer is ±√7.
      {"en", {"√(x^2 + 9) = 4", "x^2 + 9 = 34", "x^2 = 25", "x = 5"}, "root-lost", nullptr},
      // A rounding of values that do not solve the problem.
      {"en", {"√(x^2 + 5) = 4", "x^2 + 5 = 8", "x^2 = 3", "x = ±√3", "x ≈ ±1.74"}, "rounding-wrong", nullptr},
      // The same roads to the problem's own solutions offer them.
      {"en", {"log_2(y^2 − 9) = 4", "y^2 − 9 = 16", "y^2 = 25", "y = −5"}, "root-lost", "y=5 ∨ y=-5"},
      {"en", {"√(x^2 + 5) = 4", "x^2 + 5 = 16", "x^2 = 11", "x = ±√11", "x ≈ ±3.31"}, "rounding-wrong", "x ≈ ±3.32"},
      // Every step checked: the line above's values are the problem's.
      {"en", {"x^2 − 5x + 6 = 0", "(x − 2)(x − 3) = 0", "x = 2 or x = 3", "x = 3"}, "root-lost", "x=3 ∨ x=2"},
  };
  for (const OfferedCase& c : cases) {
    SCOPED_TRACE(std::string(c.notation) + ": " + testing::working_trace(c.working));
    for (const bool joined : {false, true}) {
      SCOPED_TRACE(joined ? "joined" : "apart");
      const json marked = testing::mark_working_on_road(test, c.working, c.notation, joined);
      const json& last = marked["lines"].back();
      EXPECT_EQ(last["verdict"], "wrong") << last.dump();
      EXPECT_EQ(last["slip"]["kind"], c.kind) << last.dump();
      EXPECT_EQ(last["slip"]["right"], c.right == nullptr ? json(nullptr) : json(c.right)) << last.dump();
      // No steps lead to an answer withheld.
      if (c.right == nullptr) {
        EXPECT_TRUE(last["steps"].is_null()) << last.dump();
      }
      EXPECT_FALSE(marked.contains("lost") && !marked["lost"].is_null()) << marked.dump();
    }
  }
}

}  // namespace
}  // namespace kelvra::app::offered_answers_test

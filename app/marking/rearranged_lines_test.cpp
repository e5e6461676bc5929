#include "app/marking/rearranged_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/testing/marked_texts.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::rearranged_lines_test {
namespace {

using nlohmann::json;

TEST(RearrangesTerms, TellsATermCarriedAcrossFromASecondEquation) {
  const struct {
    const char* above;
    const char* below;
    bool rearranges;
  } cases[] = {
      {"5x + y = 9", "y = 9 + 5x", true},
      {"5x + y = 9", "y = -9 - 5x", true},
      {"5x + y = 9", "y = 9 - 5x", true},
      {"2p - 3q = 6", "3q = 6 + 2p", true},
      // A bracket is one term, carried whole.
      {"2(a + 1) + b = 4", "b = 4 + 2(a + 1)", true},
      // Every term on its side: another equation, not a rearrangement.
      {"x + y = 4", "x - y = 4", false},
      {"x + y = 4", "y - x = 4", false},
      // Other terms: another equation, or a step that changed a term.
      {"2x + y = 8", "x - y = 1", false},
      {"2x + 4y = 10", "x = 5 - 2y", false},
      {"x + y = 4", "x = 4 - y - 1", false},
      {"x + y = 4", "x + y < 4", false},
      {"x + y", "y + x", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rearranges_terms(c.above, c.below), c.rearranges) << c.above << " / " << c.below;
  }
}

// A second line that rearranges the first is judged as its step whether it
// is joined to it or not: a sign lost in carrying a term across is wrong,
// never the second equation of a system (given) nor a system without one
// solution. A second equation joined to the first is still a system.
TEST(RearrangesTerms, BothRoadsJudgeTheRearrangementAsAStep) {
  testing::TestService test;
  const struct {
    const char* notation;
    std::vector<const char*> working;
    const char* verdict;  // of the second line, on both roads
  } cases[] = {
      {"en", {"5x + y = 9", "y = 9 + 5x"}, "wrong"},
      // Parallel to the first line: once a system without one solution.
      {"pt", {"5x + y = 9", "y = −9 − 5x"}, "wrong"},
      {"fr", {"2x − 3y = 6", "3y = 6 + 2x"}, "wrong"},
      {"en", {"5x + y = 9", "y = 9 − 5x"}, "ok"},
  };
  for (const auto& c : cases) {
    for (const bool joined : {false, true}) {
      SCOPED_TRACE(std::string(joined ? "joined: " : "apart: ") + testing::working_trace(c.working));
      const json marks = testing::mark_on_road(test, c.working, c.notation, joined);
      ASSERT_EQ(marks.size(), c.working.size());
      const json& second = marks[1];
      EXPECT_EQ(second["verdict"], c.verdict) << second.dump();
      EXPECT_EQ(second["against"], 0) << second.dump();
      EXPECT_TRUE(second["code"].is_null()) << second.dump();
      EXPECT_NE(second.value("system", false), true) << second.dump();
      EXPECT_EQ(second["witness"].is_object(), std::string(c.verdict) == "wrong") << second.dump();
    }
  }

  auto system = test.run("mark_lines", {{"lines", testing::working_lines({"2x + y = 8", "x − y = 1", "x = 3"}, true)},
                                        {"notation", "en"}});
  ASSERT_TRUE(system) << system.error().message;
  for (const json& mark : (*system)["lines"]) EXPECT_EQ(mark.value("system", false), true) << mark.dump();
  EXPECT_EQ((*system)["lines"][1]["verdict"], "given");
  EXPECT_EQ((*system)["lines"][2]["verdict"], "ok");
}

}  // namespace
}  // namespace kelvra::app::rearranged_lines_test

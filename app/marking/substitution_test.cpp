#include "app/marking/substitution_stage.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/testing/marked_texts.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::substitution_test {
namespace {

using nlohmann::json;

json mark(testing::TestService& test, const std::vector<const char*>& texts) {
  return testing::mark_texts(test, std::vector<std::string_view>(texts.begin(), texts.end()), "en");
}

json integer(const char* numerator) { return {{"denominator", "1"}, {"numerator", numerator}}; }


// A line giving values after a step the checker cannot weigh is checked by
// putting the values into the first line: a value that fails it is the
// witness of a wrong answer, values that satisfy it make the answer right.
TEST(Substitution, ChecksValuesAgainstTheFirstLineAcrossUnweighedSteps) {
  testing::TestService test;
  const struct {
    std::vector<const char*> lines;
    const char* verdict;
    const char* witness;  // the value that fails the first line, for a wrong answer
    const char* residual;
  } cases[] = {
      // A step the checker cannot weigh (a sum of powers made one power),
      // then the value that follows from it.
      {{"2^x + 2^x = 16", "2^(2x) = 16", "x = 2"}, "wrong", "2", "-8"},
      {{"2^x + 2^x = 16", "x = 5"}, "wrong", "5", "48"},
      // The step is wrong, the answer is not.
      {{"2^x + 2^x = 16", "2^(2x) = 16", "x = 3"}, "ok", nullptr, nullptr},
      {{"2^x + 2^x = 16", "x = 3"}, "ok", nullptr, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.back());
    const json marked = mark(test, c.lines);
    const json& last = marked["lines"].back();
    EXPECT_EQ(last["verdict"], c.verdict) << last.dump();
    EXPECT_EQ(last["against"], 0);
    EXPECT_TRUE(last.value("substituted", false)) << last.dump();
    EXPECT_TRUE(last["code"].is_null());
    if (c.witness == nullptr) {
      EXPECT_TRUE(last["witness"].is_null()) << last.dump();
      continue;
    }
    const json& witness = last["witness"];
    EXPECT_EQ(witness["symbol"], "x");
    EXPECT_EQ(witness["value"], integer(c.witness));
    EXPECT_EQ(witness["solves"], "here");
    EXPECT_EQ(witness["above"]["residual"], integer(c.residual)) << witness.dump();
  }
}

// Only a road the checker could not weigh is replaced: a working judged
// step by step, and an answer already held against the first line, keep
// their marks and say nothing of substitution.
TEST(Substitution, LeavesWeighedWorkingsAsTheyWere) {
  testing::TestService test;
  const json judged = mark(test, {"2x + 1 = 7", "2x = 6", "x = 3"});
  EXPECT_EQ(judged["lines"][2]["verdict"], "ok");
  EXPECT_EQ(judged["lines"][2]["against"], 1);
  EXPECT_FALSE(judged["lines"][2].contains("substituted"));

  const json slip = mark(test, {"2x + 1 = 7", "2x = 8", "x = 4"});
  EXPECT_EQ(slip["lines"][1]["verdict"], "wrong");
  EXPECT_EQ(slip["lines"][2]["carried"], true);
  EXPECT_FALSE(slip["lines"][2].contains("substituted"));

  const json squared = mark(test, {"√(x + 2) = x", "x + 2 = x²", "x² − x − 2 = 0", "(x − 2)(x + 1) = 0",
                                   "x = 2 or x = −1"});
  EXPECT_EQ(squared["lines"][4]["verdict"], "wrong");
  EXPECT_FALSE(squared["lines"][4].contains("substituted"));
}

// Values that satisfy the first line but leave out one of its solutions:
// the answer is right and the lost value is named, where the first line
// can be solved.
TEST(Substitution, NamesTheValueASubstitutedAnswerLost) {
  testing::TestService test;
  const json lost = mark(test, {"x² = 9", "√(x²) = 3", "x = 3"});
  EXPECT_EQ(lost["lines"][2]["verdict"], "ok");
  EXPECT_EQ(lost["lines"][2]["substituted"], true);
  ASSERT_TRUE(lost.contains("lost")) << lost.dump();
  EXPECT_EQ(lost["lost"]["kind"], "root-lost");
  EXPECT_EQ(lost["lost"]["line"], 0);
  EXPECT_EQ(lost["lost"]["values"]["kept"], "3");
  EXPECT_EQ(lost["lost"]["values"]["lost"], "-3");

  const json whole = mark(test, {"x² = 9", "√(x²) = 3", "x = 3 or x = −3"});
  EXPECT_EQ(whole["lines"][2]["verdict"], "ok");
  EXPECT_FALSE(whole.contains("lost")) << whole.dump();
}

// Cancelling the denominators may bring in the value they exclude; the
// step is wrong only when the working's answer keeps that value.
TEST(Substitution, AnExcludedValueIsASlipOnlyWhenTheAnswerKeepsIt) {
  testing::TestService test;
  const char* given = "x²/(x − 5) = 25/(x − 5)";
  const struct {
    std::vector<const char*> lines;
    bool slip;
  } cases[] = {
      {{given, "x² = 25", "x = −5"}, false},
      {{given, "x² = 25", "x = 5 or x = −5", "x = −5"}, false},
      {{given, "x² = 25", "x = 5 or x = −5"}, true},
      {{given, "x² = 25"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.back());
    const json marked = mark(test, c.lines);
    const json& step = marked["lines"][1];
    if (c.slip) {
      EXPECT_EQ(step["verdict"], "wrong") << step.dump();
      EXPECT_EQ(step["slip"]["kind"], "excluded-kept");
      continue;
    }
    EXPECT_EQ(step["verdict"], "ok") << step.dump();
    EXPECT_TRUE(step["slip"].is_null());
    EXPECT_TRUE(step["worth"].is_null());
    // The excluded value stays as the line's note.
    EXPECT_EQ(step["witness"]["value"], integer("5"));
    EXPECT_EQ(step["witness"]["above"]["undefined"], true);
    for (std::size_t k = 2; k < marked["lines"].size(); ++k) {
      const json& later = marked["lines"][k];
      EXPECT_EQ(later["verdict"], "ok") << later.dump();
      EXPECT_EQ(later["carried"], false);
      EXPECT_EQ(later["returns"], false);
    }
  }
}

TEST(Substitution, ReadsTheValuesOfOneLetter) {
  EXPECT_EQ(values_given_by("x = 2 ∨ x = -3/2")->values, (std::vector<std::string>{"2", "-3/2"}));
  EXPECT_EQ(values_given_by("4 = y")->symbol, "y");
  EXPECT_FALSE(values_given_by("x = 2 ∨ y = 3"));
  EXPECT_FALSE(values_given_by("x = 2 ∧ y = 3"));
  EXPECT_FALSE(values_given_by("x + 1 = 3"));
  EXPECT_FALSE(values_given_by("x < 3"));
}

}  // namespace
}  // namespace kelvra::app::substitution_test

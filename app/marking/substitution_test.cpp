#include "app/marking/substitution_stage.h"

#include <gtest/gtest.h>

#include <optional>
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

// The value a mark's witness names; null when the mark has no witness.
json witness_value(const json& mark) { return mark["witness"].is_object() ? mark["witness"]["value"] : json(); }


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
// step is wrong only when the working ends on it, and an answer that keeps
// the value is wrong in its place.
TEST(Substitution, AnExcludedValueIsASlipOnlyWhereItIsKept) {
  testing::TestService test;
  const char* given = "x²/(x − 5) = 25/(x − 5)";
  const struct {
    std::vector<const char*> lines;
    // The line named "excluded-kept", if any.
    std::optional<std::size_t> slipped;
  } cases[] = {
      {{given, "x² = 25", "x = −5"}, std::nullopt},
      {{given, "x² = 25", "x = 5 or x = −5", "x = −5"}, std::nullopt},
      {{given, "x² = 25", "x = 5 or x = −5"}, 2},
      {{given, "x² = 25"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.back());
    const json marked = mark(test, c.lines);
    const json& step = marked["lines"][1];
    if (c.slipped) {
      const json& kept = marked["lines"][*c.slipped];
      EXPECT_EQ(kept["verdict"], "wrong") << kept.dump();
      EXPECT_EQ(kept["slip"]["kind"], "excluded-kept");
      EXPECT_EQ(kept["slip"]["values"]["excluded"], "5");
      for (std::size_t k = 1; k < *c.slipped; ++k) {
        EXPECT_EQ(marked["lines"][k]["verdict"], "ok") << marked["lines"][k].dump();
        EXPECT_TRUE(marked["lines"][k]["slip"].is_null());
      }
      if (*c.slipped > 1) {
        EXPECT_EQ(kept["against"], 0);
        EXPECT_EQ(witness_value(kept), integer("5"));
        EXPECT_EQ(kept["carried"], false);
      }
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

// A value at which a side of the first line is undefined lies outside where
// the problem means anything: put in, it never makes an answer right, though
// it solves the line once the denominators are cancelled.
TEST(Substitution, AValueWhereTheFirstLineIsUndefinedIsNeverRight) {
  testing::TestService test;
  const struct {
    std::vector<const char*> lines;
    const char* verdict;
    const char* witness = "3";
  } cases[] = {
      {{"2^x + 2^x = 16·(x − 3)/(x − 3)", "x = 3"}, "wrong"},
      {{"2^x + 2^x = 16·(x − 3)/(x − 3)", "2^(2x) = 16", "x = 3"}, "wrong"},
      {{"(2^x + 2^x)/(x − 3) = 16/(x − 3)", "x = 3"}, "wrong"},
      // Below 5 the root has no real value, so 4 lies outside the line; at 5
      // it is weighed, and holds.
      {{"√(x − 5) + 2^x + 2^x = 2^(x + 1)", "x = 4"}, "wrong", "4"},
      {{"√(x − 5) + 2^x + 2^x = 2^(x + 1)", "x = 5"}, "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lines.front()) + " … " + c.lines.back());
    const json marked = mark(test, c.lines);
    const json& last = marked["lines"].back();
    EXPECT_EQ(last["verdict"], std::string(c.verdict)) << last.dump();
    if (std::string_view(c.verdict) != "wrong") continue;
    EXPECT_EQ(last["against"], 0);
    EXPECT_TRUE(last.value("substituted", false));
    EXPECT_EQ(witness_value(last), integer(c.witness)) << last.dump();
    EXPECT_TRUE(last["witness"]["above"].value("undefined", false)) << last.dump();
  }
}

// A relation of a joined first line undefined at the value puts the value
// outside the whole line, whichever relation it is and whatever the others
// say there.
TEST(Substitution, AValueWhereARelationOfAJoinedFirstLineIsUndefinedIsNeverRight) {
  testing::TestService test;
  const struct {
    std::vector<const char*> lines;
    const char* verdict;
    const char* witness = nullptr;
  } cases[] = {
      {{"√(x − 1) = 2 ∨ x = 0", "x = 0"}, "wrong", "0"},
      {{"x = 0 ∨ √(x − 1) = 2", "x = 0"}, "wrong", "0"},
      {{"ln(x) = 0 ∨ x + 1 = 0", "x = −1"}, "wrong", "-1"},
      {{"x + 1 = 0 ∨ ln(x) = 0", "x = −1"}, "wrong", "-1"},
      // Defined at the value, where one relation holds.
      {{"√(x − 1) = 2 ∨ x = 3", "x = 3"}, "ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lines.front()) + " … " + c.lines.back());
    const json last = mark(test, c.lines)["lines"].back();
    EXPECT_EQ(last["verdict"], c.verdict) << last.dump();
    if (c.witness == nullptr) continue;
    EXPECT_EQ(last["against"], 0);
    EXPECT_EQ(witness_value(last), integer(c.witness)) << last.dump();
    EXPECT_TRUE(last["witness"]["above"].value("undefined", false)) << last.dump();
  }
}

// Put into an inequality, a side worth a sum of a number and a square root
// of one is weighed by its sign: 2 + √2 − 3 is above zero, 2 − √5 below.
TEST(Substitution, AValuePutIntoAnInequalityWithASurdIsWeighedByItsSign) {
  testing::TestService test;
  const struct {
    std::vector<const char*> lines;
    const char* verdict;
  } cases[] = {
      {{"x + √2 > 3", "x = 2"}, "ok"},
      {{"x + √2 < 3", "x = 2"}, "wrong"},
      {{"x − √5 < 0", "x = 2"}, "ok"},
      {{"x − √5 ≥ 0", "x = 2"}, "wrong"},
      {{"√3·y ≤ 2", "y = 1"}, "ok"},
      {{"√3·y > 2", "y = 1"}, "wrong"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lines.front()) + " … " + c.lines.back());
    const json last = mark(test, c.lines)["lines"].back();
    EXPECT_EQ(last["verdict"], c.verdict) << last.dump();
    EXPECT_EQ(last["against"], 0) << last.dump();
  }
}

// A rounded answer takes on the mark of the value it rounds: after a wrong
// line it is carried on from that line, however well it rounds.
TEST(Substitution, ARoundedAnswerAfterAWrongLineIsCarriedOnFromIt) {
  testing::TestService test;
  const struct {
    std::vector<const char*> lines;
    const char* verdict;
    bool carried;
  } cases[] = {
      {{"2x = 3", "x = 2", "x ≈ 2.00"}, "ok", true},
      {{"2x = 3", "x = 3/2", "x ≈ 1.50"}, "ok", false},
      {{"5t = 2", "t = 2/3", "t ≈ 0.67"}, "ok", true},
      {{"2x = 3", "x = 2", "x ≈ 2.10"}, "wrong", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::working_trace(c.lines));
    const json marked = mark(test, c.lines);
    EXPECT_EQ(marked["lines"][1]["verdict"], c.carried ? "wrong" : marked["lines"][1]["verdict"]);
    const json& last = marked["lines"].back();
    EXPECT_EQ(last["verdict"], c.verdict) << last.dump();
    EXPECT_EQ(last["against"], 1) << last.dump();
    EXPECT_EQ(last["carried"], c.carried) << last.dump();
  }
}

// x = 5 ∧ x = 3 gives one letter two values at once: it is no assignment to
// put in (the later value does not win), and lists no values of the letter.
TEST(Substitution, ALetterGivenTwoValuesIsNoAssignment) {
  testing::TestService test;
  for (const char* both : {"x = 5 ∧ x = 3", "x = 3 ∧ x = 5"}) {
    SCOPED_TRACE(both);
    const json marked = mark(test, {"2^x + 2^x = 16", both});
    const json& last = marked["lines"][1];
    EXPECT_EQ(last["verdict"], "unjudged") << last.dump();
    EXPECT_FALSE(last.contains("substituted")) << last.dump();
    EXPECT_FALSE(values_given_by(both));
  }
}

// A case of a product keeps its own marking after an unweighed step: a value
// that satisfies the first line leaves it the case it is, held against the
// product; only a value that fails the problem overrules it.
TEST(Substitution, ACaseOfAProductKeepsItsMarkUnlessItFailsTheProblem) {
  testing::TestService test;
  const std::vector<const char*> squared = {"√(x + 2) = x", "x + 2 = x²", "x² − x − 2 = 0", "(x − 2)(x + 1) = 0"};
  std::vector<const char*> kept = squared;
  kept.push_back("x = 2");
  const json right = mark(test, kept)["lines"][4];
  EXPECT_EQ(right["verdict"], "ok") << right.dump();
  EXPECT_EQ(right["case"], 3) << right.dump();
  EXPECT_EQ(right["against"], 3);
  EXPECT_FALSE(right.contains("substituted")) << right.dump();

  std::vector<const char*> failed = squared;
  failed.push_back("x = −1");
  const json wrong = mark(test, failed)["lines"][4];
  EXPECT_EQ(wrong["verdict"], "wrong") << wrong.dump();
  EXPECT_TRUE(wrong["case"].is_null());
  EXPECT_EQ(wrong["against"], 0);
  EXPECT_TRUE(wrong.value("substituted", false)) << wrong.dump();
  EXPECT_EQ(witness_value(wrong), integer("-1"));
}

// An excluded value's slip cleared by the answer carries on only the lines
// of its own thread: a line of another equation on the page, carried on
// from that equation's own mistake, stays carried.
TEST(Substitution, AClearedExcludedValueLeavesOtherThreadsCarried) {
  testing::TestService test;
  const json marked = mark(test, {"2y + 1 = 7", "2y = 8", "x²/(x − 5) = 25/(x − 5)", "x²/(x − 5) − 25/(x − 5) = 0",
                                  "x² − 25 = 0", "y = 4", "x = −5"});
  const json& lines = marked["lines"];
  EXPECT_EQ(lines[1]["verdict"], "wrong");
  const json& step = lines[4];
  EXPECT_EQ(step["verdict"], "ok") << step.dump();
  EXPECT_TRUE(step["slip"].is_null());
  EXPECT_EQ(witness_value(step), integer("5"));
  const json& other = lines[5];
  EXPECT_EQ(other["verdict"], "ok");
  EXPECT_EQ(other["against"], 1);
  EXPECT_EQ(other["carried"], true) << other.dump();
  const json& answer = lines[6];
  EXPECT_EQ(answer["verdict"], "ok") << answer.dump();
  EXPECT_EQ(answer["carried"], false);
  EXPECT_EQ(answer["returns"], false);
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

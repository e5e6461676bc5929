#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/testing/marked_texts.h"
#include "app/testing/service_fixture.h"

// Workings of inequalities whose sides are one monotone function (a
// logarithm of a base on either side of 1, a power of a rational base, a
// square or a cube root, an inside of degree two): every step out of the
// first line is judged exactly, the step that drops its domain, keeps the
// sign where the base is below 1 or takes a wrong exponent is named, and the
// answer is held against the first line, so no wrong answer is ticked and a
// right answer that puts the domain back is right.

namespace kelvra::app::monotone_inequalities_test {
namespace {

using nlohmann::json;

struct Case {
  const char* notation;
  std::vector<const char*> working;
  // The marks of the lines after the first: the verdict, and after a colon
  // the slip that names the line ("wrong:excluded-kept"); no slip else.
  std::vector<std::string_view> marks;
};

// The marks of a working's lines held to the case's.
void expect_marks(const json& lines, const Case& c) {
  ASSERT_EQ(lines.size(), c.working.size());
  testing::expect_line_marks(lines, c.marks);
}

void expect_marked(testing::TestService& test, const Case& c) {
  SCOPED_TRACE(testing::working_trace(c.working));
  SCOPED_TRACE(c.notation);
  expect_marks(testing::mark_working(test, c.working, c.notation)["lines"], c);
}

// The working on both roads, its lines apart and joined, marked alike.
void expect_marked_both_roads(testing::TestService& test, const Case& c) {
  expect_marked(test, c);
  SCOPED_TRACE(testing::working_trace(c.working));
  SCOPED_TRACE(std::string(c.notation) + ", joined");
  expect_marks(testing::mark_on_road(test, c.working, c.notation, true), c);
}

// The domain kept is right; the step that drops it writes candidates, and
// the answer that keeps a value where the first line has none is wrong
// against the first line, with the value and why it has none there. A
// working that ends on the step keeps the slip on the step.
TEST(MonotoneInequalities, TheLineThatKeepsValuesOutsideTheDomainIsWrong) {
  testing::TestService test;
  const Case cases[] = {
      {"en", {"log_3(t − 4) ≤ 2", "0 < t − 4 ≤ 9", "4 < t ≤ 13"}, {"ok", "ok"}},
      {"en", {"log_3(t − 4) ≤ 2", "t − 4 ≤ 9", "t ≤ 13"}, {"ok", "wrong:excluded-kept"}},
      {"en", {"log_3(t − 4) ≤ 2", "t − 4 ≤ 9"}, {"wrong:excluded-kept"}},
      {"en", {"log_3(t − 4) ≤ 2", "t − 4 ≤ 6"}, {"wrong:exponent-taken-wrong"}},
      {"en", {"log_3(t − 4) ≤ 2", "t − 4 ≤ 6", "4 < t ≤ 10"}, {"wrong:exponent-taken-wrong", "ok"}},
      // No power of the base is 0 or below: such a number is no exponent taken wrong.
      {"en", {"log_3(t − 4) ≤ 2", "t − 4 ≤ 0"}, {"wrong"}},
      {"en", {"log_2(x − 1) < 3", "x − 1 < −8"}, {"wrong"}},
      {"en", {"√(2x − 4) < 4", "0 ≤ 2x − 4 < 16", "2 ≤ x < 10"}, {"ok", "ok"}},
      {"en", {"√(2x − 4) < 4", "2x − 4 < 16", "x < 10"}, {"ok", "wrong:excluded-kept"}},
      // An odd root has a value everywhere.
      {"en", {"√[3](x + 1) ≥ −2", "x + 1 ≥ −8", "x ≥ −9"}, {"ok", "ok"}},
      {"en", {"√[3](x + 1) ≥ −2", "x + 1 ≥ −6", "x ≥ −7"}, {"wrong", "ok"}},
      // Insides of degree two, charted by their signs.
      {"en",
       {"ln(x^2 − 4) < ln(3x)", "x^2 − 4 < 3x", "x^2 − 3x − 4 < 0", "−1 < x < 4"},
       {"ok", "ok", "wrong:excluded-kept"}},
      {"en", {"√(x^2 − 9) ≤ 4", "x^2 − 9 ≤ 16", "−5 ≤ x ≤ 5"}, {"ok", "wrong:excluded-kept"}},
      {"en", {"√(x^2 − 9) ≤ 4", "x^2 − 9 ≤ 16", "−5 ≤ x ≤ −2 or 3 ≤ x ≤ 5"}, {"ok", "wrong:excluded-kept"}},
      // The highest index of a root and the most times a logarithm may be
      // counted are still read.
      {"en", {"√[6](x) ≤ 2", "0 ≤ x ≤ 64"}, {"ok"}},
      {"en", {"√[6](x) ≤ 2", "x ≤ 64"}, {"wrong:excluded-kept"}},
      {"en", {"4ln(x) − 3ln(x) < ln(2)", "0 < x < 2"}, {"ok"}},
      {"en", {"4ln(x) − 3ln(x) < ln(2)", "x < 2"}, {"wrong:excluded-kept"}},
      {"en", {"ln(x) + 3ln(x) − 2ln(x) < ln(9)", "0 < x < 3"}, {"ok"}},
  };
  for (const Case& c : cases) expect_marked(test, c);

  // The answer is held against the first line, at a value it has none at.
  const json marked = testing::mark_working(test, {"log_3(t − 4) ≤ 2", "t − 4 ≤ 9", "t ≤ 13"}, "en");
  const json& answer = marked["lines"][2];
  EXPECT_EQ(answer["against"], 0) << answer.dump();
  EXPECT_EQ(answer["slip"]["values"]["why"], "logarithm") << answer.dump();
  EXPECT_TRUE(answer["witness"]["above"]["undefined"] == true) << answer.dump();
  const json rooted = testing::mark_working(test, {"√(2x − 4) < 4", "2x − 4 < 16", "x < 10"}, "en");
  EXPECT_EQ(rooted["lines"][2]["slip"]["values"]["why"], "radicand") << rooted["lines"][2].dump();
}

// A line may narrow to the first line's domain: a witness where the first
// line has no value never makes it wrong, and the answer that puts the
// domain back is right.
TEST(MonotoneInequalities, AnAnswerThatPutsTheDomainBackIsRight) {
  testing::TestService test;
  const Case cases[] = {
      {"en", {"log(y) + log(y − 3) ≤ log(4)", "y(y − 3) ≤ 4", "y^2 − 3y − 4 ≤ 0", "3 < y ≤ 4"}, {"ok", "ok", "ok"}},
      {"en",
       {"log(y) + log(y − 3) ≤ log(4)", "y(y − 3) ≤ 4", "y^2 − 3y − 4 ≤ 0", "0 < y ≤ 4"},
       {"ok", "ok", "wrong:excluded-kept"}},
      {"en", {"ln(4a − 8) < ln(a + 1)", "4a − 8 < a + 1", "2 < a < 3"}, {"ok", "ok"}},
      {"en", {"ln(x^2 − 4) < ln(3x)", "x^2 − 4 < 3x", "x^2 − 3x − 4 < 0", "2 < x < 4"}, {"ok", "ok", "ok"}},
      {"en", {"√(x^2 − 9) ≤ 4", "x^2 − 9 ≤ 16", "−5 ≤ x ≤ −3 or 3 ≤ x ≤ 5"}, {"ok", "ok"}},
      {"pt", {"ln(4a − 8) < ln(a + 1)", "4a − 8 < a + 1", "2 < a < 3"}, {"ok", "ok"}},
  };
  for (const Case& c : cases) expect_marked(test, c);
}

// Where the base is below 1 the function decreases: the sign turns, and the
// step that keeps it is wrong with the base named. A number taken as the
// wrong power of the base, and a logarithm's number worked out wrong as a
// power of its base, are named too.
TEST(MonotoneInequalities, TheSignKeptBelowOneAndAWrongExponentAreNamed) {
  testing::TestService test;
  const Case cases[] = {
      {"en", {"log_0.2(2x + 1) > −1", "0 < 2x + 1 < 5", "−1/2 < x < 2"}, {"ok", "ok"}},
      {"en", {"log_0.2(2x + 1) > −1", "2x + 1 > 5", "x > 2"}, {"wrong:sign-not-turned", "ok"}},
      {"pt", {"log_0,2(2x + 1) > −1", "2x + 1 > 5"}, {"wrong:sign-not-turned"}},
      {"fr", {"log_0,2(2x + 1) > −1", "0 < 2x + 1 < 5", "−0,5 < x < 2"}, {"ok", "ok"}},
      {"en", {"5^(x − 1) < 125", "x − 1 < 3", "x < 4"}, {"ok", "ok"}},
      {"en", {"5^(x − 1) < 125", "x − 1 < 2", "x < 3"}, {"wrong:exponent-taken-wrong", "ok"}},
      {"en", {"(1/2)^(y + 1) ≥ 1/16", "y + 1 ≤ 4", "y ≤ 3"}, {"ok", "ok"}},
      {"en", {"(1/2)^(y + 1) ≥ 1/16", "y + 1 ≥ 4"}, {"wrong:sign-not-turned"}},
      {"en", {"(1/2)^(y + 1) ≥ 1/16", "y + 1 ≤ 3"}, {"wrong:exponent-taken-wrong"}},
      {"fr", {"0,5^(y + 1) ≥ 0,0625", "y + 1 ≥ 4"}, {"wrong:sign-not-turned"}},
  };
  for (const Case& c : cases) expect_marked(test, c);

  const json turned = testing::mark_working(test, {"log_0.2(2x + 1) > −1", "2x + 1 > 5"}, "en");
  const json& kept = turned["lines"][1]["slip"];
  EXPECT_EQ(kept["values"]["why"], "base") << kept.dump();
  EXPECT_EQ(kept["values"]["base"], "1/5") << kept.dump();
  EXPECT_TRUE(kept["right"].is_string()) << kept.dump();
  const json exponent = testing::mark_working(test, {"5^(x − 1) < 125", "x − 1 < 2"}, "en");
  const json& taken = exponent["lines"][1]["slip"];
  EXPECT_EQ(taken["values"], (json{{"number", "125"}, {"base", "5"}, {"exponent", "3"}, {"written", "2"}}))
      << taken.dump();
  const json logarithm = testing::mark_working(test, {"log_3(t − 4) ≤ 2", "t − 4 ≤ 6"}, "en");
  const json& power = logarithm["lines"][1]["slip"];
  EXPECT_EQ(power["values"],
            (json{{"number", "9"}, {"base", "3"}, {"exponent", "2"}, {"written", "6"}, {"why", "logarithm"}}))
      << power.dump();
}

// Even roots on both sides: the line holds where the insides keep the
// relation and neither inside is negative, an inside of 0 included, so the
// answer is held to both roots' domains with their ends; odd roots have a
// value everywhere.
TEST(MonotoneInequalities, ARootAgainstARootIsHeldToBothDomainsWithTheirEnds) {
  testing::TestService test;
  const Case cases[] = {
      {"en", {"√y < √(6 − y)", "0 ≤ y < 3"}, {"ok"}},
      {"en", {"√y < √(6 − y)", "y < 6 − y", "2y < 6", "0 ≤ y < 3"}, {"ok", "ok", "ok"}},
      {"en", {"√y < √(6 − y)", "y < 3"}, {"wrong:excluded-kept"}},
      {"en", {"√y < √(6 − y)", "0 < y < 3"}, {"wrong"}},
      {"en", {"√(x − 2) ≤ √(8 − x)", "2 ≤ x ≤ 5"}, {"ok"}},
      {"en", {"√(x − 2) ≤ √(8 − x)", "2 < x ≤ 5"}, {"wrong"}},
      {"en", {"√(x − 2) ≤ √(8 − x)", "x ≤ 5"}, {"wrong:excluded-kept"}},
      {"en", {"√(2t + 1) > √(5 − t)", "4/3 < t ≤ 5"}, {"ok"}},
      {"en", {"√(2t + 1) > √(5 − t)", "4/3 < t < 5"}, {"wrong"}},
      {"en", {"√(2t + 1) > √(5 − t)", "t > 4/3"}, {"wrong:excluded-kept"}},
      {"en", {"√(3 − a) ≥ √(a + 1)", "−1 ≤ a ≤ 1"}, {"ok"}},
      {"en", {"√(3 − a) ≥ √(a + 1)", "−1 < a ≤ 1"}, {"wrong"}},
      {"en", {"√(3 − a) ≥ √(a + 1)", "a ≤ 1"}, {"wrong:excluded-kept"}},
      {"en", {"√[4](x) ≤ √[4](2 − x)", "0 ≤ x ≤ 1"}, {"ok"}},
      {"en", {"√[4](x) ≤ √[4](2 − x)", "x ≤ 1"}, {"wrong:excluded-kept"}},
      {"pt", {"√(x − 1,5) ≤ √(4,5 − x)", "1,5 ≤ x ≤ 3"}, {"ok"}},
      {"pt", {"√(x − 1,5) ≤ √(4,5 − x)", "x ≤ 3"}, {"wrong:excluded-kept"}},
      {"en", {"√[3](2x) ≤ √[3](x + 5)", "x ≤ 5"}, {"ok"}},
      {"en", {"√[3](2x) ≤ √[3](x + 5)", "0 ≤ x ≤ 5"}, {"wrong"}},
  };
  for (const Case& c : cases) expect_marked_both_roads(test, c);

  // The answer that drops an end is shown that end.
  for (const auto& [working, end] : {std::pair{std::vector<const char*>{"√(x − 2) ≤ √(8 − x)", "2 < x ≤ 5"}, "2"},
                                     std::pair{std::vector<const char*>{"√(2t + 1) > √(5 − t)", "4/3 < t < 5"}, "5"}}) {
    const json marked = testing::mark_working(test, working, "en");
    const json& answer = marked["lines"][1];
    EXPECT_EQ(answer["against"], 0) << answer.dump();
    EXPECT_EQ(answer["witness"]["value"], (json{{"denominator", "1"}, {"numerator", end}})) << answer.dump();
  }
}

// An even root is never below a negative number and is above one wherever
// it has a value: the answer to √u > c is the root's domain, its end
// included, and no answer that keeps values is right for √u < c, nor is
// "no solution" wrong there, whatever the checker can say of such a line.
TEST(MonotoneInequalities, AnEvenRootIsNeverBelowANegativeNumberAndAlwaysAboveIt) {
  testing::TestService test;
  const Case above[] = {
      {"en", {"√(2 − x) > −5", "x ≤ 2"}, {"ok"}},
      {"en", {"√(2 − x) ≥ −5", "x ≤ 2"}, {"ok"}},
      {"en", {"−5 < √(2 − x)", "x ≤ 2"}, {"ok"}},
      {"en", {"√(2 − x) > −5", "x < 2"}, {"wrong"}},
      {"en", {"√(2 − x) > −5", "2 − x > 25", "x < −23"}, {"wrong", "ok"}},
  };
  for (const Case& c : above) expect_marked_both_roads(test, c);

  const struct {
    std::vector<const char*> working;
    const char* never;
  } below[] = {
      {{"√(x + 3) < −1", "x ≥ −3"}, "ok"},
      {{"√(x + 3) ≤ −1", "x ≥ −3"}, "ok"},
      {{"−1 > √(x + 3)", "x ≥ −3"}, "ok"},
      {{"√(x + 3) < −1", "no solution"}, "wrong"},
  };
  for (const auto& c : below) {
    for (const bool joined : {false, true}) {
      SCOPED_TRACE(std::string(joined ? "joined: " : "") + testing::working_trace(c.working));
      const json lines = testing::mark_on_road(test, c.working, "en", joined);
      ASSERT_EQ(lines.size(), c.working.size());
      EXPECT_NE(lines[1]["verdict"], c.never) << lines[1].dump();
    }
  }
}

}  // namespace
}  // namespace kelvra::app::monotone_inequalities_test

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/testing/marked_texts.h"
#include "app/testing/service_fixture.h"

// Workings whose first line writes conditions on its letter after its
// relation: after an inequality as after an equation, several of them, a
// rounded answer under them, degrees after a word, and a right answer whose
// line's solutions are known exactly. Each is marked with its lines apart
// and joined into one statement, as the lesson checker sends them.

namespace kelvra::app::condition_answers_test {
namespace {

using nlohmann::json;

struct Case {
  const char* notation;
  std::vector<const char*> working;
  // The marks of the lines after the first (testing::expect_line_marks).
  std::vector<std::string_view> marks;
};

// Both roads give every line its mark; no right line says no other
// solution was looked for.
void expect_marked(testing::TestService& test, const Case& c) {
  for (const bool joined : {false, true}) {
    SCOPED_TRACE(std::string(c.notation) + (joined ? " joined: " : " apart: ") + testing::working_trace(c.working));
    auto marked = test.run("mark_lines", {{"lines", testing::working_lines(c.working, joined)}, {"notation", c.notation}});
    ASSERT_TRUE(marked) << marked.error().message;
    const json& lines = (*marked)["lines"];
    ASSERT_EQ(lines.size(), c.working.size());
    EXPECT_EQ(lines[0]["verdict"], "given") << lines[0].dump();
    testing::expect_line_marks(lines, c.marks);
    for (std::size_t k = 1; k < lines.size(); ++k) {
      EXPECT_FALSE(lines[k].value("unsought", false)) << "line " << k << ": " << lines[k].dump();
    }
  }
}

// A condition after an inequality bounds its letter as after an equation:
// the answer is judged within it and held to it, so an answer that keeps a
// value it leaves out is wrong with that value, and one that reads the
// comma as "or" is wrong too.
TEST(ConditionAnswers, AConditionAfterAnInequalityBoundsIt) {
  testing::TestService test;
  const std::vector<const char*> square{"t^2 > 36, t > 0"};
  const std::vector<const char*> rational{"(t − 2)/(t + 3) > 0, t < 0"};
  const std::vector<const char*> product{"t² − 4t > 0 com t > −2"};
  const Case cases[] = {
      {"en", {square[0], "t > 6"}, {"ok"}},
      {"en", {square[0], "t < −6 or t > 0"}, {"wrong:excluded-kept"}},
      {"en", {square[0], "t < −6 or t > 6"}, {"wrong:excluded-kept"}},
      {"en", {"t^2 − 36 > 0, t < 0", "t < −6"}, {"ok"}},
      {"en", {"t^2 ≥ 25 with t > 0", "t ≥ 5"}, {"ok"}},
      {"en", {"t^2 > 36, t ∈ (0, ∞)", "t > 6"}, {"ok"}},
      {"en", {rational[0], "t < −3"}, {"ok"}},
      {"en", {rational[0], "t < −3 or t > 2"}, {"wrong:excluded-kept"}},
      {"pt", {"t² ≤ 16, t > 0", "0 < t ≤ 4"}, {"ok"}},
      {"pt", {"t² ≤ 16, t > 0", "−4 ≤ t ≤ 4"}, {"wrong:excluded-kept"}},
      {"pt", {product[0], "−2 < t < 0 ou t > 4"}, {"ok"}},
      {"pt", {product[0], "t < 0 ou t > 4"}, {"wrong:excluded-kept"}},
      {"fr", {"t² < 9 et t ∈ ]0; +∞[", "0 < t < 3"}, {"ok"}},
      {"fr", {"t² < 9 et t ∈ ]0; +∞[", "−3 < t < 3"}, {"wrong:excluded-kept"}},
      // A line between may keep what the condition leaves out: the answer
      // narrows it.
      {"en", {"t^2 − 16 < 0, t > 0", "t^2 < 16", "−4 < t < 4", "0 < t < 4"}, {"ok", "ok", "ok"}},
  };
  for (const Case& c : cases) expect_marked(test, c);
}

// Every condition after the first relation bounds the letter, whichever
// separator or word parts it from the one before.
TEST(ConditionAnswers, EveryConditionAfterTheRelationBoundsTheLetter) {
  testing::TestService test;
  const Case cases[] = {
      {"en", {"w^2 = 64, w > 0, w < 6", "no solution"}, {"ok"}},
      {"en", {"w^2 = 64, w > 0, w < 6", "w = 8"}, {"wrong:excluded-kept"}},
      {"en", {"w^2 = 64; w > 0; w < 10", "w = 8"}, {"ok"}},
      {"en", {"w^2 = 64; w > 0; w < 10", "w = −8"}, {"wrong:excluded-kept"}},
      {"en", {"w^2 = 64, w ≠ 8 and w > −10", "w = −8"}, {"ok"}},
      {"pt", {"w² = 64, w > 0 e w < 6", "sem solução"}, {"ok"}},
      {"pt", {"w² = 64, w > 0 e w < 6", "w = 8"}, {"wrong:excluded-kept"}},
      {"fr", {"w² = 64, w > 0 et w < 6", "pas de solution"}, {"ok"}},
      {"fr", {"w² = 64 avec w > 0, avec w < 10", "w = 8"}, {"ok"}},
      // Inequalities take several as well.
      {"en", {"w^2 > 4, w > 0, w < 5", "2 < w < 5"}, {"ok"}},
      {"en", {"w^2 > 4, w > 0, w < 5", "w > 2"}, {"wrong:excluded-kept"}},
  };
  for (const Case& c : cases) expect_marked(test, c);
}

// Under a condition the answer that keeps a value it leaves out is the
// wrong line, rounded or not; a line of candidates that a later line
// narrows to the condition is a step, with or without a rounded tail; a
// single value the condition leaves out is wrong wherever it stands.
TEST(ConditionAnswers, TheLineThatKeepsAnExcludedValueIsWrong) {
  testing::TestService test;
  const char* first = "a^2 = 10, a > 0";
  const char* candidates = "a = √10 or a = −√10";
  const Case cases[] = {
      {"en", {first, candidates, "a ≈ 3.16 or a ≈ −3.16"}, {"ok", "wrong:excluded-kept"}},
      {"en", {first, candidates, "a ≈ 3.16"}, {"ok", "ok"}},
      {"en", {first, candidates, "a = √10", "a ≈ 3.16"}, {"ok", "ok", "ok"}},
      {"en", {first, "a = √10", "a ≈ 3.16"}, {"ok", "ok"}},
      {"en", {first, candidates}, {"wrong:excluded-kept"}},
      {"pt", {"a² = 10, a > 0", "a = √10 ou a = −√10", "a ≈ 3,16 ou a ≈ −3,16"}, {"ok", "wrong:excluded-kept"}},
      {"fr", {"a² = 10 et a > 0", "a = √10 ou a = −√10", "a ≈ 3,16"}, {"ok", "ok"}},
      {"en", {"a^2 = 25, a < 0", "a = 5", "a = −5"}, {"wrong:excluded-kept", "ok"}},
      {"en", {"a^2 = 25, a < 0", "a = −5 or a = 5", "a = −5"}, {"ok", "ok"}},
  };
  for (const Case& c : cases) expect_marked(test, c);
}

// Degrees after "for", "pour" or "para" bound the angle as after a comma.
TEST(ConditionAnswers, DegreesAfterAWordBoundTheAngle) {
  testing::TestService test;
  const Case cases[] = {
      {"en", {"2sin(x) = 1 for 0° ≤ x < 360°", "x = 30° or x = 150°"}, {"ok"}},
      {"en", {"2sin(x) = 1 for 0° ≤ x < 360°", "x = 30°"}, {"wrong:solution-lost"}},
      {"fr", {"cos(x) = 0 pour 0° ≤ x < 360°", "x = 90° ou x = 270°"}, {"ok"}},
      {"pt", {"sen(x) = 1/2 para 0° ≤ x < 360°", "x = 30° ou x = 150°"}, {"ok"}},
      {"pt", {"sen(x) = 1/2 para 0° ≤ x < 360°", "x = 30° ou x = 390°"}, {"wrong:solution-lost"}},
  };
  for (const Case& c : cases) expect_marked(test, c);
}

// Where the solutions of the first line under its condition are known
// exactly, a right answer is right and an answer that lacks one lost it:
// neither says no other solution was looked for.
TEST(ConditionAnswers, AnAnswerKnownExactlyIsJudgedByTheSolutions) {
  testing::TestService test;
  const Case cases[] = {
      {"en", {"b^2 = 7, b > 0", "b = √7"}, {"ok"}},
      {"en", {"b^2 = 7, b > 0", "b = −√7"}, {"wrong:excluded-kept"}},
      {"en", {"b^3 − 4b = 0, b > 0", "b = 2"}, {"ok"}},
      {"en", {"b^3 − 4b = 0, b ≥ 0", "b = 2"}, {"wrong:root-lost"}},
      {"en", {"(b + 1)(b − 3)(b − 5) = 0, b > 0", "b = 3 or b = 5"}, {"ok"}},
      {"pt", {"b³ = 9b, b < 0", "b = −3"}, {"ok"}},
      {"en", {"√[3](b − 1) = 2", "b = 9"}, {"ok"}},
      {"en", {"2cos(x) = 1 for 0 ≤ x < 2π", "x = π/3 or x = 5π/3"}, {"ok"}},
      {"en", {"2cos(x) = 1, 0 ≤ x < 2π", "x = π/3 or x = 5π/3"}, {"ok"}},
  };
  for (const Case& c : cases) expect_marked(test, c);

  // One case of a product is right, and the root lost is the one the
  // condition keeps.
  const json product = testing::mark_working(test, {"(b + 1)(b − 3)(b − 5) = 0, b > 0", "b = 3"}, "en");
  EXPECT_EQ(product["lines"][1]["verdict"], "ok") << product.dump();
  EXPECT_EQ(product["lost"]["values"]["lost"], "5") << product.dump();
  EXPECT_EQ(product["lost"]["right"], "b=3 ∨ b=5") << product.dump();
}

// The square of a sine or a cosine takes two values of the call, each with
// its solutions: every angle of both is right, under an interval as in
// general, however the square is written; an answer that lacks one, or adds
// one, is wrong with that angle, on both roads.
TEST(ConditionAnswers, ASquaredSineOrCosineHasTheSolutionsOfBothValues) {
  testing::TestService test;
  const struct {
    std::vector<const char*> working;
    std::string_view mark;
    // The angle the witness names and the line it solves; none for a right line.
    const char* angle;
    const char* solves;
  } cases[] = {
      {{"sin(x)^2 = 1/4, 0 ≤ x < 2π", "x = π/6 or x = 5π/6 or x = 7π/6 or x = 11π/6"}, "ok", nullptr, nullptr},
      {{"cos(x)^2 = 1/4, 0 ≤ x < 2π", "x = π/3 or x = 2π/3 or x = 4π/3 or x = 5π/3"}, "ok", nullptr, nullptr},
      {{"(sin(x))^2 = 1/4, 0 ≤ x < 2π", "x = π/6 or x = 5π/6 or x = 7π/6 or x = 11π/6"}, "ok", nullptr, nullptr},
      {{"sin^2(x) = 1/4, 0 ≤ x < 2π", "x = π/6 or x = 5π/6 or x = 7π/6 or x = 11π/6"}, "ok", nullptr, nullptr},
      {{"sin(x)^2 = 1/4", "x = π/6 + kπ or x = 5π/6 + kπ"}, "ok", nullptr, nullptr},
      {{"sin(x)^2 = 1/4, 0 ≤ x < 2π", "x = π/6 or x = 5π/6 or x = 7π/6"},
       "wrong:solution-lost",
       "\\frac{11\\pi}{6}",
       "above"},
      {{"sin(x)^2 = 1/4, 0 ≤ x < 2π", "x = π/6 or x = 5π/6 or x = 7π/6 or x = 11π/6 or x = π/2"},
       "wrong",
       "\\frac{\\pi}{2}",
       "here"},
      {{"cos(x)^2 = 1/4, 0 ≤ x < 2π", "x = π/3 or x = 2π/3"}, "wrong:solution-lost", "\\frac{4\\pi}{3}", "above"},
      {{"sin(x)^2 = 1/4", "x = π/6 + 2kπ or x = 5π/6 + 2kπ"}, "wrong:solution-lost", "\\frac{11\\pi}{6}", "above"},
  };
  for (const auto& c : cases) {
    for (const bool joined : {false, true}) {
      SCOPED_TRACE(std::string(joined ? "joined: " : "apart: ") + testing::working_trace(c.working));
      const json lines = testing::mark_on_road(test, c.working, "en", joined);
      ASSERT_EQ(lines.size(), 2u);
      testing::expect_line_marks(lines, {c.mark});
      const json& witness = lines[1]["witness"];
      if (c.angle == nullptr) {
        EXPECT_TRUE(witness.is_null()) << witness.dump();
        continue;
      }
      ASSERT_TRUE(witness.is_object()) << lines[1].dump();
      EXPECT_EQ(witness.value("notation", ""), c.angle) << witness.dump();
      EXPECT_EQ(witness.value("solves", ""), c.solves) << witness.dump();
    }
  }
}

}  // namespace
}  // namespace kelvra::app::condition_answers_test

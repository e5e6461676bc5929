#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/testing/marked_texts.h"
#include "app/testing/service_fixture.h"

// Answers checked against the line above them, on the forms where a wrong
// answer is easiest to pass as right: a root dropped once every case is
// written, one root of a radicand, a value a cancelled or cleared
// denominator excludes, a line that goes back past a wrong one.

namespace kelvra::app::answer_verdicts_test {
namespace {

using nlohmann::json;

struct LostRootCase {
  const char* notation;
  std::vector<const char*> working;
  // The values the last line keeps and the one it lost, as the slip says.
  const char* kept;
  const char* lost;
};

// Once the working holds every case, an answer that keeps some of them is
// wrong: the witness is the root it dropped, which the slip names, and the
// exercise says nothing more of it.
TEST(AnswerVerdicts, AnAnswerThatDropsACaseWrittenOutIsWrong) {
  testing::TestService test;
  const LostRootCase cases[] = {
      {"en", {"(y + 2)(3y − 1) = 0", "y + 2 = 0 or 3y − 1 = 0", "y = −2"}, "-2", "1/3"},
      {"pt", {"t(t − 5) = 0", "t = 0 ∨ t − 5 = 0", "t = 5"}, "5", "0"},
      {"pt", {"(2x − 1)(x + 3) = 0", "2x − 1 = 0 ou x + 3 = 0", "x = 1/2 ou x = −3", "S = {−3}"}, "-3", "1/2"},
      // Expanded first: the same rule.
      {"en", {"x² − 7x + 12 = 0", "x − 3 = 0 or x − 4 = 0", "x = 3"}, "3", "4"},
      // One root of a radicand is the same lost root.
      {"en", {"x² = 13", "x = √13"}, "√13", "-√13"},
      {"en", {"x² = 13", "x = −√13"}, "-√13", "√13"},
      {"en", {"x² = 45", "x = 3√5"}, "3√5", "-3√5"},
      {"en", {"x² − 4x − 1 = 0", "x = 2 + √5"}, "2 + √5", "2 - √5"},
      {"en", {"(x + 1)² = 7", "x + 1 = √7"}, "-1 + √7", "-1 - √7"},
      {"pt", {"x = ±√18", "x = 3√2"}, "3√2", "-3√2"},
  };
  for (const LostRootCase& c : cases) {
    SCOPED_TRACE(testing::working_trace(c.working));
    const json marked = testing::mark_working(test, c.working, c.notation);
    const json& last = marked["lines"].back();
    EXPECT_EQ(last["verdict"], "wrong") << last.dump();
    EXPECT_EQ(last["against"], c.working.size() - 2);
    EXPECT_TRUE(last["witness"].is_object());
    EXPECT_EQ(last["slip"]["kind"], "root-lost") << last.dump();
    EXPECT_EQ(last["slip"]["values"]["kept"], c.kept);
    EXPECT_EQ(last["slip"]["values"]["lost"], c.lost);
    EXPECT_TRUE(last["slip"]["right"].is_string()) << last.dump();
    for (std::size_t k = 1; k + 1 < c.working.size(); ++k) EXPECT_EQ(marked["lines"][k]["verdict"], "ok") << k;
    EXPECT_FALSE(marked.contains("lost") && !marked["lost"].is_null()) << marked.dump();
  }
}

// What stays as it was: every root kept, a wrong root (no lost-root slip),
// and a working that takes one case and stops, whose lines stay right while
// the exercise says which root was lost.
TEST(AnswerVerdicts, AnswersThatKeepEveryRootOrAWrongOneAreJudgedAsBefore) {
  testing::TestService test;
  {
    const json marked =
        testing::mark_working(test, {"(y + 2)(3y − 1) = 0", "y + 2 = 0 or 3y − 1 = 0", "y = −2 or y = 1/3"}, "en");
    EXPECT_EQ(marked["lines"][2]["verdict"], "ok");
  }
  {
    const json marked = testing::mark_working(test, {"x² = 13", "x = ±√13"}, "en");
    EXPECT_EQ(marked["lines"][1]["verdict"], "ok");
  }
  for (const std::vector<const char*>& working : {std::vector<const char*>{"x² = 13", "x = √7"},
                                                  std::vector<const char*>{"x − 2 = √3", "x = 2 − √3"}}) {
    SCOPED_TRACE(testing::working_trace(working));
    const json marked = testing::mark_working(test, working, "en");
    EXPECT_EQ(marked["lines"][1]["verdict"], "wrong");
    EXPECT_TRUE(marked["lines"][1]["witness"].is_object());
    EXPECT_TRUE(marked["lines"][1]["slip"].is_null()) << marked["lines"][1].dump();
    EXPECT_TRUE(marked["lines"][1]["code"].is_null());
  }
  {
    const json marked = testing::mark_working(test, {"(a − 2)(a + 6) = 0", "a − 2 = 0", "a = 2"}, "en");
    EXPECT_EQ(marked["lines"][1]["verdict"], "ok");
    EXPECT_EQ(marked["lines"][1]["case"], 0);
    EXPECT_EQ(marked["lines"][2]["verdict"], "ok");
    EXPECT_EQ(marked["lost"]["values"]["lost"], "-6") << marked.dump();
  }
}

struct ExcludedCase {
  std::vector<const char*> working;
  std::vector<const char*> verdicts;  // of the lines after the first
  // The line named "excluded-kept", if any.
  std::optional<std::size_t> slipped;
};

// Cancelling a common factor and clearing a denominator may both bring in a
// value the first line excludes: the step is right, its candidates are what
// the next line lists, and the line that keeps the value as a solution is
// the answer, which is wrong. A working that ends on the step keeps the
// value there; a later line that leaves it out keeps every line right.
TEST(AnswerVerdicts, AValueACancelledOrClearedDenominatorExcludesIsOneRule) {
  testing::TestService test;
  const ExcludedCase cases[] = {
      {{"(x² − 9)/(x − 3) = 6", "x + 3 = 6", "no solution"}, {"ok", "ok"}, std::nullopt},
      {{"(x² − 9)/(x − 3) = 6", "x + 3 = 6", "x = 3"}, {"ok", "wrong"}, 2},
      {{"(x² − 9)/(x − 3) = 6", "x + 3 = 6"}, {"wrong"}, 1},
      {{"(a² − 4)/(a − 2) = 4", "a + 2 = 4", "a = 2"}, {"ok", "wrong"}, 2},
      {{"x²/(x − 5) = 25/(x − 5)", "x² = 25", "x = −5"}, {"ok", "ok"}, std::nullopt},
      {{"x²/(x − 5) = 25/(x − 5)", "x² = 25", "x = 5 or x = −5"}, {"ok", "wrong"}, 2},
      {{"x²/(x − 7) = 49/(x − 7)", "x² = 49", "x = 7 or x = −7"}, {"ok", "wrong"}, 2},
      {{"x²/(x − 7) = 49/(x − 7)", "x² = 49", "x = 7 or x = −7", "x = −7"}, {"ok", "ok", "ok"}, std::nullopt},
      {{"y²/(y + 4) = 16/(y + 4)", "y² − 16 = 0", "(y − 4)(y + 4) = 0", "y = 4 or y = −4"},
       {"ok", "ok", "wrong"},
       3},
      {{"y²/(y + 4) = 16/(y + 4)", "y² − 16 = 0", "(y − 4)(y + 4) = 0", "y = 4 or y = −4", "y = 4"},
       {"ok", "ok", "ok", "ok"},
       std::nullopt},
      // Another difference than the excluded value is no excluded value.
      {{"(x² − 9)/(x − 3) = 6", "(x − 3)(x + 5) = 0"}, {"wrong"}, std::nullopt},
  };
  for (const ExcludedCase& c : cases) {
    SCOPED_TRACE(testing::working_trace(c.working));
    const json marked = testing::mark_working(test, c.working, "en");
    for (std::size_t k = 0; k < c.verdicts.size(); ++k) {
      const json& line = marked["lines"][k + 1];
      EXPECT_EQ(line["verdict"], c.verdicts[k]) << "line " << k + 1 << ": " << line.dump();
      const bool named = line["slip"].is_object() && line["slip"]["kind"] == "excluded-kept";
      EXPECT_EQ(named, c.slipped == k + 1) << "line " << k + 1 << ": " << line.dump();
      // No right line is carried on from a mistake.
      if (c.verdicts[k] == std::string_view("ok")) {
        EXPECT_EQ(line["carried"], false) << "line " << k + 1;
      }
    }
    // A right line that leaves the value behind says where it is excluded.
    if (!c.slipped && c.verdicts.front() == std::string_view("ok")) {
      EXPECT_TRUE(marked["lines"][1]["witness"]["above"]["undefined"] == true) << marked["lines"][1].dump();
    }
    // An answer that keeps it is held against the first line, undefined
    // there, and the step says nothing of a value the answer left out.
    if (c.slipped && *c.slipped > 1) {
      const json& answer = marked["lines"][*c.slipped];
      EXPECT_EQ(answer["against"], 0) << answer.dump();
      EXPECT_TRUE(answer["witness"]["above"]["undefined"] == true) << answer.dump();
      EXPECT_EQ(answer["slip"]["values"]["why"], "denominator") << answer.dump();
      EXPECT_TRUE(marked["lines"][1]["witness"].is_null()) << marked["lines"][1].dump();
    }
  }
}

// The same in the families whose first line is undefined past a logarithm
// or under an even root: candidates that a later line checks are right, and
// the answer that keeps the value is the wrong line, whatever it follows.
TEST(AnswerVerdicts, AValueALogarithmOrAnEvenRootExcludesIsWrongOnlyInTheAnswer) {
  testing::TestService test;
  const ExcludedCase cases[] = {
      {{"ln(x) + ln(x + 3) = ln(10)", "x(x + 3) = 10", "(x − 2)(x + 5) = 0", "x = 2 or x = −5"},
       {"ok", "ok", "wrong"},
       3},
      {{"ln(x) + ln(x + 3) = ln(10)", "x(x + 3) = 10", "(x − 2)(x + 5) = 0", "x = 2 or x = −5", "x = 2"},
       {"ok", "ok", "ok", "ok"},
       std::nullopt},
      {{"ln(x) + ln(x + 3) = ln(10)", "x(x + 3) = 10", "(x − 2)(x + 5) = 0", "x = 2 or x = −5", "x = −5 or x = 2"},
       {"ok", "ok", "ok", "wrong"},
       4},
      {{"√(1 − y) = √(y − 5)", "1 − y = y − 5", "y = 3"}, {"ok", "wrong"}, 2},
  };
  for (const ExcludedCase& c : cases) {
    SCOPED_TRACE(testing::working_trace(c.working));
    const json marked = testing::mark_working(test, c.working, "en");
    for (std::size_t k = 0; k < c.verdicts.size(); ++k) {
      const json& line = marked["lines"][k + 1];
      // A step no check weighs may stay unjudged; it is never wrong.
      if (c.verdicts[k] == std::string_view("ok")) {
        EXPECT_NE(line["verdict"], "wrong") << "line " << k + 1 << ": " << line.dump();
        EXPECT_EQ(line["carried"], false) << "line " << k + 1;
      } else {
        EXPECT_EQ(line["verdict"], c.verdicts[k]) << "line " << k + 1 << ": " << line.dump();
      }
      const bool named = line["slip"].is_object() && line["slip"]["kind"] == "excluded-kept";
      EXPECT_EQ(named, c.slipped == k + 1) << "line " << k + 1 << ": " << line.dump();
    }
  }
}

// After a wrong line, a line that goes back to the line the wrong one was
// written after is judged against that line and says so; it stays carried
// on from the mistake before it.
TEST(AnswerVerdicts, ALineThatGoesBackPastAWrongLineIsJudgedAgainstTheLineItFollows) {
  testing::TestService test;
  const json marked =
      testing::mark_working(test, {"3(x − 2) = 9", "3x − 2 = 9", "3x = 11", "x = 33", "x = 11/3"}, "en");
  const json& lines = marked["lines"];
  EXPECT_EQ(lines[1]["verdict"], "wrong");
  EXPECT_EQ(lines[2]["verdict"], "ok");
  EXPECT_EQ(lines[3]["verdict"], "wrong");
  EXPECT_EQ(lines[4]["verdict"], "ok") << lines[4].dump();
  EXPECT_EQ(lines[4]["against"], 2);
  EXPECT_EQ(lines[4]["returns"], true);
  EXPECT_EQ(lines[4]["carried"], true);

  // Back to the line before the first mistake, as before: right, not carried.
  const json back = testing::mark_working(test, {"5(x + 1) = 20", "5x + 1 = 20", "x + 1 = 4"}, "en");
  EXPECT_EQ(back["lines"][2]["verdict"], "ok");
  EXPECT_EQ(back["lines"][2]["against"], 0);
  EXPECT_EQ(back["lines"][2]["carried"], false);
}

// A slip in one equation of a given system is named, whether the line
// writes the system again or only the equation it changed.
TEST(AnswerVerdicts, ASlipInOneEquationOfASystemIsNamed) {
  testing::TestService test;
  const json statement = "3(x - y) = 6 ∧ x + y = 8";
  for (const char* written : {"3x - y = 6 ∧ x + y = 8", "3x - y = 6"}) {
    SCOPED_TRACE(written);
    auto marked = test.run("mark_lines",
                           {{"lines", testing::written_lines_of({written})}, {"notation", "en"}, {"given", statement}});
    ASSERT_TRUE(marked) << marked.error().message;
    const json& line = (*marked)["lines"][0];
    EXPECT_EQ(line["verdict"], "wrong") << line.dump();
    EXPECT_EQ(line.value("/slip/kind"_json_pointer, ""), "term-not-multiplied") << line.dump();
  }
  auto right = test.run(
      "mark_lines",
      {{"lines", testing::written_lines_of({"3x - 3y = 6 ∧ x + y = 8"})}, {"notation", "en"}, {"given", statement}});
  ASSERT_TRUE(right) << right.error().message;
  EXPECT_EQ((*right)["lines"][0]["verdict"], "ok");
}

// A periodic line's answer that gives some members of its families is a
// solution lost, and says which; the whole family, however it is written,
// is right.
TEST(AnswerVerdicts, AnAnswerThatCutsAPeriodicFamilyToSomeValuesLosesSolutions) {
  testing::TestService test;
  for (const std::vector<const char*>& working :
       {std::vector<const char*>{"cos(x) = 1", "x = 0"}, std::vector<const char*>{"sin(x) = 0", "x = π"},
        std::vector<const char*>{"sin(2x) = 0", "x = 0 or x = π/2"}}) {
    SCOPED_TRACE(testing::working_trace(working));
    const json marked = testing::mark_working(test, working, "en");
    const json& answer = marked["lines"][1];
    EXPECT_EQ(answer["verdict"], "wrong") << answer.dump();
    EXPECT_EQ(answer["slip"]["kind"], "solution-lost") << answer.dump();
    EXPECT_EQ(answer["slip"]["values"]["kept"], working[1]);
    EXPECT_TRUE(answer["slip"]["right"].is_string());
  }
  for (const std::vector<const char*>& working :
       {std::vector<const char*>{"cos(x) = 1", "x = 2kπ, k ∈ ℤ"}, std::vector<const char*>{"sin(x) = 0", "x = kπ"}}) {
    SCOPED_TRACE(testing::working_trace(working));
    EXPECT_EQ(testing::mark_working(test, working, "en")["lines"][1]["verdict"], "ok");
  }
  // The slip names what was lost and nothing that was kept, in the
  // answer's unit: the families without a member kept, and those of which
  // only some members were kept.
  const struct {
    std::vector<const char*> working;
    json values;
  } told[] = {
      {{"sin(x) = 1/2", "x = 30°"},
       {{"among", "x=30°+k·360°"}, {"how", "both"}, {"kept", "x = 30°"}, {"lost", "x=150°+k·360°"},
        {"place", "sin(x) = 1/2"}}},
      // One family of two kept whole: the other is named, as the periodic
      // line check names it.
      {{"sin(x) = 1/2", "x = π/6 + 2kπ"},
       {{"function", "sen"}, {"kept", "x=π/6+2kπ"}, {"lost", "x=5π/6+2kπ"}, {"place", "sen(x)=1/2"}}},
      {{"sin(x) = 0", "x = π"}, {{"among", "x=kπ"}, {"how", "others"}, {"kept", "x = π"}, {"place", "sin(x) = 0"}}},
  };
  for (const auto& c : told) {
    SCOPED_TRACE(testing::working_trace(c.working));
    const json answer = testing::mark_working(test, c.working, "en")["lines"][1];
    EXPECT_EQ(answer["slip"]["values"], c.values) << answer.dump();
  }
  // A value outside the family is wrong, and no solution was lost.
  const json outside = testing::mark_working(test, {"cos(x) = 1", "x = π"}, "en");
  EXPECT_EQ(outside["lines"][1]["verdict"], "wrong");
  EXPECT_FALSE(outside["lines"][1]["slip"].is_object() && outside["lines"][1]["slip"]["kind"] == "solution-lost");
}

// A page that states a sequence: its definition given, a closed form
// checked against it with the first index where they differ, a term's value
// against the sequence's term; a root written x_1 stays an answer.
TEST(AnswerVerdicts, LinesOfASequenceAreCheckedAgainstTheSequence) {
  testing::TestService test;
  struct SequenceCase {
    std::vector<const char*> working;
    std::vector<const char*> verdicts;  // of the lines after the first
    std::optional<int> witness;         // the index where the last line parts
  };
  const SequenceCase cases[] = {
      {{"b_0 = 3; b_{n+1} = 2b_n", "b_n = 3·2^n", "b_4 = 48"}, {"ok", "ok"}, std::nullopt},
      {{"b_0 = 3; b_{n+1} = 2b_n", "b_n = 3n + 3"}, {"wrong"}, 2},
      {{"b_0 = 3; b_{n+1} = 2b_n", "b_3 = 18"}, {"wrong"}, 3},
      {{"u_1 = 5", "u_{n+1} = u_n − 2", "u_n = 7 − 2n"}, {"given", "ok"}, std::nullopt},
      {{"u_n = n² − n", "u_4 = 12", "u_5 = 25"}, {"ok", "wrong"}, 5},
      // Its first terms listed, from its first index on.
      {{"a_1 = 1; a_{n+1} = a_n + 2", "1, 3, 5, 7, ..."}, {"ok"}, std::nullopt},
      {{"a_1 = 1; a_{n+1} = a_n + 2", "1, 3, 6, 7, …"}, {"wrong"}, 3},
      {{"b_0 = 3; b_{n+1} = 2b_n", "3, 6, 12"}, {"ok"}, std::nullopt},
  };
  for (const SequenceCase& c : cases) {
    SCOPED_TRACE(testing::working_trace(c.working));
    const json marked = testing::mark_working(test, c.working, "en");
    EXPECT_EQ(marked["lines"][0]["verdict"], "given");
    for (std::size_t k = 0; k < c.verdicts.size(); ++k) {
      EXPECT_EQ(marked["lines"][k + 1]["verdict"], c.verdicts[k]) << marked["lines"][k + 1].dump();
    }
    const json& last = marked["lines"].back();
    if (c.witness) {
      EXPECT_EQ(last["witness"]["value"]["numerator"], std::to_string(*c.witness)) << last.dump();
    }
  }
  // A closed form in another letter is not decided, and says so.
  const json other = testing::mark_working(test, {"b_0 = 3; b_{n+1} = 2b_n", "b_k = 3·2^k"}, "en");
  EXPECT_EQ(other["lines"][1]["verdict"], "unjudged");
  EXPECT_EQ(other["lines"][1]["code"], "sequence_unavailable");
  // Roots written with subscripts are no sequence.
  const json roots = testing::mark_working(test, {"x² − 5x + 6 = 0", "x_1 = 2"}, "en");
  EXPECT_NE(roots["lines"][1]["code"], "sequence_unavailable");
}

struct FormCase {
  const char* notation;
  std::vector<const char*> working;
  std::vector<const char*> verdicts;  // of the lines after the first
};

// Forms a student writes every day, each judged right and with a slip: a
// line that begins with "=" under a letter's value, every real number as
// the answer of an identity, a system parted by ";" in English, and one
// letter given several values by "or" or "and".
TEST(AnswerVerdicts, EveryDayFormsAreJudged) {
  testing::TestService test;
  const FormCase cases[] = {
      {"en", {"y = 5^8 / 5^6", "= 5^2", "= 25"}, {"ok", "ok"}},
      {"en", {"y = 5^8 / 5^6", "= 5^3"}, {"wrong"}},
      {"en", {"2(x + 1) = 2x + 2", "x ∈ R"}, {"ok"}},
      {"en", {"2(x + 1) = 2x + 3", "S = ℝ"}, {"wrong"}},
      {"en", {"3(x − 1) = 3x − 3", "x ∈ (−∞, +∞)"}, {"ok"}},
      {"pt", {"3(x − 1) = 3x − 3", "x ∈ ]−∞, +∞["}, {"ok"}},
      {"en", {"x + y = 9; x − y = 1", "x = 5, y = 4"}, {"ok"}},
      {"en", {"x + y = 9; x − y = 1", "x = 4, y = 5"}, {"wrong"}},
      {"en", {"x² − 7x + 10 = 0", "x = 2 or 5"}, {"ok"}},
      {"en", {"x² − 7x + 10 = 0", "x = 2 or 4"}, {"wrong"}},
      {"pt", {"x² − 7x + 10 = 0", "x = 2 ou 5"}, {"ok"}},
      {"en", {"x² − 7x + 10 = 0", "x = 5 and x = 2"}, {"ok"}},
      {"en", {"x² − 7x + 10 = 0", "x = 5 and x = 3"}, {"wrong"}},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(testing::working_trace(c.working));
    const json marked = testing::mark_working(test, c.working, c.notation);
    EXPECT_EQ(marked["lines"][0]["verdict"], "given");
    for (std::size_t k = 0; k < c.verdicts.size(); ++k) {
      const json& line = marked["lines"][k + 1];
      EXPECT_EQ(line["verdict"], c.verdicts[k]) << "line " << k + 1 << ": " << line.dump();
      if (std::string_view(c.verdicts[k]) == "wrong") {
        EXPECT_TRUE(line["witness"].is_object()) << line.dump();
      }
    }
  }
}

// An answer after lines with a logarithm is put into the first line and
// weighed in floating point, and says so; a value with no real value there
// decides nothing.
TEST(AnswerVerdicts, AnAnswerPutIntoALogarithmIsWeighedApproximately) {
  testing::TestService test;
  struct LogCase {
    std::vector<const char*> working;
    const char* verdict;  // of the last line
    const char* notation = "en";
    // A logarithm of a whole power of its base, log_b u = k, is u = b^k
    // where u > 0: the answer is judged by that equation's solutions, exactly.
    bool approximate = true;
  };
  const LogCase cases[] = {
      {{"log_2(x) = 5", "x = 32"}, "ok", "en", false},
      {{"log_2(x) = 5", "x = 10"}, "wrong", "en", false},
      {{"log_3(x) + 1 = 3", "log_3(x) = 2", "x = 9"}, "ok"},
      {{"log_3(x) + 1 = 3", "log_3(x) = 2", "x = 6"}, "wrong"},
      {{"ln(x) = 0", "x = 1"}, "ok", "en", false},
      // A base of one, two or three digits, with braces or without: the
      // whole run of digits after "_" is the base.
      {{"log_{5}(x) = 3", "x = 125"}, "ok", "en", false},
      {{"log_5(x) = 3", "x = 15"}, "wrong", "fr", false},
      {{"log_10(x) = 2", "x = 100"}, "ok", "en", false},
      {{"log_{10}(y) = 4", "y = 10000"}, "ok", "pt", false},
      {{"log_10(x) = 2", "x = 20"}, "wrong", "en", false},
      {{"log_49(a) = 1/2", "a = 7"}, "ok", "fr"},
      {{"log_49(a) = 1/2", "a = 49/2"}, "wrong", "pt"},
      {{"log_125(t) = 2/3", "t = 25"}, "ok"},
      {{"log_{125}(t) = 2/3", "t = 25"}, "ok", "pt"},
      {{"log_125(t) = 2/3", "t = 5"}, "wrong"},
  };
  for (const LogCase& c : cases) {
    SCOPED_TRACE(testing::working_trace(c.working));
    const json last = testing::mark_working(test, c.working, c.notation)["lines"].back();
    EXPECT_EQ(last["verdict"], c.verdict) << last.dump();
    EXPECT_EQ(last["against"], 0);
    EXPECT_EQ(last.value("approximate", false), c.approximate) << last.dump();
  }
  // A logarithm of a negative number has no value: the answer lies outside
  // the first line, and is wrong there.
  const json outside = testing::mark_working(test, {"log_2(x) = 5", "x = -32"}, "en")["lines"].back();
  EXPECT_EQ(outside["verdict"], "wrong") << outside.dump();
  EXPECT_EQ(outside["against"], 0);
  EXPECT_TRUE(outside["witness"]["above"].value("undefined", false)) << outside.dump();
  // Exact values are weighed exactly, as before.
  const json exact = testing::mark_working(test, {"2^x = 8", "x = 3"}, "en")["lines"].back();
  EXPECT_EQ(exact["verdict"], "ok");
  EXPECT_FALSE(exact.contains("approximate"));
}

}  // namespace
}  // namespace kelvra::app::answer_verdicts_test

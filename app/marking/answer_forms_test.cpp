#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/testing/marked_texts.h"
#include "app/testing/service_fixture.h"

// Answers after steps the checker cannot weigh (squaring, taking a
// logarithm) held against the exercise's first line, and the forms the pages
// of radicals, logarithms, inequalities and trigonometric equations end on.

namespace kelvra::app::answer_forms_test {
namespace {

using nlohmann::json;

json last_of(const json &marked) { return marked["lines"].back(); }

std::string slip_kind(const json &mark) {
  return mark["slip"].is_object() ? mark["slip"].value("kind", "")
                                  : std::string();
}

struct HeldCase {
  const char *notation;
  std::vector<const char *> working;
  const char *verdict; // of the last line, held against line 1
  bool approximate;
};

// Whatever the unweighed step, the answer's values are put into the first
// line: square roots of numbers exactly, logarithms and exponentials of the
// values in floating point.
TEST(AnswerForms, AnAnswerIsHeldAgainstTheFirstLineWhereSubstitutionDecides) {
  testing::TestService test;
  const HeldCase cases[] = {
      {"en",
       {"√(2x + 1) = 5", "2x + 1 = 5", "2x = 4", "x = 2"},
       "wrong",
       false},
      {"en",
       {"√(2x + 1) = 5", "2x + 1 = 25", "2x = 24", "x = 12"},
       "ok",
       false},
      {"pt", {"√(3x − 2) = 4", "3x − 2 = 8", "x = 10/3"}, "wrong", false},
      {"en", {"e^x − 2 = 4", "x − 2 = ln 4", "x = ln 4 + 2"}, "wrong", true},
      {"en", {"e^x − 2 = 4", "e^x = 6", "x = ln 6"}, "ok", true},
      {"en", {"2^x = 13", "x ln 2 = ln 13", "x = ln 13/ln 2"}, "ok", true},
      {"pt", {"3^x = 11", "x = log_3(11)"}, "ok", true},
      {"pt", {"3^x = 11", "x = log_3(12)"}, "wrong", true},
      // e^(ln 6) − 6 and e^(ln 2) − 2 are zero, and a little below it in
      // floating point: the root of that zero has a value.
      {"en", {"√(e^x − 6) = 0", "e^x = 6", "x = ln(6)"}, "ok", true},
      {"pt", {"√(e^y − 2) = 0", "e^y = 2", "y = ln(2)"}, "ok", true},
      {"en", {"√(e^x − 3) = 0", "e^x = 3", "x = ln(3)"}, "ok", true},
  };
  for (const HeldCase &c : cases) {
    SCOPED_TRACE(testing::working_trace(c.working));
    const json last =
        last_of(testing::mark_working(test, c.working, c.notation));
    EXPECT_EQ(last["verdict"], c.verdict) << last.dump();
    EXPECT_EQ(last["against"], 0);
    EXPECT_EQ(last.value("approximate", false), c.approximate) << last.dump();
    if (std::string_view(c.verdict) == "wrong") {
      // The first line fails there, and the witness says so; it is defined.
      EXPECT_FALSE(last["witness"]["above"].value("undefined", false))
          << last.dump();
      EXPECT_EQ(last["witness"]["above"]["holds"], false) << last.dump();
    }
  }
}

struct DomainCase {
  std::vector<const char *> working;
  const char *why;      // the reason the value lies outside line 1
  const char *excluded; // the value kept
};

// A value where a side of the first line is undefined is no solution: the
// answer that keeps it is wrong, the slip naming the reason, whatever the
// lines between say.
TEST(AnswerForms, AValueOutsideTheFirstLinesDomainIsNeverRight) {
  testing::TestService test;
  const DomainCase cases[] = {
      {{"ln(x) + ln(x − 2) = ln(8)", "x(x − 2) = 8", "(x − 4)(x + 2) = 0",
        "x = 4 or x = −2"},
       "logarithm",
       "-2"},
      {{"ln(x) + ln(x − 2) = ln(8)", "x(x − 2) = 8", "(x − 4)(x + 2) = 0",
        "x = −2"},
       "logarithm",
       "-2"},
      {{"√(2 − x) = √(x − 4)", "2 − x = x − 4", "x = 3"}, "radicand", "3"},
      {{"log_12(x) + log_12(x − 1) = 1", "x(x − 1) = 12", "(x − 4)(x + 3) = 0",
        "x = 4 or x = −3"},
       "logarithm",
       "-3"},
  };
  for (const DomainCase &c : cases) {
    SCOPED_TRACE(testing::working_trace(c.working));
    const json last = last_of(testing::mark_working(test, c.working, "en"));
    EXPECT_EQ(last["verdict"], "wrong") << last.dump();
    EXPECT_EQ(last["against"], 0);
    EXPECT_TRUE(last["witness"]["above"].value("undefined", false))
        << last.dump();
    EXPECT_EQ(slip_kind(last), "excluded-kept") << last.dump();
    EXPECT_EQ(last["slip"]["values"]["why"], c.why);
    EXPECT_EQ(last["slip"]["values"]["excluded"], c.excluded);
  }
  // Set aside by the next line, the value was a candidate rightly listed.
  const json marked =
      testing::mark_working(test,
                            {"ln(x) + ln(x − 2) = ln(8)", "x(x − 2) = 8",
                             "(x − 4)(x + 2) = 0", "x = 4 or x = −2", "x = 4"},
                            "en");
  EXPECT_EQ(marked["lines"][3]["verdict"], "ok") << marked["lines"][3].dump();
  EXPECT_EQ(last_of(marked)["verdict"], "ok") << last_of(marked).dump();
  // A base of two digits without braces is the base with them: the working
  // that keeps only the value inside the domain is marked alike, and right.
  for (const char *notation : {"en", "pt"}) {
    const json plain = testing::mark_working(
        test, {"log_12(x) + log_12(x − 1) = 1", "x(x − 1) = 12", "x = 4"},
        notation);
    const json braced = testing::mark_working(
        test, {"log_{12}(x) + log_{12}(x − 1) = 1", "x(x − 1) = 12", "x = 4"},
        notation);
    EXPECT_EQ(plain["lines"], braced["lines"]) << notation;
    EXPECT_EQ(last_of(plain)["verdict"], "ok") << last_of(plain).dump();
  }
}

// The values a squaring gives are candidates, as a cleared denominator's
// are: right when a later line keeps only those that solve the exercise; an
// answer that keeps an extraneous root is wrong with that root.
TEST(AnswerForms,
     CandidatesAfterSquaringAreRightWhenALaterLineRejectsTheExtraneousRoot) {
  testing::TestService test;
  {
    const json marked = testing::mark_working(
        test, {"√(x + 30) = x", "x + 30 = x^2", "x = 6 or x = −5", "x = 6"},
        "en");
    EXPECT_EQ(marked["lines"][2]["verdict"], "ok") << marked["lines"][2].dump();
    EXPECT_EQ(last_of(marked)["verdict"], "ok");
    EXPECT_EQ(last_of(marked)["against"], 0);
  }
  {
    const json last = last_of(testing::mark_working(
        test, {"√(x + 30) = x", "x + 30 = x^2", "x = 6 or x = −5"}, "en"));
    EXPECT_EQ(last["verdict"], "wrong") << last.dump();
    EXPECT_EQ(last["witness"]["value"]["numerator"], "-5") << last.dump();
    EXPECT_EQ(slip_kind(last), "root-extraneous") << last.dump();
    EXPECT_EQ(last["slip"]["values"]["excluded"], "-5");
  }
  {
    // Keeping the extraneous root and dropping the other: wrong, and the
    // candidates stay wrong with it.
    const json marked = testing::mark_working(
        test, {"√(x + 30) = x", "x + 30 = x^2", "x = 6 or x = −5", "x = −5"},
        "en");
    EXPECT_EQ(marked["lines"][2]["verdict"], "wrong");
    EXPECT_EQ(last_of(marked)["verdict"], "wrong") << last_of(marked).dump();
  }
  // A value a wrong squaring gave is no root squaring brought in.
  const json wrong = last_of(testing::mark_working(
      test, {"√(2x + 1) = 5", "2x + 1 = 5", "2x = 4", "x = 2"}, "en"));
  EXPECT_EQ(slip_kind(wrong), "") << wrong.dump();
}

struct FormCase {
  const char *notation;
  std::vector<const char *> working;
  const char *verdict; // of the last line
};

void expect_last_verdicts(testing::TestService &test,
                          const std::vector<FormCase> &cases) {
  for (const FormCase &c : cases) {
    SCOPED_TRACE(std::string(c.notation) + ": " +
                 testing::working_trace(c.working));
    const json last =
        last_of(testing::mark_working(test, c.working, c.notation));
    EXPECT_EQ(last["verdict"], c.verdict) << last.dump();
    if (std::string_view(c.verdict) == "wrong") {
      EXPECT_TRUE(last["witness"].is_object() || last["slip"].is_object());
    }
  }
}

// Every real number after an inequality, a general solution whose parameter
// clause follows "or" or "±", each case of a product of squares, and "or"
// between equations in two letters.
TEST(AnswerForms, TheFormsThesePagesEndOnAreJudged) {
  testing::TestService test;
  expect_last_verdicts(
      test,
      {
          {"en", {"x^2 + 2x + 7 > 0", "(x + 1)^2 + 6 > 0", "x ∈ ℝ"}, "ok"},
          {"en", {"|x − 2| ≥ −1", "x ∈ ℝ"}, "ok"},
          {"pt", {"x^2 + 2x + 7 > 0", "S = ℝ"}, "ok"},
          {"en", {"(x + 5)^2 > 0", "x ∈ ℝ"}, "wrong"},
          {"en", {"x^2 − 4 = x^2 − 4", "x ∈ ℝ"}, "ok"},
          {"en",
           {"2cos(x) = √2", "cos(x) = √2/2",
            "x = π/4 + 2kπ or x = −π/4 + 2kπ, k ∈ ℤ"},
           "ok"},
          {"en",
           {"2cos(x) = √2", "cos(x) = √2/2", "x = ±π/4 + 2kπ, k ∈ ℤ"},
           "ok"},
          {"en",
           {"2cos(x) = √2", "cos(x) = √2/2",
            "x = π/4 + 2kπ or x = 3π/4 + 2kπ, k ∈ ℤ"},
           "wrong"},
          {"pt",
           {"2cos(x) = √2", "cos(x) = √2/2",
            "x = π/4 + 2kπ ou x = −π/4 + 2kπ, k inteiro"},
           "ok"},
          {"fr",
           {"2cos(x) = √2", "cos(x) = √2/2",
            "x = π/4 + 2kπ ou x = −π/4 + 2kπ, k entier"},
           "ok"},
          {"en",
           {"2cos(x) = 1", "cos(x) = 1/2",
            "x = π/3 + 2kπ or x = −π/3 + 2kπ; k integer"},
           "ok"},
          {"fr",
           {"2cos(x) = 1", "cos(x) = 1/2",
            "x = π/3 + 2kπ ou x = −π/3 + 2kπ ; k entier"},
           "ok"},
          {"en",
           {"2cos(x) = 1", "cos(x) = 1/2",
            "x = π/3 + 2kπ or x = 2π/3 + 2kπ; k integer"},
           "wrong"},
          {"en",
           {"x^4 − 17x^2 + 16 = 0", "(x^2 − 1)(x^2 − 16) = 0",
            "x^2 = 1 or x^2 = 16"},
           "ok"},
          {"en",
           {"x^4 − 17x^2 + 16 = 0", "(x^2 − 1)(x^2 − 16) = 0",
            "x^2 = 1 or x^2 = 15"},
           "wrong"},
          {"en",
           {"x + y = 2 and x − y = 4", "x = 3 and y = −1", "x = 3 or y = −1"},
           "wrong"},
          {"en", {"x + y = 2 and x − y = 4", "x = 3 and y = −1"}, "ok"},
      });
  // x = 3 ∨ y = −1 holds all along x = 3: the witness is such a point.
  const json either = last_of(testing::mark_working(
      test, {"x + y = 2 and x − y = 4", "x = 3 or y = −1"}, "en"));
  ASSERT_EQ(either["witness"]["values"].size(), 2u) << either.dump();
  EXPECT_EQ(either["witness"]["values"][0]["value"]["numerator"], "3");
  EXPECT_EQ(either["witness"]["values"][1]["value"]["numerator"], "0");
}

// A chain on the unknown after the equation's comma (0 ≤ x < 2π, in
// radians or degrees, after "para", "pour" or "avec") is the exercise's
// interval: every later line is judged within it, a value missed inside or
// kept outside it is wrong, and its ends hold as the chain's signs say.
TEST(AnswerForms, AChainAfterTheCommaIsTheExercisesInterval) {
  testing::TestService test;
  const std::vector<const char *> sine{"2sin(x) = 1, 0 ≤ x < 2π", "sin(x) = 1/2"};
  for (const FormCase &c : std::vector<FormCase>{
           {"en", {sine[0], sine[1], "x = π/6 or x = 5π/6"}, "ok"},
           {"en", {sine[0], sine[1], "x = π/6"}, "wrong"},
           {"en", {sine[0], sine[1], "x = π/6 or x = 5π/6 or x = 13π/6"}, "wrong"},
           {"en", {"cos(x) = 1, 0 ≤ x ≤ 2π", "x = 0 or x = 2π"}, "ok"},
           {"en", {"cos(x) = 1, 0 ≤ x < 2π", "x = 0 or x = 2π"}, "wrong"},
           {"en", {"cos(x) = 1, 0 ≤ x < 2π", "x = 0"}, "ok"},
           {"en", {"cos(x) = 1, 2π ≥ x > 0", "x = 2π"}, "ok"},
           {"en", {"2cos(x) + 1 = 0, 0 < x ≤ π", "cos(x) = −1/2", "x = 2π/3"}, "ok"},
           {"en", {"2cos(x) + 1 = 0, 0 < x ≤ π", "cos(x) = −1/2", "x = 2π/3 or x = 4π/3"}, "wrong"},
           {"en", {"2sin(x) + √3 = 0, 0° ≤ x < 360°", "sin(x) = −√3/2", "x = 240° or x = 300°"}, "ok"},
           {"en", {"2sin(x) + √3 = 0, 0° ≤ x < 360°", "sin(x) = −√3/2", "x = 240°"}, "wrong"},
           {"en",
            {"2sin(x) + √3 = 0, 0° ≤ x < 360°", "sin(x) = −√3/2",
             "x = 240° or x = 300° or x = 600°"},
            "wrong"},
           {"pt", {"2sen(x) = 1, para 0 ≤ x < 2π", "sen(x) = 1/2", "x = π/6 ou x = 5π/6"}, "ok"},
           {"pt", {"2sen(x) = 1, para 0 ≤ x < 2π", "sen(x) = 1/2", "x = π/6"}, "wrong"},
           {"fr", {"2sin(x) = 1, pour 0 ≤ x < 2π", "sin(x) = 1/2", "x = π/6 ou x = 5π/6"}, "ok"},
           {"fr", {"2sin(x) = 1, avec 0° ≤ x < 360°", "sin(x) = 1/2", "x = 30° ou x = 150°"}, "ok"},
           {"fr", {"2sin(x) = 1, avec 0° ≤ x < 360°", "sin(x) = 1/2", "x = 30° ou x = 390°"}, "wrong"},
       }) {
    SCOPED_TRACE(std::string(c.notation) + ": " + testing::working_trace(c.working));
    const json marked = testing::mark_working(test, c.working, c.notation);
    EXPECT_EQ(marked["lines"][0]["verdict"], "given") << marked["lines"][0].dump();
    for (std::size_t k = 1; k + 1 < c.working.size(); ++k) {
      EXPECT_EQ(marked["lines"][k]["verdict"], "ok") << marked["lines"][k].dump();
    }
    EXPECT_EQ(last_of(marked)["verdict"], c.verdict) << last_of(marked).dump();
  }
}

// A union of intervals after a sign chart is judged by its set against the
// line it follows, the steps before it as ever: an end kept that the first
// line excludes is shown at that end, where the line above has no value.
TEST(AnswerForms, AUnionAfterASignChartIsJudgedByItsSet) {
  testing::TestService test;
  const std::vector<const char *> factored{"(t^2 − 16)/(t + 1) < 0", "(t − 4)(t + 4)/(t + 1) < 0"};
  for (const FormCase &c : std::vector<FormCase>{
           {"en", {factored[0], factored[1], "t < −4 or −1 < t < 4"}, "ok"},
           {"fr", {factored[0], factored[1], "t < −4 ou −1 < t < 4"}, "ok"},
           {"pt", {factored[0], factored[1], "t ∈ ]−∞; −4[ ∪ ]−1; 4["}, "ok"},
           {"en", {factored[0], factored[1], "t < −4 or −1 ≤ t < 4"}, "wrong"},
           {"en", {factored[0], factored[1], "t ≤ −4 or −1 < t < 4"}, "wrong"},
           {"en", {factored[0], factored[1], "t < −4 or −1 < t < 5"}, "wrong"},
       }) {
    SCOPED_TRACE(std::string(c.notation) + ": " + testing::working_trace(c.working));
    const json marked = testing::mark_working(test, c.working, c.notation);
    EXPECT_EQ(marked["lines"][1]["verdict"], "ok") << marked["lines"][1].dump();
    const json last = last_of(marked);
    EXPECT_EQ(last["verdict"], c.verdict) << last.dump();
    EXPECT_EQ(last["against"], 1) << last.dump();
    if (std::string_view(c.verdict) == "wrong") {
      EXPECT_TRUE(last["witness"].is_object()) << last.dump();
    }
  }
  // After a wrong line, the union that says what the line before it said
  // goes back to that line.
  const json back = testing::mark_working(
      test, {factored[0], "(t − 4)(t + 2)/(t + 1) < 0", "t < −4 or −1 < t < 4"},
      "en");
  EXPECT_EQ(back["lines"][1]["verdict"], "wrong") << back["lines"][1].dump();
  EXPECT_EQ(last_of(back)["verdict"], "ok") << last_of(back).dump();
  EXPECT_EQ(last_of(back)["against"], 0);
  EXPECT_EQ(last_of(back)["returns"], true);
  // A point in one set only is said to solve that line alone.
  const json longer = last_of(testing::mark_working(
      test, {factored[0], "t < −4 or −1 < t < 5"}, "en"));
  EXPECT_EQ(longer["witness"]["value"]["numerator"], "4") << longer.dump();
  EXPECT_EQ(longer["witness"]["solves"], "here") << longer.dump();
  const json kept = last_of(testing::mark_working(test, {factored[0], "t < −4 or −1 ≤ t < 4"}, "en"));
  EXPECT_EQ(kept["verdict"], "wrong");
  EXPECT_EQ(kept["witness"]["value"]["numerator"], "-1") << kept.dump();
  EXPECT_EQ(kept["witness"]["above"].value("undefined", false), true) << kept.dump();
  EXPECT_EQ(kept["witness"]["here"]["holds"], true) << kept.dump();
  EXPECT_FALSE(kept["witness"].contains("solves")) << kept.dump();
  EXPECT_EQ(slip_kind(kept), "excluded-kept") << kept.dump();
  EXPECT_EQ(kept["slip"]["values"]["excluded"], "-1") << kept.dump();
  EXPECT_EQ(kept["slip"]["values"]["why"], "denominator") << kept.dump();
  EXPECT_EQ(slip_kind(longer), "");
}

struct RoundedCase {
  const char *notation;
  std::vector<const char *> working; // the lines before the answer
  const char *answer;
  std::optional<const char *>
      right; // the rounded value when the answer is wrong
};

// x ≈ 2.18 is judged by the places written, against the line that gives
// the value it rounds; after ± or two values, each value by its own places.
TEST(AnswerForms, ARoundedAnswerIsJudgedByThePlacesWritten) {
  testing::TestService test;
  const std::vector<const char *> logarithm{"3^x = 11", "x = log_3(11)"};
  const std::vector<const char *> negative{"x + √5 = 0", "x = −√5"};
  const std::vector<const char *> opposites{"x^2 = 7", "x = ±√7"};
  const std::vector<const char *> two{"x^2 − 6x + 4 = 0", "x = 3 ± √5"};
  const RoundedCase cases[] = {
      {"en", logarithm, "x ≈ 2.18", std::nullopt},
      {"pt", logarithm, "x ≈ 2,18", std::nullopt},
      {"en", logarithm, "x ≈ 2.183", std::nullopt},
      {"en", logarithm, "x ≈ 2.19", "2.18"},
      {"pt", logarithm, "x ≈ 2,1", "2,2"},
      {"en", logarithm, "x ≈ 2", std::nullopt},
      // −√5 = −2.2360…
      {"en", negative, "x ≈ −2.24", std::nullopt},
      {"pt", negative, "x ≈ -2,24", std::nullopt},
      {"en", negative, "x ≈ −2.23", "-2.24"},
      {"en", negative, "x ≈ 2.24", "-2.24"},
      // ±√7 = ±2.6457…
      {"en", opposites, "x ≈ ±2.65", std::nullopt},
      {"pt", opposites, "x ≈ ±2,6", std::nullopt},
      {"en", opposites, "x ≈ 2.65 or x ≈ −2.65", std::nullopt},
      {"pt", opposites, "x ≈ −2,65 ou x ≈ 2,646", std::nullopt},
      {"en", opposites, "x ≈ ±2.64", "±2.65"},
      {"pt", opposites, "x ≈ ±2,7", "±2,6"},
      {"pt", opposites, "x ≈ ±2,64", "±2,65"},
      {"en", opposites, "x ≈ 2.65 or x ≈ −2.64", "-2.65"},
      {"en", opposites, "x ≈ 2.65 or x ≈ 2.65", "-2.65"},
      // 3 ± √5 = 5.2360… and 0.7639…
      {"en", two, "x ≈ 5.24 or x ≈ 0.76", std::nullopt},
      {"en", two, "x ≈ 0.76 or x ≈ 5.24", std::nullopt},
      {"pt", two, "x ≈ 5,2 ou x ≈ 0,8", std::nullopt},
      {"en", two, "x ≈ 5.24 or x ≈ 0.77", "0.76"},
      {"pt", two, "x ≈ 5,23 ou x ≈ 0,76", "5,24"},
      {"en", two, "x ≈ ±5.24", "0.76"},
      // The notation's "or" in any case joins the values.
      {"en", opposites, "x ≈ 2.65 OR x ≈ −2.65", std::nullopt},
      {"en", opposites, "x ≈ −2.65 Or x ≈ 2.65", std::nullopt},
      {"pt", opposites, "x ≈ 2,65 OU x ≈ −2,65", std::nullopt},
      {"fr", two, "x ≈ 5,24 Ou x ≈ 0,76", std::nullopt},
      {"en", two, "x ≈ 5.24 OR x ≈ 0.77", "0.76"},
  };
  for (const RoundedCase &c : cases) {
    SCOPED_TRACE(std::string(c.notation) + ": " + c.answer);
    std::vector<const char *> working = c.working;
    working.push_back(c.answer);
    const json last =
        last_of(testing::mark_working(test, working, c.notation));
    EXPECT_EQ(last["verdict"], c.right ? "wrong" : "ok") << last.dump();
    EXPECT_EQ(last["against"], c.working.size() - 1);
    if (c.right) {
      EXPECT_EQ(slip_kind(last), "rounding-wrong");
      EXPECT_EQ(last["slip"]["values"]["right"], *c.right) << last.dump();
    }
  }
  // The answer's right line keeps the form written.
  const json plus_minus = last_of(testing::mark_working(
      test, {"x^2 = 7", "x = ±√7", "x ≈ ±2,64"}, "pt"));
  EXPECT_EQ(plus_minus["slip"]["right"], "x ≈ ±2,65") << plus_minus.dump();
  EXPECT_EQ(plus_minus["slip"]["values"]["written"], "±2,64");
  const json either = last_of(testing::mark_working(
      test, {"x^2 − 6x + 4 = 0", "x = 3 ± √5", "x ≈ 5,23 ou x ≈ 0,76"}, "pt"));
  EXPECT_EQ(either["slip"]["right"], "x ≈ 5,24 ou x ≈ 0,76") << either.dump();
}

// A rounded value of a letter no line gives a value stays unjudged: it is
// never held against the value of another letter.
TEST(AnswerForms, ARoundedAnswerOfAnotherLetterIsLeftUnjudged) {
  testing::TestService test;
  for (const char *answer : {"y ≈ 3.10", "y ≈ 2.24", "y ≈ ±2.24"}) {
    SCOPED_TRACE(answer);
    const json last = last_of(
        testing::mark_working(test, {"x − √5 = 0", "x = √5", answer}, "en"));
    EXPECT_EQ(last["verdict"], "unjudged") << last.dump();
    EXPECT_EQ(slip_kind(last), "") << last.dump();
  }
  // Rounded values of two letters on one line are no answer for either,
  // whichever letter comes last.
  for (const char *answer :
       {"v ≈ 2.24 or w ≈ −2.24", "w ≈ 2.24 or v ≈ −2.24", "v ≈ 2.24 or w ≈ 2.24"}) {
    SCOPED_TRACE(answer);
    const json last = last_of(testing::mark_working(test, {"w^2 = 5", "w = √5 or w = −√5", answer}, "en"));
    EXPECT_NE(last["verdict"], "ok") << last.dump();
    EXPECT_EQ(slip_kind(last), "") << last.dump();
  }
}

} // namespace
} // namespace kelvra::app::answer_forms_test

namespace kelvra::app::answer_forms_test {
namespace {

struct RestingCase {
  const char *notation;
  std::vector<const char *> working;
  const char *verdict;                 // of the last line
  std::optional<std::uint64_t> rests;  // the line it rests on
};

// An answer right against a line that was left unjudged is right only as
// far as that line goes: its mark names the first unjudged line on its road
// back to the problem. An answer whose road was checked, or that is wrong,
// rests on none.
TEST(AnswerForms, AnAnswerNamesTheUncheckedLineItRestsOn) {
  testing::TestService test;
  const RestingCase cases[] = {
      {"en", {"y^(2/3) ≥ 9", "y^2 ≥ 729", "y ≤ −27 or y ≥ 27"}, "ok", 1},
      {"pt", {"y^(2/3) ≥ 9", "y^2 ≥ 729", "y ≤ −27 ou y ≥ 27"}, "ok", 1},
      {"fr", {"y^(2/3) ≥ 9", "y^2 ≥ 729", "y ≤ −27 ou y ≥ 27"}, "ok", 1},
      // Two steps from the unjudged line: it is still the one rested on.
      {"pt",
       {"y^(2/3) ≥ 9", "y^2 ≥ 729", "y ≤ −27 ou y ≥ 27", "S = ]−∞; −27] ∪ [27; +∞["},
       "ok",
       1},
      {"en", {"x^(2/3) < 4", "x^2 < 64", "−8 < x < 8"}, "ok", 1},
      // Checked all the way from the first line.
      {"en", {"x^2 < 64", "−8 < x < 8"}, "ok", std::nullopt},
      {"en", {"5(t − 1) ≤ 3t + 7", "5t − 5 ≤ 3t + 7", "2t ≤ 12", "t ≤ 6"}, "ok", std::nullopt},
      // Put into the first line: checked against it.
      {"en", {"√(t + 7) = t − 5", "t + 7 = (t − 5)^2", "t^2 − 11t + 18 = 0", "t = 9"}, "ok", std::nullopt},
      // Wrong against a line that was checked: no answer shown right.
      {"en", {"x^(2/3) < 4", "x^2 < 64", "−8 < x < 8", "x < 8"}, "wrong", std::nullopt},
  };
  for (const RestingCase &c : cases) {
    SCOPED_TRACE(std::string(c.notation) + ": " + testing::working_trace(c.working));
    const json last = last_of(testing::mark_working(test, c.working, c.notation));
    EXPECT_EQ(last["verdict"], c.verdict) << last.dump();
    if (c.rests) {
      EXPECT_EQ(last["restsOn"], *c.rests) << last.dump();
    } else {
      EXPECT_FALSE(last.contains("restsOn")) << last.dump();
    }
  }

  // After the exercise's statement, the line rested on is named as sent.
  auto after = test.run("mark_lines", {{"lines", testing::written_lines_of({"y^2 ≥ 729", "y ≤ −27 or y ≥ 27"})},
                                       {"notation", "en"}, {"given", "y^(2/3) ≥ 9"}});
  ASSERT_TRUE(after) << after.error().message;
  EXPECT_EQ((*after)["lines"][1]["restsOn"], 0) << (*after)["lines"].dump();
}

}  // namespace
}  // namespace kelvra::app::answer_forms_test

namespace kelvra::app::answer_forms_test {
namespace {

struct SingleRoundedCase {
  const char *notation;
  std::vector<const char *> working;
  const char *slip;  // the last line's, which is wrong
  const char *lost;  // the root lost, or the right rounding
};

// One rounded value after a line that gives two is the answer written
// exactly that it rounds: one root kept, the other lost. A value that rounds
// neither is a wrong rounding, and the right line rounds both.
TEST(AnswerForms, OneRoundedValueOfTwoLosesTheOther) {
  testing::TestService test;
  const SingleRoundedCase cases[] = {
      // ±√13 = ±3.6055…
      {"en", {"t^2 = 13", "t = ±√13", "t ≈ 3.61"}, "root-lost", "-√13"},
      {"pt", {"t^2 = 13", "t = ±√13", "t ≈ −3,61"}, "root-lost", "√13"},
      {"fr", {"t^2 = 13", "t = ±√13", "t ≈ 3,6"}, "root-lost", "-√13"},
      // 3 ± √7 = 5.6457… and 0.3542…
      {"en", {"y^2 − 6y + 2 = 0", "y = 3 ± √7", "y ≈ 0.35"}, "root-lost", "3 + √7"},
      {"fr", {"y^2 − 6y + 2 = 0", "y = 3 ± √7", "y ≈ 5,65"}, "root-lost", "3 - √7"},
      {"en", {"t^2 = 13", "t = ±√13", "t ≈ 3.60"}, "rounding-wrong", "t ≈ 3.61 or t ≈ -3.61"},
      {"pt", {"t^2 = 13", "t = ±√13", "t ≈ 3,62"}, "rounding-wrong", "t ≈ 3,61 ou t ≈ -3,61"},
  };
  for (const SingleRoundedCase &c : cases) {
    SCOPED_TRACE(std::string(c.notation) + ": " + testing::working_trace(c.working));
    const json last = last_of(testing::mark_working(test, c.working, c.notation));
    EXPECT_EQ(last["verdict"], "wrong") << last.dump();
    EXPECT_EQ(last["against"], 1) << last.dump();
    EXPECT_EQ(slip_kind(last), c.slip) << last.dump();
    if (slip_kind(last) == "root-lost") {
      EXPECT_EQ(last["slip"]["values"]["lost"], c.lost) << last.dump();
    } else {
      EXPECT_EQ(last["slip"]["right"], c.lost) << last.dump();
    }
  }
}

}  // namespace
}  // namespace kelvra::app::answer_forms_test

namespace kelvra::app::answer_forms_test {
namespace {

struct ReducedCase {
  const char *notation;
  std::vector<const char *> working;
  const char *verdict;                 // of the last line
  std::uint64_t against;               // the line it is held against
  std::optional<std::int64_t> missed;  // the witness of a wrong answer
};

// An answer after an equation of logarithms or powers in one base is judged
// by the solutions of the equation it reduces to exactly, within the domain
// of its logarithms: a root left out is found, not only the roots given put
// in. After a step the checker could not weigh, the answer is held against
// the latest line whose solutions are known, and a root it drops there stays
// lost when it solves the problem too.
TEST(AnswerForms, AnAnswerIsJudgedByTheSolutionsOfTheEquationItComesFrom) {
  testing::TestService test;
  const ReducedCase cases[] = {
      {"en", {"ln(t^2) = 2ln(5)", "t = 5"}, "wrong", 0, -5},
      {"pt", {"ln(t^2) = 2ln(5)", "t = 5 ou t = −5"}, "ok", 0, std::nullopt},
      {"fr", {"log_2(y^2 − 9) = 4", "y = 5"}, "wrong", 0, -5},
      {"fr", {"log_2(y^2 − 9) = 4", "y = 5 ou y = −5"}, "ok", 0, std::nullopt},
      {"en", {"e^(a^2) = e^(3a + 10)", "a = 5"}, "wrong", 0, -2},
      {"en", {"e^(a^2) = e^(3a + 10)", "a = 5 or a = −2"}, "ok", 0, std::nullopt},
      {"pt", {"3^(w^2) = 3^(2w + 3)", "w = 3 ou w = −1"}, "ok", 0, std::nullopt},
      // The domain: ln(3x) has no value at −1.
      {"en", {"ln(x^2 − 4) = ln(3x)", "x = 4 or x = −1"}, "wrong", 0, -1},
      {"en", {"ln(x^2 − 4) = ln(3x)", "x = 4"}, "ok", 0, std::nullopt},
      {"en", {"ln(x − 1) = ln(5 − x)", "x = 3"}, "ok", 0, std::nullopt},
      // −4 solves y² = 16 and the problem: lost.
      {"en", {"ln(y^2 + 9) = ln(25)", "y^2 + 9 = 25", "y^2 = 16", "y = 4"}, "wrong", 2, -4},
      {"pt", {"ln(y^2 + 9) = ln(25)", "y^2 + 9 = 25", "y^2 = 16", "y = 4 ou y = −4"}, "ok", 0, std::nullopt},
      // −3 solves t² − t − 12 = 0 but not the problem: rightly dropped.
      {"en", {"√(t + 12) = t", "t + 12 = t^2", "t^2 − t − 12 = 0", "t = 4"}, "ok", 0, std::nullopt},
  };
  for (const ReducedCase &c : cases) {
    SCOPED_TRACE(std::string(c.notation) + ": " + testing::working_trace(c.working));
    const json last = last_of(testing::mark_working(test, c.working, c.notation));
    EXPECT_EQ(last["verdict"], c.verdict) << last.dump();
    EXPECT_EQ(last["against"], c.against) << last.dump();
    EXPECT_FALSE(last.contains("restsOn")) << last.dump();
    if (c.missed) {
      EXPECT_EQ(last["witness"]["value"], (json{{"denominator", "1"}, {"numerator", std::to_string(*c.missed)}}))
          << last.dump();
    }
  }
}

}  // namespace
}  // namespace kelvra::app::answer_forms_test

namespace kelvra::app::answer_forms_test {
namespace {

// An answer whose values were only put into the problem, with no line of
// known solutions to hold them against and no exact reduction, says that
// other solutions were not looked for; where the problem is a one-to-one
// map of its letter (5^x = 7), the value that solves it is the whole answer.
TEST(AnswerForms, AnAnswerOnlyPutIntoTheProblemSaysNoOtherSolutionWasLookedFor) {
  testing::TestService test;
  const struct {
    const char *notation;
    std::vector<const char *> working;
    bool unsought;
  } cases[] = {
      {"en", {"w^3 + 2^w = 12", "w = 2"}, true},
      {"pt", {"ln(t) + t = 1", "t = 1"}, true},
      {"fr", {"ln(x − 1) + ln(x + 1) = ln(8)", "x = 3"}, true},
      {"en", {"5^x = 7", "x = log_5(7)"}, false},
      {"pt", {"2^(3x − 1) = 5", "3x − 1 = log_2(5)", "x = (log_2(5) + 1)/3"}, false},
      // Held against 2x = 24, whose one solution is known.
      {"en", {"√(2x + 1) = 5", "2x + 1 = 25", "2x = 24", "x = 12"}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.notation) + ": " + testing::working_trace(c.working));
    const json last = last_of(testing::mark_working(test, c.working, c.notation));
    EXPECT_EQ(last["verdict"], "ok") << last.dump();
    EXPECT_EQ(last["against"], 0) << last.dump();
    EXPECT_EQ(last.value("unsought", false), c.unsought) << last.dump();
  }
}

}  // namespace
}  // namespace kelvra::app::answer_forms_test

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/testing/marked_texts.h"
#include "app/testing/service_fixture.h"

// An answer to an equation of logarithms, of powers of one base or of a
// square root, after a step the checker could not weigh, judged by the
// solutions of the equation it reduces to, whatever lines stand between:
// the same on both roads, the lines apart and joined into one as the lesson
// checker sends them.

namespace kelvra::app::reduced_answers_test {
namespace {

using nlohmann::json;

struct ReducedCase {
  const char* notation;
  std::vector<const char*> working;
  const char* verdict;  // of the last line, held against the first
  std::optional<int> witness;
};

TEST(ReducedAnswers, AnAnswerIsHeldToTheReducedEquationWhateverLinesStandBetween) {
  testing::TestService test;
  const ReducedCase cases[] = {
      // A root lost after the reduced line: wrong, with the root it lost.
      {"en", {"ln(t^2) = ln(49)", "t^2 = 49", "t = 7"}, "wrong", -7},
      {"pt", {"ln(t^2) = ln(49)", "t^2 = 49", "t = 7 ou t = −7"}, "ok", std::nullopt},
      {"fr", {"log_5(y^2 − 11) = 2", "y^2 − 11 = 25", "y = 6"}, "wrong", -6},
      {"en", {"log(w^2) = 4", "w^2 = 10000", "w = 100"}, "wrong", -100},
      {"en", {"e^(k^2 − 4) = e^(3k)", "k^2 − 4 = 3k", "k = 4"}, "wrong", -1},
      {"en", {"e^(k^2 − 4) = e^(3k)", "k^2 − 4 = 3k", "k = 4 or k = −1"}, "ok", std::nullopt},
      // The logarithms' domain: ln(8z) has no value at −1, so 9 is the whole
      // answer and −1 one too many.
      {"en", {"ln(z^2 − 9) = ln(8z)", "z^2 − 9 = 8z", "z = 9"}, "ok", std::nullopt},
      {"en", {"ln(z^2 − 9) = ln(8z)", "z^2 − 9 = 8z", "z = 9 or z = −1"}, "wrong", -1},
      // A square root of the letter on one side reduces so too: −2 makes
      // the root's side negative.
      {"en", {"√(m^2 + 9) = 5", "m^2 + 9 = 25", "m = 4"}, "wrong", -4},
      {"pt", {"√(m^2 + 9) = 5", "m^2 + 9 = 25", "m = 4 ou m = −4"}, "ok", std::nullopt},
      {"en", {"√(y + 6) = y", "y + 6 = y^2", "y = 3"}, "ok", std::nullopt},
  };
  for (const ReducedCase& c : cases) {
    SCOPED_TRACE(std::string(c.notation) + ": " + testing::working_trace(c.working));
    const json apart = testing::mark_working_on_road(test, c.working, c.notation, false)["lines"].back();
    const json joined = testing::mark_working_on_road(test, c.working, c.notation, true)["lines"].back();
    for (const json* last : {&apart, &joined}) {
      EXPECT_EQ((*last)["verdict"], c.verdict) << last->dump();
      EXPECT_EQ((*last)["against"], 0) << last->dump();
      // The reduced equation's solutions are known: other solutions were
      // looked for, and the road from the problem is checked.
      EXPECT_FALSE(last->contains("unsought")) << last->dump();
      EXPECT_FALSE(last->contains("restsOn")) << last->dump();
      if (c.witness) {
        EXPECT_EQ((*last)["witness"]["value"], (json{{"denominator", "1"}, {"numerator", std::to_string(*c.witness)}}))
            << last->dump();
      }
    }
    for (const char* key : {"verdict", "against", "witness", "slip"}) EXPECT_EQ(apart[key], joined[key]) << key;
  }
}

// A case of a product taken below the reduced line is right as a case, and
// the working lost the other case's root when the cases are the problem's
// own solutions; a case whose root the problem lacks loses nothing.
TEST(ReducedAnswers, ACaseTakenBelowTheReducedLineLosesTheProblemsOtherRoot) {
  testing::TestService test;
  const struct {
    const char* notation;
    std::vector<const char*> working;
    const char* lost;  // null: no root lost
  } cases[] = {
      {"en", {"ln(u^2) = ln(64)", "u^2 = 64", "(u − 8)(u + 8) = 0", "u = 8"}, "-8"},
      {"en", {"e^(k^2 − 4) = e^(3k)", "k^2 − 4 = 3k", "(k − 4)(k + 1) = 0", "k = −1"}, "4"},
      // ln(4p) has no value at −1.
      {"pt", {"ln(p^2 − 5) = ln(4p)", "p^2 − 5 = 4p", "(p − 5)(p + 1) = 0", "p = 5"}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.notation) + ": " + testing::working_trace(c.working));
    for (const bool joined : {false, true}) {
      SCOPED_TRACE(joined ? "joined" : "apart");
      const json marked = testing::mark_working_on_road(test, c.working, c.notation, joined);
      EXPECT_EQ(marked["lines"].back()["verdict"], "ok") << marked.dump();
      EXPECT_EQ(marked["lines"].back()["case"], 2) << marked.dump();
      if (c.lost == nullptr) {
        EXPECT_FALSE(marked.contains("lost") && !marked["lost"].is_null()) << marked.dump();
        continue;
      }
      EXPECT_EQ(marked["lost"]["line"], 2) << marked.dump();
      EXPECT_EQ(marked["lost"]["values"]["lost"], c.lost) << marked.dump();
    }
  }
}

}  // namespace
}  // namespace kelvra::app::reduced_answers_test

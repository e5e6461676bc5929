#include "app/marking/system_so_far.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/testing/marked_texts.h"
#include "app/testing/service_fixture.h"
#include "core/json/member.h"

namespace kelvra::app::system_so_far_test {
namespace {

using nlohmann::json;

std::string rational_text(const json& value) {
  const std::string denominator = value.at("denominator").get<std::string>();
  return value.at("numerator").get<std::string>() + (denominator == "1" ? "" : "/" + denominator);
}

// A line as "verdict", then " system" for a line of the system, the code of
// a line left unjudged and the whole point of a wrong line's witness.
std::string summary(const json& mark) {
  std::string text = mark.at("verdict").get<std::string>();
  if (core::json_member_or_null(mark, "system") == true) text += " system";
  if (const json& code = core::json_member_or_null(mark, "code"); code.is_string()) {
    text += " " + code.get<std::string>();
  }
  if (const json& witness = core::json_member_or_null(mark, "witness"); witness.is_object()) {
    std::string point;
    for (const json& entry : core::json_member_or_null(witness, "values")) {
      point += point.empty() ? " " : ", ";
      point += entry.at("symbol").get<std::string>() + "=" + rational_text(entry.at("value"));
    }
    text += point;
  }
  return text;
}

std::vector<std::string> marked(testing::TestService& test, const std::vector<const char*>& working,
                                const char* notation, bool joined) {
  std::vector<std::string> out;
  for (const json& mark : testing::mark_on_road(test, working, notation, joined)) out.push_back(summary(mark));
  return out;
}

// Equations written one a line that no line can be compared with are a
// system: a later line is judged against all of them, on both roads, and
// they become its given lines. A line one of them refutes is never wrong
// for that alone.
TEST(SystemSoFar, ALineIsJudgedAgainstEveryEquationGivenSoFar) {
  testing::TestService test;
  const struct {
    const char* notation;
    std::vector<const char*> working;
    std::vector<std::string> expected;
  } cases[] = {
      {"en",
       {"a + b + c = 12", "a − b = 1", "c = 5", "a + b = 7", "2a = 8", "a = 4", "b = 3"},
       {"given system", "given system", "given system", "ok system", "ok system", "ok system", "ok system"}},
      // In x and y, where one equation alone would refute the line as its
      // graph.
      {"en",
       {"x + y + z = 15", "x − y = 2", "z = 3", "x + y = 12", "x = 7", "y = 5"},
       {"given system", "given system", "given system", "ok system", "ok system", "ok system"}},
      {"pt",
       {"p + q + r = 9", "p − q = 1", "r = 2", "p + q = 6", "p = 4"},
       {"given system", "given system", "given system", "wrong system p=4, q=3, r=2", "ok system"}},
      // Two equations in letters no line compares, as when they are joined.
      {"fr",
       {"2u + 3v = 12", "u − v = 1", "5v = 10", "u = 2"},
       {"given system", "given system", "ok system", "wrong system u=3, v=2"}},
      // The three written on one line.
      {"en",
       {"a + b + c = 12 ∧ a − b = 1 ∧ c = 5", "a + b = 8", "a + b = 7"},
       {"given system", "wrong system a=4, b=3, c=5", "ok system"}},
      // A line that rearranges one equation is that equation's step: here
      // a sign lost in carrying y across.
      {"en",
       {"x + y + z = 15", "x − y = 2", "z = 3", "x = 2 − y"},
       {"given", "unjudged needs_context", "unjudged needs_context", "wrong"}},
      // A letter left free: nothing is decided, and nothing is wrong.
      {"en",
       {"x + y + z = 15", "x − y = 2", "x + y = 12"},
       {"given", "unjudged needs_context", "unjudged needs_context"}},
  };
  for (const auto& c : cases) {
    for (const bool joined : {false, true}) {
      SCOPED_TRACE(std::string(joined ? "joined: " : "apart: ") + testing::working_trace(c.working));
      EXPECT_EQ(marked(test, c.working, c.notation, joined), c.expected);
    }
  }
}

// m, n and k name a period's count only where a line writes its unknown's
// values in it (x = 30 + 360k): two equations in them are a system as in any
// letters, its point the witness of a wrong line, never an angle.
TEST(SystemSoFar, LettersThatMayCountPeriodsAreLettersOfTheSystem) {
  testing::TestService test;
  const struct {
    std::vector<const char*> working;
    std::vector<std::string> expected;
    // Where the joined road differs: empty when it marks as the lines apart.
    std::vector<std::string> joined_expected = {};
  } cases[] = {
      {{"2m + 3n = 12", "m − n = 1", "5n = 10", "m = 2"},
       {"given system", "given system", "ok system", "wrong system m=3, n=2"}},
      {{"2m + 3n = 12", "m − n = 1", "5n = 10", "m = 3"}, {"given system", "given system", "ok system", "ok system"}},
      {{"2x + 3k = 12", "x − k = 1", "5k = 10", "x = 2"},
       {"given system", "given system", "ok system", "wrong system k=2, x=3"}},
      // Alone, the second equation apart is decided by nothing, as in u and
      // v; joined, the two are one system.
      {{"2m + 3n = 12", "m − n = 1"},
       {"given", "unjudged needs_context"},
       {"given system", "given system"}},
      {{"2u + 3v = 12", "u − v = 1"}, {"given", "unjudged needs_context"}, {"given system", "given system"}},
  };
  for (const auto& c : cases) {
    for (const bool joined : {false, true}) {
      SCOPED_TRACE(std::string(joined ? "joined: " : "apart: ") + testing::working_trace(c.working));
      const bool differs = joined && !c.joined_expected.empty();
      EXPECT_EQ(marked(test, c.working, "en", joined), differs ? c.joined_expected : c.expected);
    }
  }
}

// An equation and values stated for its letters one by one are a table of
// values, not a system: a new value is no wrong line.
TEST(SystemSoFar, ValuesOfOneEquationsLettersAreNoSystem) {
  testing::TestService test;
  const std::vector<std::string> marks =
      marked(test, {"y = 3x − 1", "x = 0", "y = −1", "x = 2", "y = 5"}, "en", false);
  ASSERT_EQ(marks.size(), 5u);
  EXPECT_EQ(marks[0], "given");
  for (const std::string& mark : marks) EXPECT_EQ(mark.find("wrong"), std::string::npos) << mark;
}

}  // namespace
}  // namespace kelvra::app::system_so_far_test

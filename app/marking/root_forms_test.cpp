#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/testing/marked_texts.h"
#include "app/testing/service_fixture.h"

// Workings of roots through mark_lines, each marked with its lines apart and
// with every line joined to the one above (as the lesson checker sends
// them): an even root of an even power, which has a value for every real
// number, and the cube root's sign, which reads as the root of index 3.

namespace kelvra::app::root_forms_test {
namespace {

using nlohmann::json;

// The working with every line after the first joined to the one above.
std::vector<std::string> joined_road(const std::vector<const char*>& working) {
  std::vector<std::string> joined;
  for (std::size_t k = 0; k < working.size(); ++k) joined.push_back((k == 0 ? "" : "+") + std::string(working[k]));
  return joined;
}

std::vector<const char*> texts_of(const std::vector<std::string>& lines) {
  std::vector<const char*> texts;
  for (const std::string& line : lines) texts.push_back(line.c_str());
  return texts;
}

// The marks of both roads: apart first, then joined.
std::vector<json> marks_of_both_roads(testing::TestService& test, const std::vector<const char*>& working,
                                      std::string_view notation) {
  const std::vector<std::string> joined = joined_road(working);
  return {testing::mark_working(test, working, notation)["lines"],
          testing::mark_working(test, texts_of(joined), notation)["lines"]};
}

json integer_value(std::int64_t value) {
  return json{{"denominator", "1"}, {"numerator", std::to_string(value)}};
}

struct RootCase {
  const char* notation;
  std::vector<const char*> working;
  const char* verdict;                  // of the last line, held against line 1
  std::optional<std::int64_t> witness;  // the value that shows a wrong line
  bool undefined_here = false;          // the wrong line has no value there
};

// An even root of an even power is a root of |x|: a next expression that
// has no value at a negative number is wrong there, the forms with bars are
// right, and the equation's answer keeps the values of both signs. Roots
// restricted to x ≥ 0, and odd roots, are judged as before.
TEST(RootForms, AnEvenRootOfAnEvenPowerHasAValueForEveryRealNumber) {
  testing::TestService test;
  const RootCase cases[] = {
      // Expressions.
      {"en", {"√[4](9t^2)", "= √(3t)"}, "wrong", -1, true},
      {"pt", {"(4m^2)^(1/2)", "= 2√m"}, "wrong", -1, true},
      {"en", {"(16y^2)^(1/2)", "= 4|y|"}, "ok", std::nullopt},
      {"fr", {"√[6](a^6)", "= |a|"}, "ok", std::nullopt},
      {"en", {"√[4](16p^2)", "= 2√|p|"}, "ok", std::nullopt},
      {"en", {"√[4](81w^4)", "= 3w"}, "wrong", -1},
      {"en", {"√[4](z)·√[4](z)", "= √z"}, "ok", std::nullopt},
      {"en", {"√[3](8c^3)", "= 2c"}, "ok", std::nullopt},
      // Equations and their answers.
      {"en", {"(y^2)^(1/2) = 7", "y = 7"}, "wrong", -7},
      {"pt", {"(y^2)^(1/2) = 7", "y = 7 ou y = −7"}, "ok", std::nullopt},
      {"en", {"√[4](k^2) = 3", "k = 9"}, "wrong", -9},
      {"en", {"√[4](k^2) = 3", "k = 9 or k = −9"}, "ok", std::nullopt},
      {"fr", {"√[6](n^2) = 2", "n = 8"}, "wrong", -8},
      {"en", {"√[4](z) = 2", "z = 16"}, "ok", std::nullopt},
      {"en", {"z^(1/2) = 6", "z = 36"}, "ok", std::nullopt},
      {"en", {"√[3](2b − 1) = 3", "b = 13"}, "wrong", 13},
  };
  for (const RootCase& c : cases) {
    SCOPED_TRACE(std::string(c.notation) + ": " + testing::working_trace(c.working));
    for (const json& marks : marks_of_both_roads(test, c.working, c.notation)) {
      const json& last = marks.back();
      EXPECT_EQ(last["verdict"], c.verdict) << last.dump();
      EXPECT_EQ(last["against"], 0) << last.dump();
      if (!c.witness) continue;
      EXPECT_EQ(last["witness"]["value"], integer_value(*c.witness)) << last.dump();
      EXPECT_EQ(last["witness"]["here"].value("undefined", false), c.undefined_here) << last.dump();
      EXPECT_FALSE(last["witness"]["above"].value("undefined", false)) << last.dump();
    }
  }
}

// A power of a fraction of even denominator is an even root: a value that
// puts a negative number under it is no solution, as under √, whatever
// the lines between say.
TEST(RootForms, AValueUnderAnEvenPowerRootOfANegativeNumberIsNoSolution) {
  testing::TestService test;
  for (const std::vector<const char*>& working :
       {std::vector<const char*>{"(5 − s)^(1/2) = (s − 7)^(1/2)", "5 − s = s − 7", "s = 6"},
        std::vector<const char*>{"√(5 − s) = √(s − 7)", "5 − s = s − 7", "s = 6"}}) {
    SCOPED_TRACE(testing::working_trace(working));
    for (const json& marks : marks_of_both_roads(test, working, "en")) {
      const json& last = marks.back();
      EXPECT_EQ(last["verdict"], "wrong") << last.dump();
      EXPECT_EQ(last["against"], 0) << last.dump();
      EXPECT_EQ(last["slip"]["kind"], "excluded-kept") << last.dump();
      EXPECT_EQ(last["slip"]["values"]["why"], "radicand") << last.dump();
      EXPECT_EQ(last["slip"]["values"]["excluded"], "6") << last.dump();
    }
  }
}

struct CubeRootCase {
  const char* notation;
  std::vector<const char*> working;  // with ∛, which √[3] then replaces
  const char* verdict;               // of the last line
};

std::string with_index_three(std::string_view line) {
  std::string written;
  for (std::size_t at = 0; at < line.size();) {
    if (line.substr(at).starts_with("∛")) {
      written += "√[3]";
      at += std::string_view("∛").size();
    } else {
      written += line[at++];
    }
  }
  return written;
}

// The window reads ∛ as the cube root: so does the marker, every line marked
// as it is with √[3] on both roads.
TEST(RootForms, TheCubeRootSignIsTheRootOfIndexThree) {
  testing::TestService test;
  const CubeRootCase cases[] = {
      {"en", {"∛(2y − 3) = 3", "2y − 3 = 27", "y = 15"}, "ok"},
      {"en", {"∛(2y − 3) = 3", "y = 12"}, "wrong"},
      {"pt", {"5 + ∛(p − 1) = 7", "∛(p − 1) = 2", "p − 1 = 8", "p = 9"}, "ok"},
      {"pt", {"∛(q + 1) = −2", "q = −9"}, "ok"},
      {"en", {"∛(27a^3)", "= 3a"}, "ok"},
      {"fr", {"∛(8k)", "= 2∛k"}, "ok"},
      {"en", {"∛(27a^3)", "= 3|a|"}, "wrong"},
  };
  for (const CubeRootCase& c : cases) {
    SCOPED_TRACE(std::string(c.notation) + ": " + testing::working_trace(c.working));
    std::vector<std::string> indexed;
    for (const char* line : c.working) indexed.push_back(with_index_three(line));
    const std::vector<json> signed_marks = marks_of_both_roads(test, c.working, c.notation);
    const std::vector<json> indexed_marks = marks_of_both_roads(test, texts_of(indexed), c.notation);
    for (std::size_t road = 0; road < signed_marks.size(); ++road) {
      EXPECT_EQ(signed_marks[road], indexed_marks[road]) << (road == 0 ? "apart" : "joined");
      EXPECT_EQ(signed_marks[road].front()["verdict"], "given") << signed_marks[road].front().dump();
      EXPECT_EQ(signed_marks[road].back()["verdict"], c.verdict) << signed_marks[road].back().dump();
    }
  }
}

}  // namespace
}  // namespace kelvra::app::root_forms_test

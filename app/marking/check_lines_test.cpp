#include "app/marking/check_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/testing/service_fixture.h"

namespace kelvra::app::check_lines_test {
namespace {

using nlohmann::json;

json wire(const char* numerator) { return json{{"numerator", numerator}, {"denominator", "1"}}; }

// The fields a check line's verdict may carry, as the marking answers them;
// each chain entry as [right, value].
json check_line_summary(const json& verdict) {
  json out{{"verdict", verdict["verdict"]}};
  for (const char* key : {"code", "against", "solves"}) {
    if (json value = verdict.value(key, json()); !value.is_null()) out[key] = std::move(value);
  }
  if (!verdict.value("chain", json()).empty()) {
    out["chain"] = json::array();
    for (const json& entry : verdict["chain"]) {
      out["chain"].push_back(json::array({entry["member"], entry["right"], entry["value"]}));
    }
  }
  return out;
}

TEST(CheckLines, FollowTheChainAgainstTheFirstEquationOfTheLetter) {
  testing::TestService test;
  const struct {
    const char* name;
    std::vector<const char*> lines;
    json expected;  // the last line's summary
  } cases[] = {
      {"a value that solves the equation",
       {"2x + 1 = 7", "x = (3) : 2·3 + 1 = 6 + 1 = 7"},
       {{"verdict", "ok"},
        {"against", 0},
        {"solves", true},
        {"chain", json::array({json::array({"2·3 + 1", true, wire("7")}), json::array({"6 + 1", true, wire("7")}),
                               json::array({"7", true, wire("7")})})}}},
      {"a right chain for a value that does not solve it",
       {"2x + 1 = 7", "x = (2) : 2·2 + 1 = 5"},
       {{"verdict", "ok"},
        {"against", 0},
        {"solves", false},
        {"chain", json::array({json::array({"2·2 + 1", true, wire("5")}), json::array({"5", true, wire("5")})})}}},
      // Each later member is compared with the one before it, not with the
      // equation.
      {"a first member that is not the left side at the value",
       {"2x + 1 = 7", "x = (3) : 2·3 = 6 + 1 = 7"},
       {{"verdict", "wrong"},
        {"against", 0},
        {"solves", false},
        {"chain", json::array({json::array({"2·3", false, wire("6")}), json::array({"6 + 1", false, wire("7")}),
                               json::array({"7", true, wire("7")})})}}},
      {"the equation that mentions the letter",
       {"2y = 4", "3x = 6", "x = (2) : 3·2 = 6"},
       {{"verdict", "ok"},
        {"against", 1},
        {"solves", true},
        {"chain", json::array({json::array({"3·2", true, wire("6")}), json::array({"6", true, wire("6")})})}}},
      {"no equation written before", {"x = (3) : 2·3 + 1 = 7"}, {{"verdict", "unjudged"}, {"code", "check_without_equation"}}},
      {"a value that is no number",
       {"2x + 1 = 7", "x = (a) : 2a + 1 = 7"},
       {{"verdict", "unjudged"}, {"code", "interpretation_needed"}}},
      // The equation was evaluated, so the line keeps what it was checked
      // against, but no chain.
      {"a member the notebook refuses",
       {"2x + 1 = 7", "x = (3) : 2·3 + = 7"},
       {{"verdict", "unjudged"}, {"against", 0}, {"code", "interpretation_needed"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json lines = json::array();
    for (const char* text : c.lines) lines.push_back({{"text", text}});
    auto marked = test.run("mark_lines", {{"lines", lines}, {"notation", "pt"}});
    ASSERT_TRUE(marked) << marked.error().message;
    EXPECT_EQ(check_line_summary((*marked)["lines"].back()), c.expected) << (*marked)["lines"].dump();
  }
}

// Read as an equation, x = (3) : 7 would be x = 3/7: a value the student
// never claimed, which the lines after it would put in.
TEST(CheckLines, AreNoKnownValueForTheLinesAfterThem) {
  testing::TestService test;
  const json lines = json::array({{{"text", "2x + 1 = 7"}}, {{"text", "x = (3) : 7"}}, {{"text", "2·(3/7) + 1 = 7"}}});
  auto marked = test.run("mark_lines", {{"lines", lines}, {"notation", "pt"}});
  ASSERT_TRUE(marked) << marked.error().message;
  const json& verdicts = (*marked)["lines"];
  EXPECT_EQ(verdicts[1]["verdict"], "ok");
  EXPECT_EQ(verdicts[2]["verdict"], "wrong");
  EXPECT_FALSE(verdicts[2].contains("putIn")) << verdicts[2].dump();
}

}  // namespace
}  // namespace kelvra::app::check_lines_test

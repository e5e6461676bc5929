/*
 * Checks how a written point is judged, first at the level of one function and then through the
 * whole marking of a working. The slip former is called directly with coordinate texts, while the
 * other two tests mark complete workings and compare a shortened form of the verdicts. One of
 * these sends its lines through the service without an answer, so a point has to agree with
 * earlier lines. The other calls the judging task with an answer, which the point is held against
 * instead.
 */
#include "app/marking/point_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/marking/judge_working.h"
#include "app/json/marking_json.h"
#include "app/testing/marked_lines.h"
#include "app/testing/service_fixture.h"
#include "app/testing/written_line_list.h"

namespace kelvra::app::point_lines_test {
namespace {

using nlohmann::json;

TEST(VertexSignSlip, FormsOnlyForTheVertexWithTheSignOfItsXTurned) {
  // Shared by the first two cases, which differ in how the minus is written, so both spellings
  // must give the same slip.
  const json turned{{"kind", "vertex-sign"},
                    {"right", "V(3/2;-1/4)"},
                    {"values", {{"asked", "(3/2;-1/4)"}, {"marked", "(-3/2;-1/4)"}}}};
  // The literals with the minus bytes are split because a hex escape takes all the hex digits
  // after it, and \x92 would run on into the 3 or the 1. The -1,5 case equals -3/2 in value, yet
  // no slip is expected: the function is given no notation to read the comma with.
  const struct {
    const char* x;
    const char* y;
    const char* vertex_x;
    const char* vertex_y;
    std::optional<json> expected;
  } cases[] = {
      {"-3/2", "-1/4", "3/2", "-1/4", turned},
      {"\xE2\x88\x92" "3/2", "\xE2\x88\x92" "1/4", "3/2", "-1/4", turned},
      {"2", "1", "-2", "1",
       json{{"kind", "vertex-sign"}, {"right", "V(-2;1)"}, {"values", {{"asked", "(-2;1)"}, {"marked", "(2;1)"}}}}},
      {"3/2", "-1/4", "3/2", "-1/4", std::nullopt},
      {"-3/2", "1/4", "3/2", "-1/4", std::nullopt},
      {"-1,5", "-1/4", "3/2", "-1/4", std::nullopt},
      {"0", "1", "0", "1", std::nullopt},
      {"-0", "1", "0", "1", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.x) + ";" + c.y);
    EXPECT_EQ(vertex_sign_slip(PointReading{"V", c.x, c.y}, c.vertex_x, c.vertex_y), c.expected);
  }
}

// Builds the request object of one line; function lines go through it as well as points.
json point_line(const char* text) { return {{"text", text}}; }

// For y = x^2 - 3x + 2 the vertex has x = 3/2 and y = 9/4 - 9/2 + 2 = -1/4. The 0 under "lines" is
// the index of the line that states the function.
const json kVertexFormula{{"function", "y=x^2-3x+2"}, {"kind", "vertex"}, {"lines", {0}}};

TEST(PointLines, ChecksEachPointOnWhatItMustAgreeWith) {
  testing::TestService test;
  const json vertex_sign{{"kind", "vertex-sign"},
                         {"right", "V(3/2;-1/4)"},
                         {"values", {{"asked", "(3/2;-1/4)"}, {"marked", "(-3/2;-1/4)"}}}};
  const struct {
    const char* name;
    json lines;
    json expected;
  } cases[] = {
      {"the vertex of the function line",
       {point_line("y = x^2 - 3x + 2"), point_line("V = (-3/2; -1/4)"), point_line("V = (3/2; -1/4)"),
        point_line("V = (\u22123/2; \u22121/4)")},
       {{{"verdict", "given"}, {"thread", 0}},
        {{"verdict", "wrong"}, {"thread", 0}, {"against", 0}, {"witness", true}, {"slip", vertex_sign},
         {"formula", kVertexFormula}},
        {{"verdict", "ok"}, {"thread", 0}, {"against", 0}, {"formula", kVertexFormula}},
        {{"verdict", "wrong"}, {"thread", 0}, {"against", 0}, {"witness", true}, {"slip", vertex_sign},
         {"formula", kVertexFormula}}}},
      // A point checked on the function line is not given, so the second A
      // is checked on the function line too.
      {"points on the function line",
       {point_line("y = x^2 - 3x + 2"), point_line("A = (1; 0)"), point_line("A = (2; 1)")},
       {{{"verdict", "given"}, {"thread", 0}},
        {{"verdict", "ok"}, {"thread", 0}, {"against", 0}},
        {{"verdict", "wrong"}, {"thread", 0}, {"against", 0}, {"witness", true}}}},
      {"a point given, then named again",
       {point_line("A = (1; 2)"), point_line("A = (1; 2)"), point_line("A = (3; 2)")},
       {{{"verdict", "given"}, {"thread", 0}},
        {{"verdict", "ok"}, {"thread", 0}, {"against", 0}},
        {{"verdict", "wrong"}, {"thread", 0}, {"against", 0}, {"witness", true}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto marked = test.run("mark_lines", {{"lines", c.lines}, {"notation", "en"}});
    // Leaves the test before the result is dereferenced; the cases after a failed run are then not
    // tried.
    ASSERT_TRUE(marked) << marked.error().message;
    EXPECT_EQ(testing::marked_lines_gist(*marked), c.expected);
  }
}

// Against the exercise's answer nothing names a line: the verdict says
// whether the point agrees with the answer instead.
TEST(PointLines, ChecksAPointOnTheAnswer) {
  testing::TestService test;
  // The first point is "ok" here and not "given", because the answer already gives it something to
  // agree with. The vertex case expects an empty "lines" array, as the function comes from the
  // answer and no line states it; json::array() is spelled out because empty braces would not make
  // an array.
  const struct {
    const char* answer;
    std::vector<std::string_view> lines;
    json expected;
  } cases[] = {
      {"(1; 2)",
       {"(1; 2)", "(2; 2)"},
       {{{"verdict", "ok"}, {"thread", 0}, {"problem", true}},
        {{"verdict", "wrong"}, {"thread", 1}, {"problem", false}, {"witness", true}}}},
      {"y = x^2 - 3x + 2",
       {"V = (3/2; -1/4)"},
       {{{"verdict", "ok"},
         {"thread", 0},
         {"problem", true},
         {"formula", {{"function", "y=x^2-3x+2"}, {"kind", "vertex"}, {"lines", json::array()}}}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    auto judged = test.run_time.run(
        judge_working(core::lookup_notation("pt"), testing::written_lines(c.lines), c.answer));
    ASSERT_TRUE(judged) << judged.error().message;
    // The marking is turned into its wire form first, so that the same gist helper serves both
    // ways of running the marker.
    EXPECT_EQ(testing::marked_lines_gist(wire_write_marker_answer_value(judged->marking)), c.expected);
  }
}

}  // namespace
}  // namespace kelvra::app::point_lines_test

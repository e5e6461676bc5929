/*
 * Tests the order in which drawn points are checked, then the verdicts of whole workings with
 * drawn curves. The working tests use the parabola y = x^2 - 3x + 2, once as a line of the working
 * and once as the exercise's answer, so both kinds of target are covered.
 */
#include "app/marking/drawn_curves.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "app/json/marking_json.h"
#include "app/marking/judge_working.h"
#include "app/testing/marked_lines.h"
#include "app/testing/service_fixture.h"

namespace kelvra::app::drawn_curves_test {
namespace {

using nlohmann::json;
using Points = std::vector<core::LatticePoint>;

TEST(CurvePointsInCheckOrder, NearestTheAxisFirstAndTheNonNegativeXFirst) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  // In the last case the least int64 lies 2^63 from the axis, one further than the other two
  // points, so it goes last although it was drawn first.
  const struct {
    Points drawn;
    Points checked;
  } cases[] = {
      {{{2, 1}, {-1, 0}, {1, 3}, {0, 5}}, {{0, 5}, {1, 3}, {-1, 0}, {2, 1}}},
      {{{1, 1}, {-1, 0}, {1, 2}, {-1, 7}}, {{1, 1}, {1, 2}, {-1, 0}, {-1, 7}}},
      {{{kLeast, 0}, {kMost, 0}, {-kMost, 1}}, {{kMost, 0}, {-kMost, 1}, {kLeast, 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(curve_points_in_check_order(c.drawn), c.checked);
}

json curve_line(const char* text, bool drawn) { return {{"text", text}, {"drawn", drawn}}; }

// The second curve's points are checked (0;2), (1;0), (-1;0): the last is
// off the parabola, and (3;2), drawn first, is never asked about. The
// questions count the checks: four for the first curve, three for the
// second.
TEST(DrawnCurves, ChecksThePointsOnTheLatestFunctionLineUpToTheFirstOffIt) {
  testing::TestService test;
  // The first curve comes before the function line, so it is "given" and asks nothing, even though
  // (0;5) is off the parabola, which has y = 2 there.
  const json lines = json::array({curve_line("curva (0;5) (1;3)", true), curve_line("y = x^2 - 3x + 2", false),
                                  curve_line("curva (3;2) (1;0) (0;2) (2;0)", true),
                                  curve_line("curva (3;2) (-1;0) (1;0) (0;2)", true)});
  auto marked = test.run("mark_lines", {{"lines", lines}, {"notation", "en"}});
  ASSERT_TRUE(marked) << marked.error().message;
  EXPECT_EQ(testing::marked_lines_gist(*marked),
            json::array({{{"verdict", "given"}, {"thread", 0}},
                          {{"verdict", "given"}, {"thread", 1}},
                          {{"verdict", "ok"}, {"thread", 1}, {"against", 1}},
                          {{"verdict", "wrong"}, {"thread", 1}, {"against", 1}, {"witness", true}}}));
  EXPECT_EQ((*marked)["questions"], 7);
  // The witness is the x of the point that failed: at x = -1 the parabola has y = 1 + 3 + 2 = 6,
  // not 0.
  EXPECT_EQ((*marked)["lines"][3]["witness"]["value"], (json{{"denominator", "1"}, {"numerator", "-1"}}));
}

TEST(DrawnCurves, ChecksThePointsOnTheAnswerWithoutAFunctionLine) {
  testing::TestService test;
  std::vector<WrittenLine> lines(2);
  lines[0].text = "curva (0;2) (1;0)";
  lines[1].text = "curva (0;2) (1;1)";
  for (WrittenLine& line : lines) line.drawn = true;
  // Called directly so that the answer can be passed along with the lines.
  auto judged =
      test.run_time.run(judge_working(core::lookup_notation("pt"), lines, "y = x^2 - 3x + 2"));
  ASSERT_TRUE(judged) << judged.error().message;
  // At x = 1 the answer gives 0, so (1;0) holds and (1;1) does not. Neither mark has an "against",
  // and each names its own line as its thread.
  EXPECT_EQ(testing::marked_lines_gist(wire_write_marker_answer_value(judged->marking)),
            json::array({{{"verdict", "ok"}, {"thread", 0}, {"problem", true}},
                          {{"verdict", "wrong"}, {"thread", 1}, {"problem", false}, {"witness", true}}}));
}

}  // namespace
}  // namespace kelvra::app::drawn_curves_test

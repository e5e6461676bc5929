/*
 * Checks stroke reading from the request's JSON through to points, and the search for wrong marks
 * over a hand-made list. The stroke cases pass through read_stroke_texts first, so a failure there
 * can come from either reader.
 */
#include "app/marking/stroke_points.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/json/written_lines_request.h"

namespace kelvra::app::stroke_points_test {
namespace {

using nlohmann::json;
using Strokes = std::vector<std::vector<StrokePoint>>;

// Skipped pieces close up before pairing: "1e400 1 +2 2,5 4" keeps only 1 and 4, which become one
// point. An element that is not a text leaves no stroke at all, whereas the text "x" keeps its
// place as an empty one. Since -0.0 == 0.0, the sign of that zero is not checked.
TEST(StrokePoints, ReadsFiniteNumbersInPairs) {
  const struct {
    const char* name;
    json strokes;
    Strokes expected;
  } cases[] = {
      {"empty pieces and a word are skipped",
       json::array({"0 0 10 5", "3  4 x 7 8"}),
       {{{0, 0}, {10, 5}}, {{3, 4}, {7, 8}}}},
      {"nan and inf are not numbers", json::array({"nan 1 2 inf -inf 3 NaN INF infinity"}), {{{1, 2}}}},
      {"decimals, signs and exponents", json::array({"-1.5 2e1 0.25 -0"}), {{{-1.5, 20}, {0.25, -0.0}}}},
      {"out of range, a plus sign and a decimal comma",
       json::array({"1e400 1 +2 2,5 4"}),
       {{{1, 4}}}},
      {"a lone last number is dropped", json::array({"1 2 3"}), {{{1, 2}}}},
      {"a text without numbers gives an empty stroke", json::array({"", "   ", "x"}), {{}, {}, {}}},
      {"elements that are not texts are skipped", json::array({1, nullptr, json::array({"1 2"}), "5 6"}), {{{5, 6}}}},
      {"a text rather than an array", json("0 0 1 1"), {}},
      {"absent", json(nullptr), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto texts = read_stroke_texts(json{{"strokes", c.strokes}});
    // A missing list and an empty one compare alike here, both giving no strokes.
    EXPECT_EQ(read_stroke_points(texts.value_or(std::vector<std::string>{})), c.expected);
  }
}

TEST(StrokePoints, WrongPositionsInARange) {
  std::vector<LineVerdict> marks(6);
  // "Wrong" and "wrong " must not match, as the comparison is exact. The loop indexes this array
  // by marks.size(), so both need the same length.
  const char* verdicts[] = {"wrong", "ok", "Wrong", "wrong", "wrong ", "wrong"};
  for (std::size_t k = 0; k < marks.size(); ++k) marks[k].verdict = verdicts[k];
  using Positions = std::vector<std::size_t>;
  EXPECT_EQ(wrong_mark_positions(marks, 0, 6), (Positions{0, 3, 5}));
  // Position 0 lies before the range and 5 is its excluded end, which leaves 3.
  EXPECT_EQ(wrong_mark_positions(marks, 1, 5), (Positions{3}));
  EXPECT_EQ(wrong_mark_positions(marks, 3, 3), Positions{});
  EXPECT_EQ(wrong_mark_positions(marks, 5, 2), Positions{});
  EXPECT_EQ(wrong_mark_positions({}, 0, 0), Positions{});
}

}  // namespace
}  // namespace kelvra::app::stroke_points_test

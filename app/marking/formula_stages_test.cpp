#include "app/marking/formula_stages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/testing/service_fixture.h"
#include "app/testing/working_document.h"
#include "app/testing/written_line_list.h"

namespace kelvra::app::formula_stages_test {
namespace {

using nlohmann::json;

json mark(testing::TestService& test, const json& lines) {
  auto marked = test.run("mark_lines", {{"lines", lines}, {"notation", "pt"}});
  EXPECT_TRUE(marked) << marked.error().message;
  return marked ? (*marked)["lines"] : json::array();
}

json typed(const char* text) { return {{"text", text}}; }

TEST(FormulaStages, JudgesTheVertexLinesAgainstTheirFormulas) {
  testing::TestService test;
  const json lines = mark(test, {typed("y = x² − 3x + 2"), typed("U = −3/2"), typed("W = −1/4")});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1]["verdict"], "wrong");
  EXPECT_EQ(lines[1]["formula"]["kind"], "vertex-x");
  EXPECT_EQ(lines[1]["formula"]["lines"], json::array({0}));
  EXPECT_EQ(lines[1]["against"], 0);
  EXPECT_EQ(lines[1]["thread"], 1);
  EXPECT_TRUE(lines[1]["witness"].is_object());
  EXPECT_EQ(lines[2]["verdict"], "ok");
  EXPECT_EQ(lines[2]["formula"]["kind"], "vertex-y");
  EXPECT_EQ(lines[2]["thread"], 2);
}

TEST(FormulaStages, NotesALineRightOnceItsLetterIsReplaced) {
  testing::TestService test;
  const json lines = mark(test, {typed("2x + 1 = 5"), typed("2t = 4")});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["verdict"], "unjudged");
  EXPECT_EQ(lines[1]["code"], "letter_changed");
}

TEST(FormulaStages, JudgesTheSlopeAndTheLineThroughTwoPoints) {
  testing::TestService test;
  const json drawn_line{{"text", "y = 2x"}, {"drawn", true}};
  const json lines = mark(test, {typed("A = (1; 2)"), typed("B = (3; 6)"), typed("m = 2"), drawn_line,
                                 typed("y = 2x + 1")});
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2]["verdict"], "ok");
  EXPECT_EQ(lines[2]["formula"], (json{{"kind", "slope"}, {"lines", {0, 1}}}));
  EXPECT_EQ(lines[2]["against"], 1);
  EXPECT_EQ(lines[3]["verdict"], "ok");
  EXPECT_EQ(lines[3]["against"], 1);
  EXPECT_EQ(lines[4]["verdict"], "wrong");
  EXPECT_EQ(lines[4]["against"], 0);
}

// A judging state over a working's document, on the last of the lines.
struct StateOnLastLine {
  testing::WorkingDocument working;
  JudgingState state{working.context};

  StateOnLastLine(std::vector<std::string_view> texts, std::vector<std::size_t> point_lines) {
    state.lines = testing::written_lines(texts);
    state.verdicts.resize(state.lines.size());
    state.point_lines = std::move(point_lines);
    state.index = state.lines.size() - 1;
    state.expression = state.lines.back().text;
  }
};

TEST(FormulaStages, ChecksTheSlopeThroughTheTwoLatestPoints) {
  StateOnLastLine slope({"A = (1; 2)", "B = (3; 6)", "m = 2"}, {0, 1});
  auto found = slope.working.run(find_line_formula(slope.state));
  ASSERT_TRUE(found) << found.error().message;
  ASSERT_TRUE(*found);
  EXPECT_EQ((*found)->formula, (json{{"kind", "slope"}, {"lines", {0, 1}}}));
  EXPECT_EQ((*found)->against, 1u);
  EXPECT_EQ((*found)->outcome, "established");
  EXPECT_FALSE((*found)->conclusion.item_id.empty());

  StateOnLastLine wrong({"A = (1; 2)", "B = (3; 6)", "m = 1/2"}, {0, 1});
  auto refuted = wrong.working.run(find_line_formula(wrong.state));
  ASSERT_TRUE(refuted && *refuted);
  EXPECT_EQ((*refuted)->outcome, "refuted");

  StateOnLastLine one_point({"B = (3; 6)", "m = 2"}, {0});
  auto none = one_point.working.run(find_line_formula(one_point.state));
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

}  // namespace
}  // namespace kelvra::app::formula_stages_test

/*
 * Tests the axis formula and the opposite-sign slip directly, then the whole judging of a drawn
 * axis. The end-to-end cases go through the mark_lines service call or through judge_working, so
 * they also cover how the function is found. Nearly all of them use y = x² − 3x + 2, whose axis is
 * x = 3/2.
 */
#include "app/marking/axis_stage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "app/marking/judge_working.h"
#include "app/testing/service_fixture.h"
#include "core/rational.h"

namespace kelvra::app::axis_stage_test {
namespace {

using nlohmann::json;

core::QuadraticCoefficients quadratic(std::int64_t a, std::int64_t b, std::int64_t c) {
  return {core::rational_from_integer(a), core::rational_from_integer(b), core::rational_from_integer(c)};
}

TEST(AxisStage, WritesTheAxisFormulaAndFindsTheOppositeSign) {
  EXPECT_EQ(axis_formula_text(quadratic(2, -3, 0)), "x=-(-3)/(2·(2))");

  // y = x² − 3x + 2 has its vertex at x = 3/2.
  const auto function = quadratic(1, -3, 2);
  // The value is written in the normal form, without spaces and with "-", however the line itself
  // was typed.
  const json slip{{"kind", "vertex-sign"}, {"right", nullptr}, {"values", {{"axis", "x=-3/2"}}}};
  // The second text has extra spaces and the typographic minus, and still matches. The last has no
  // "=", so there is no value to compare.
  const std::pair<std::string_view, bool> cases[] = {
      {"x = -3/2", true}, {"x=  −3/2 ", true}, {"x = 3/2", false}, {"x = 2", false}, {"x", false},
  };
  for (const auto& [text, found] : cases) {
    const std::optional<core::JsonBox> slip_found = axis_sign_slip(text, function);
    ASSERT_EQ(slip_found.has_value(), found) << text;
    if (found) {
      EXPECT_EQ(*slip_found, slip) << text;
    }
  }
  // Without a vertex no slip is looked for.
  EXPECT_FALSE(axis_sign_slip("x = 0", quadratic(0, 0, 1)));
}

// On failure this returns an empty array, so the size assertion in the calling test stops it
// before it indexes a missing line.
json mark(testing::TestService& test, const json& lines) {
  auto marked = test.run("mark_lines", {{"lines", lines}, {"notation", "pt"}});
  EXPECT_TRUE(marked) << marked.error().message;
  return marked ? (*marked)["lines"] : json::array();
}

TEST(AxisStage, JudgesADrawnAxisAgainstTheFunction) {
  testing::TestService test;
  const json function{{"text", "y = x² − 3x + 2"}};
  const auto drawn = [](const char* text) { return json{{"text", text}, {"drawn", true}}; };

  const json right = mark(test, {function, drawn("x = 3/2")});
  ASSERT_EQ(right.size(), 2u);
  EXPECT_EQ(right[1]["verdict"], "ok");
  EXPECT_EQ(right[1]["formula"]["kind"], "axis");
  // The formula names the 0-based line that gave the function, the same line as "against".
  EXPECT_EQ(right[1]["formula"]["lines"], json::array({0}));
  EXPECT_EQ(right[1]["against"], 0);
  EXPECT_EQ(right[1]["thread"], 0);

  const json sign = mark(test, {function, drawn("x = −3/2")});
  ASSERT_EQ(sign.size(), 2u);
  EXPECT_EQ(sign[1]["verdict"], "wrong");
  EXPECT_TRUE(sign[1]["witness"].is_object());
  EXPECT_EQ(sign[1]["slip"]["kind"], "vertex-sign");
  EXPECT_EQ(sign[1]["slip"]["values"]["axis"], "x=-3/2");

  // 2 is neither 3/2 nor its opposite -3/2, so the line is wrong without a slip.
  const json other = mark(test, {function, drawn("x = 2")});
  ASSERT_EQ(other.size(), 2u);
  EXPECT_EQ(other[1]["verdict"], "wrong");
  EXPECT_TRUE(other[1]["slip"].is_null());

  // Typed, the same line is no axis.
  const json typed = mark(test, {function, {{"text", "x = 3/2"}}});
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_FALSE(typed[1].contains("formula"));
}

// The drawn line is the whole working, so the quadratic can come only from the answer text passed
// to judge_working.
TEST(AxisStage, TakesTheFunctionFromTheAnswerWhenTheWorkingHasNone) {
  testing::TestService test;
  const std::vector<WrittenLine> lines{WrittenLine{"x = 3/2", std::nullopt, false, true}};
  auto judged = test.run_time.run(judge_working(core::lookup_notation("pt"), lines,
                                                std::string("y = x^2 - 3x + 2"), {}, {}));
  ASSERT_TRUE(judged) << judged.error().message;
  const LineVerdict& axis = judged->marking.lines.at(0);
  EXPECT_EQ(axis.verdict, "ok");
  // With no line behind the function, "against" is empty and the formula's "lines" is an empty
  // array, yet the mark still belongs to thread 0.
  EXPECT_FALSE(axis.against);
  EXPECT_EQ(axis.thread, 0u);
  ASSERT_TRUE(axis.formula);
  EXPECT_EQ((**axis.formula)["lines"], json::array());
}

}  // namespace
}  // namespace kelvra::app::axis_stage_test

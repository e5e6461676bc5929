/*
 * Pins down the limits on strokes, the endings that leave a row open, and the lines read from a
 * row's LaTeX. Each test runs a table of cases through one function and names the failing case in
 * its message. The stroke cases stand on both sides of each limit, so moving a limit by one shows
 * up here.
 */
#include "app/marking/row_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvra::app::row_lines_test {
namespace {

using nlohmann::json;

// `count` strokes of `points` points each, every coordinate `value`.
json strokes_of(std::size_t count, std::size_t points, json value = 5) {
  json strokes = json::array();
  for (std::size_t s = 0; s < count; ++s) {
    // The parentheses matter: they choose the constructor that repeats `value` `points` times,
    // where braces would make a list of the two numbers.
    const json list(points, value);
    strokes.push_back({{"x", list}, {"y", list}});
  }
  return strokes;
}

TEST(RowLines, HandStrokesAreCheckedAgainstTheirLimits) {
  // 400 strokes of 50 points are exactly 20,000; one more point in the last stroke makes 20,001
  // while the stroke count stays at its limit, so only the total can cause the refusal.
  json over_points = strokes_of(400, 50);
  over_points[399]["x"].push_back(5);
  over_points[399]["y"].push_back(5);
  const json million(1'000'000, 5);
  const struct {
    const char* name;
    json args;
  } refused[] = {
      {"no strokes", json::object()},
      {"strokes not a list", {{"strokes", {{"x", {1}}, {"y", {1}}}}}},
      {"empty", {{"strokes", json::array()}}},
      {"401 strokes", {{"strokes", strokes_of(401, 1)}}},
      {"20,001 points", {{"strokes", over_points}}},
      {"x of 3, y of 2", {{"strokes", json::array({{{"x", {1, 2, 3}}, {"y", {1, 2}}}})}}},
      {"-0.5", {{"strokes", json::array({{{"x", {1}}, {"y", {-0.5}}}})}}},
      {"10,000.5", {{"strokes", json::array({{{"x", {10'000.5}}, {"y", {1}}}})}}},
      {"a text in x", {{"strokes", json::array({{{"x", {1, "2"}}, {"y", {1, 2}}}})}}},
      {"a million points", {{"strokes", json::array({{{"x", million}, {"y", million}}})}}},
  };
  for (const auto& [name, args] : refused) {
    auto read = read_hand_strokes(args);
    ASSERT_FALSE(read) << name;
    EXPECT_EQ(read.error().code, "invalid_request") << name;
    // One code and one message serve every kind of refusal, so callers cannot tell from them which
    // limit was passed.
    EXPECT_EQ(read.error().message, "Supply the strokes of the row.") << name;
  }

  auto at_limits = read_hand_strokes({{"strokes", strokes_of(400, 50)}});
  ASSERT_TRUE(at_limits);
  EXPECT_EQ(at_limits->size(), 400u);
  // Both ends of the range, 0 and 10,000, are accepted, and -0.0 counts as zero although -0.5 is
  // refused.
  auto edges = read_hand_strokes({{"strokes", json::array({{{"x", {0, -0.0, 10'000}}, {"y", {10'000, 0, 2.5}}}})}});
  ASSERT_TRUE(edges);
  EXPECT_EQ(*edges, (std::vector<HandStroke>{{{0.0, -0.0, 10'000.0}, {10'000.0, 0.0, 2.5}}}));
}

TEST(RowLines, RowIsFinished) {
  // A surplus closing bracket, as in "x+1)", does not keep a row open.
  for (const char* text : {"x=2", "x=2  \n", "(x+1)(x-1)=0", "x+1)", "\\frac{1}{2}", "x^{2}", "x ∈ [0, 1]"}) {
    EXPECT_TRUE(is_row_finished(text)) << text;
  }
  // Each open ending has its case here, followed by one with white space after the sign and one
  // unclosed bracket of each kind.
  for (const char* text : {"", " \t", "x+", "x-", "x·", "x÷", "x<", "x=", "x>", "x≤", "x≥", "x≠", "x±", "x^", "x/",
                           "f(", "x,", "a∧", "a∨", "2x = ", "(x+1", "[0, 1", "\\frac{1}{2"}) {
    EXPECT_FALSE(is_row_finished(text)) << text;
  }
}

TEST(RowLines, RowLinesOfAReading) {
  const struct {
    // `above` decides between two readings of the same start: "=" is dropped without a row above
    // and kept under one. Texts with nothing past the "=" signs give no lines either way.
    std::string latex;
    std::optional<std::string> above;
    std::vector<std::string> lines;
  } cases[] = {
      {"2x+1=5", std::nullopt, {"2x+1=5"}},
      {"$x=2$", std::nullopt, {"x=2"}},
      {"\\frac{1}{2}x=3", std::nullopt, {"(1)/(2)x=3"}},
      {"2x+1=5 \\quad x=2", std::nullopt, {"2x+1=5", "x=2"}},
      // Without a row above, the leading "=" signs go.
      {"= =2x=4", std::nullopt, {"2x=4"}},
      // The row above is context: its own line is not answered.
      {"2x=4", "2x+1=5", {"2x=4"}},
      {"=4", "2x", {"=4"}},
      {"", std::nullopt, {}},
      {"   ", "x=1", {}},
      {"==", std::nullopt, {}},
      {" = ", "x=1", {}},
  };
  for (const auto& [latex, above, lines] : cases) {
    EXPECT_EQ(read_row_lines(latex, above), lines) << latex << " under " << above.value_or("nothing");
  }
}

}  // namespace
}  // namespace kelvra::app::row_lines_test

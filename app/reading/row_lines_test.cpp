/*
 * Checks what a row written on the screen may contain and what comes out of its reading. Stroke
 * lists are tested at and just past their limits, once through the arguments of a command and once
 * directly, and both routes must refuse with the same message. The remaining cases cover whether a
 * row looks finished and which lines its LaTeX yields, with and without a row above.
 */
#include "app/reading/row_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/commands/hand_reading_arms.h"

namespace kelvra::app::row_lines_test {
namespace {

using nlohmann::json;

// `count` strokes of `points` points each, every coordinate `value`.
json strokes_of(std::size_t count, std::size_t points, json value = 5) {
  json strokes = json::array();
  for (std::size_t s = 0; s < count; ++s) {
    // The parentheses matter: they make an array of `points` copies of the value, where braces
    // would make a list of two items.
    const json list(points, value);
    strokes.push_back({{"x", list}, {"y", list}});
  }
  return strokes;
}

TEST(RowLines, HandStrokesAreCheckedAgainstTheirLimits) {
  // 400 strokes of 50 points are exactly 20,000. One more value on both axes of the last stroke
  // makes 20,001 while its lists stay equally long, so only the total can be the reason for
  // refusing.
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
    EXPECT_EQ(read.error().message, "Supply the strokes of the row.") << name;
  }

  // Both limits are reached at once and still accepted, so they are inclusive.
  auto at_limits = read_hand_strokes({{"strokes", strokes_of(400, 50)}});
  ASSERT_TRUE(at_limits);
  EXPECT_EQ(at_limits->size(), 400u);
  // Negative zero passes because it does not compare below 0, and 10,000 is itself allowed.
  auto edges = read_hand_strokes({{"strokes", json::array({{{"x", {0, -0.0, 10'000}}, {"y", {10'000, 0, 2.5}}}})}});
  ASSERT_TRUE(edges);
  EXPECT_EQ(*edges, (std::vector<HandStroke>{{{0.0, -0.0, 10'000.0}, {10'000.0, 0.0, 2.5}}}));
}

// Here the list is passed bare, without the "strokes" key around it. The second case uses the
// array form, where the first list is x and the second is y.
TEST(RowLines, RowStrokes) {
  nlohmann::json many = nlohmann::json::array();
  for (int k = 0; k < 400; ++k) many.push_back({{"x", {1}}, {"y", {1}}});
  nlohmann::json too_many = many;
  too_many.push_back({{"x", {1}}, {"y", {1}}});
  // One stroke may use up the whole allowance of 20,000 points, as the limit is on the row; a
  // second stroke with a single point then goes over it.
  nlohmann::json points = nlohmann::json::array();
  for (int k = 0; k < 20'000; ++k) points.push_back(5);
  const struct {
    nlohmann::json strokes;
    bool kept;
  } cases[] = {
      {nlohmann::json::array({{{"x", {1, 2.5}}, {"y", {3, -0.0}}}}), true},
      {nlohmann::json::array({nlohmann::json::array({{0, 10000}, {0, 0}})}), true},
      {many, true},
      {too_many, false},
      {nlohmann::json::array({{{"x", points}, {"y", points}}}), true},
      {nlohmann::json::array({{{"x", points}, {"y", points}}, {{"x", {1}}, {"y", {1}}}}), false},
      {nlohmann::json::array(), false},
      {nullptr, false},
      {nlohmann::json::array({{{"x", {1, 2}}, {"y", {1}}}}), false},
      {nlohmann::json::array({{{"x", nlohmann::json::array()}, {"y", nlohmann::json::array()}}}), false},
      {nlohmann::json::array({{{"x", {10001}}, {"y", {1}}}}), false},
      {nlohmann::json::array({{{"x", {-1}}, {"y", {1}}}}), false},
      {nlohmann::json::array({{{"x", {1e300}}, {"y", {1}}}}), false},
      {nlohmann::json::array({{{"x", {"1"}}, {"y", {1}}}}), false},
  };
  for (const auto& [strokes, kept] : cases) {
    auto read = marking_read_row_strokes(strokes);
    // The dump is cut to 120 characters, because some cases hold tens of thousands of numbers.
    EXPECT_EQ(read.has_value(), kept) << strokes.dump().substr(0, 120);
    if (!read) {
      EXPECT_EQ(read.error().message, "Supply the strokes of the row.");
    }
  }
}

// Only brackets left open count against a row: "x+1)" brings the balance to -1 and still passes.
TEST(RowLines, RowIsFinished) {
  for (const char* text : {"x=2", "x=2  \n", "(x+1)(x-1)=0", "x+1)", "\\frac{1}{2}", "x^{2}", "x ∈ [0, 1]"}) {
    EXPECT_TRUE(is_row_finished(text)) << text;
  }
  // Apart from the blank texts, these fail for one of two reasons: the last sign after trimming
  // asks for more, as in "2x = ", or a bracket is still open, as in "\\frac{1}{2", where the count
  // of braces ends at 1.
  for (const char* text : {"", " \t", "x+", "x-", "x·", "x÷", "x<", "x=", "x>", "x≤", "x≥", "x≠", "x±", "x^", "x/",
                           "f(", "x,", "a∧", "a∨", "2x = ", "(x+1", "[0, 1", "\\frac{1}{2"}) {
    EXPECT_FALSE(is_row_finished(text)) << text;
  }
}

// With a row above, that row is element 0 and the new one element 1, and only lines whose sources
// lie in element 1 are answered. Leading "=" signs are then kept, so "=4" under "2x" stays "=4",
// while alone "= =2x=4" loses both signs. A row of nothing but "=" signs or blanks gives no lines
// in either case.
TEST(RowLines, RowLinesOfAReading) {
  const struct {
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

/*
 * Pins down how the lines of a page are read from JSON, kept and turned into text. The builders at
 * the top make input that is valid by default, so a case spoils just the part it is about. The
 * first tests send that input through read_page_lines and read_page_ink and compare values or
 * exact refusal messages. The later ones start from drawing elements, ink or stored lines and
 * check the text, codes and names that come out, with one set of used names passed in to be
 * filled.
 */
#include "app/marking/page_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace kelvra::app::page_lines_test {
namespace {

// The refusals are compared letter for letter, so these strings, spelling included, must match
// what the reader answers.
constexpr std::string_view kLinesRequired = "Supply the lines of the page.";
constexpr std::string_view kDrawingRefused = "A drawing names its referencial and the ink drawn on it.";
constexpr std::string_view kRowInkRefused = "The ink of a row is not a drawing the page can keep.";

// The default is one stroke of two points, (1, 2) and (3, 4), on a 100 by 100 canvas. It passes
// for a row and for a drawing alike.
nlohmann::json ink(nlohmann::json strokes = nlohmann::json::array({"1 2 3 4"})) {
  return {{"strokes", std::move(strokes)}, {"width", 100}, {"height", 100}};
}

nlohmann::json drawing(nlohmann::json referencial, nlohmann::json drawn = ink()) {
  return {{"drawing", {{"referencial", std::move(referencial)}, {"ink", std::move(drawn)}}}};
}

// Both axes get the same range, so frame(-10, 10, 5) is a square grid with x and y from -10 to 10.
nlohmann::json frame(std::int64_t low, std::int64_t high, std::int64_t step) {
  return {{"x", {low, high}}, {"y", {low, high}}, {"step", step}};
}

// A null confidence stands for none sent: the line is still read and its confidence stays empty.
nlohmann::json row(nlohmann::json read, nlohmann::json confidence = nullptr, nlohmann::json drawn = ink()) {
  return {{"read", std::move(read)}, {"ink", std::move(drawn)}, {"confidence", std::move(confidence)}};
}

// "x" repeated: a text of n characters.
std::string text_of(std::size_t n, std::string_view character = "x") {
  // The count is of repetitions, not bytes: text_of(240, "é") is 480 bytes in UTF-8. That is what
  // lets the tests tell a limit in characters from a limit in bytes.
  std::string text;
  for (std::size_t k = 0; k < n; ++k) text += character;
  return text;
}

TEST(PageLines, EachFormOfALineAndItsRefusals) {
  // Seven lines in their three forms, several right at a limit: 1,024 characters for a row and 240
  // two-byte characters for a typed line. The surrounding spaces must be gone from what is kept.
  auto read = read_page_lines(nlohmann::json::array(
      {"  2x + 1 = 5 ", drawing(frame(-10, 10, 5)), row(" x = 2 ", 0.5), row(text_of(1024), 1),
       row("x", -0.0), nlohmann::json{{"read", "y"}, {"ink", ink()}, {"corrected", true}}, text_of(240, "é")}));
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->size(), 7u);
  EXPECT_EQ(std::get<TypedPageLine>((*read)[0]).text, "2x + 1 = 5");
  EXPECT_EQ(std::get<DrawingPageLine>((*read)[1]).referencial, (Referencial{{-10, 10}, {-10, 10}, 5}));
  const auto& hand = std::get<RowPageLine>((*read)[2]);
  EXPECT_EQ(hand.read, "x = 2");
  EXPECT_EQ(hand.confidence, 0.5);
  EXPECT_FALSE(hand.corrected);
  EXPECT_EQ(std::get<RowPageLine>((*read)[3]).confidence, 1.0);
  // -0.0 equals 0.0 in a comparison, so only the sign bit shows that the minus was dropped.
  EXPECT_FALSE(std::signbit(*std::get<RowPageLine>((*read)[4]).confidence));
  EXPECT_TRUE(std::get<RowPageLine>((*read)[5]).corrected);

  // The refused frames are -10 to 10 by 3, a length of 20 that 3 does not divide; 0 to 70 by 1,
  // which takes 70 steps; and 1 to 10 by 2, a length of 9. The other cases spoil the text, the ink
  // or the type of the line.
  const struct {
    nlohmann::json line;
    std::string_view message;
  } refused[] = {
      {text_of(241), "A line holds at most 240 characters."},
      {"   ", kLinesRequired},
      {row(text_of(1025)), "A line read from the pen holds at most 1,024 characters."},
      {row(" "), kLinesRequired},
      {nlohmann::json{{"ink", ink()}}, kLinesRequired},
      {7, kLinesRequired},
      {drawing(frame(-10, 10, 3)), kDrawingRefused},
      {drawing(frame(0, 70, 1)), kDrawingRefused},
      {drawing(frame(1, 10, 2)), kDrawingRefused},
      {drawing(nullptr), kDrawingRefused},
      {drawing(frame(0, 10, 1), ink(nlohmann::json::array({"1 2 3"}))), kDrawingRefused},
      {row("x", nullptr, nullptr), kRowInkRefused},
      {row("x", nullptr, ink(nlohmann::json::array({"1 -2"}))), kRowInkRefused},
  };
  for (const auto& [line, message] : refused) {
    // The bad line comes after a good one, so the test also shows that a single refused line
    // refuses the whole page.
    auto answer = read_page_lines(nlohmann::json::array({"x = 1", line}));
    ASSERT_FALSE(answer) << line.dump();
    EXPECT_EQ(answer.error().code, "invalid_request");
    EXPECT_EQ(answer.error().message, message) << line.dump();
  }
  EXPECT_EQ(read_page_lines(nlohmann::json::object()).error().message, kLinesRequired);
}

// A confidence that is out of range or of the wrong type is dropped and the line is kept. 1.5,
// -0.1 and the string "0.9" all end as no value, while the ends 0 and 1 are accepted.
TEST(PageLines, ConfidenceIsANumberFromZeroToOne) {
  const struct {
    nlohmann::json sent;
    std::optional<double> kept;
  } cases[] = {
      {0, 0.0}, {1, 1.0}, {0.25, 0.25}, {1.5, std::nullopt}, {-0.1, std::nullopt}, {"0.9", std::nullopt},
      {nullptr, std::nullopt}, {1e300, std::nullopt},
  };
  for (const auto& [sent, kept] : cases) {
    auto read = read_page_lines(nlohmann::json::array({row("x", sent)}));
    ASSERT_TRUE(read);
    EXPECT_EQ(std::get<RowPageLine>(read->front()).confidence, kept) << sent.dump();
  }
}

TEST(PageLines, InkLimits) {
  // 400 strokes are the most that is kept; the extra one in too_many makes 401 and is refused.
  nlohmann::json many = nlohmann::json::array();
  for (int k = 0; k < 400; ++k) many.push_back("1 1");
  nlohmann::json too_many = many;
  too_many.push_back("1 1");
  // 24,000 characters of stroke text in all: 400 strokes of 60.
  const std::string sixty = text_of(14, "1 1 ") + "1 1 ";  // 60 characters, whole pairs
  // Checks the arithmetic the next cases rest on: 14 times 4 characters and 4 more make 60, and
  // 400 of these make exactly 24,000.
  ASSERT_EQ(sixty.size(), 60u);
  nlohmann::json full = nlohmann::json::array();
  for (int k = 0; k < 400; ++k) full.push_back(sixty);
  nlohmann::json over = full;
  // The numbers still pair up, 30 of them in the stroke, so only the length can cause the refusal:
  // 399 times 60 plus 61 is 24,001.
  over.back() = text_of(14, "1 1 ") + "1 111";  // 61 characters
  // Coordinates and sizes are whole numbers from 0 to 10,000, so 10,001, 2.9 and -1 are refused.
  // An empty stroke is accepted, a null y counts as not sent, and styles must be known words, one
  // for each stroke.
  const struct {
    nlohmann::json ink;
    bool kept;
  } cases[] = {
      {ink(many), true},
      {ink(too_many), false},
      {ink(full), true},
      {ink(over), false},
      {ink(nlohmann::json::array({"0 0 10000 10000"})), true},
      {ink(nlohmann::json::array({"0 0 10001 0"})), false},
      {ink(nlohmann::json::array({"0 0 2.9 0"})), false},
      {ink(nlohmann::json::array({"1 2 3"})), false},
      {ink(nlohmann::json::array({""})), true},
      {ink(nlohmann::json::array({7})), false},
      {{{"strokes", {"1 1"}}, {"width", 10000}, {"height", 0}}, true},
      {{{"strokes", {"1 1"}}, {"width", 10001}, {"height", 1}}, false},
      {{{"strokes", {"1 1"}}, {"width", 2.9}, {"height", 1}}, false},
      {{{"strokes", {"1 1"}}, {"width", 1e300}, {"height", 1}}, false},
      {{{"strokes", {"1 1"}}, {"width", -1}, {"height", 1}}, false},
      {{{"strokes", {"1 1"}}, {"width", 1}, {"height", 1}, {"x", 10000}, {"y", nullptr}}, true},
      {{{"strokes", {"1 1"}}, {"width", 1}, {"height", 1}, {"x", -3}}, false},
      {{{"strokes", {"1 1", "2 2"}}, {"width", 1}, {"height", 1}, {"styles", {"mi", "bu"}}}, true},
      {{{"strokes", {"1 1", "2 2"}}, {"width", 1}, {"height", 1}, {"styles", {"mi"}}}, false},
      {{{"strokes", {"1 1"}}, {"width", 1}, {"height", 1}, {"styles", {"zz"}}}, false},
  };
  for (const auto& [sent, kept] : cases) {
    // The dump is cut to 120 characters because the fullest inks would print some 24,000 on a
    // failure.
    EXPECT_EQ(read_page_ink(sent, false).has_value(), kept) << sent.dump().substr(0, 120);
  }
  // A drawing's strokes are read onto its canvas, so it has one.
  EXPECT_FALSE(read_page_ink({{"strokes", {"1 1"}}, {"width", 10}, {"height", 0}}, true));
  // The flag says whether the ink belongs to a drawing, and with it which of the two refusals is
  // answered.
  EXPECT_EQ(read_page_ink(nullptr, true).error().message, kDrawingRefused);
  EXPECT_EQ(read_page_ink(nullptr, false).error().message, kRowInkRefused);
}

DrawingElement point_at(double x, double y) { return DrawingElement{DrawingElementKind::point, {{x, y}}}; }

TEST(PageLines, DrawingElementsAsLines) {
  const std::vector<ExpectedPoint> expected = {{"A", 3, 2}, {"B", 2, 3}};
  std::set<std::string> used;
  // The first (3, 2) is A's exactly; the second takes B exchanged; the
  // third finds every name used.
  const auto lines = drawing_elements_to_lines(
      {point_at(3, 2), point_at(3, 2), point_at(3, 2), DrawingElement{DrawingElementKind::point_off, {}},
       DrawingElement{DrawingElementKind::line, {{0, 1}, {2, 5}}},
       DrawingElement{DrawingElementKind::line_off, {}},
       DrawingElement{DrawingElementKind::curve, {{-1, 1}, {0, 0}, {1, 1}}},
       DrawingElement{DrawingElementKind::curve_off, {}}, DrawingElement{DrawingElementKind::curve_back, {}}},
      expected, used);
  // The line through (0, 1) and (2, 5) has slope (5 - 1) / (2 - 0) = 2 and meets the y axis at 1,
  // hence "y=2x+1". Elements that could not be read as a shape keep a plain word and carry their
  // reason as a code.
  const std::vector<DrawnLine> want = {
      {"A(3;2)", std::nullopt, "A"},
      {"B(3;2)", std::nullopt, "B"},
      {"(3;2)", std::nullopt, std::nullopt},
      {"ponto", "drawing_off", std::nullopt},
      {"y=2x+1", std::nullopt, std::nullopt},
      {"reta", "drawing_line_off", std::nullopt},
      {"curva (-1;1) (0;0) (1;1)", std::nullopt, std::nullopt},
      {"curva", "drawing_curve_off", std::nullopt},
      {"curva", "drawing_curve_back", std::nullopt},
  };
  EXPECT_EQ(lines, want);
  EXPECT_EQ(used, (std::set<std::string>{"A", "B"}));

  // A changed sign of x or of y finds a name too, after every exact match.
  std::set<std::string> fresh;
  // Neither point matches exactly. (-2, 3) takes C by a change of sign in x, so (2, -3) passes
  // over C and takes D by a change of sign in y.
  EXPECT_EQ(drawing_elements_to_lines({point_at(-2, 3), point_at(2, -3)}, {{"C", 2, 3}, {"D", 2, 3}}, fresh).at(1).text,
            "D(2;-3)");
}

TEST(PageLines, PointCoordinatesTruncateAndSaturate) {
  // Converting an out-of-range double to an integer is undefined in C++, so the ends are pinned.
  // The literal 9223372036854775807.0 rounds up to 2^63, one more than the largest value, and must
  // saturate too.
  constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
  const struct {
    double value;
    std::int64_t whole;
  } cases[] = {
      {2.9, 2}, {-2.9, -2}, {std::nan(""), 0}, {1e300, kMax}, {-1e300, kMin},
      {std::numeric_limits<double>::infinity(), kMax}, {9223372036854775807.0, kMax},
  };
  for (const auto& [value, whole] : cases) EXPECT_EQ(truncate_coordinate(value), whole) << value;
  std::set<std::string> used;
  EXPECT_EQ(drawing_elements_to_lines({point_at(2.9, std::nan(""))}, {}, used).front().text, "(2;0)");
}

TEST(PageLines, DrawingInkReadOnItsFrame) {
  // A 60 by 60 canvas over x and y from -3 to 3: ten canvas units a step,
  // y upward on the grid. A short stroke at the canvas centre is the point
  // (0, 0); a stroke across from the lower left to the upper right is y = x.
  PageInk drawn{{"30 30 31 31", "0 60 20 40 40 20 60 0"}, 60, 60, {}, {}, {}};
  const auto elements = marking_read_drawing(drawn, Referencial{{-3, 3}, {-3, 3}, 1});
  std::set<std::string> used;
  const auto lines = drawing_elements_to_lines(elements, {{"O", 0, 0}}, used);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "O(0;0)");
  EXPECT_EQ(lines[1].text, "y=x");
}

TEST(PageLines, StoredLinesReadBack) {
  MarkedLine drawn;
  drawn.text = "o desenho";
  drawn.joined = true;
  drawn.kind = "drawn";
  drawn.mark.code = "drawing_photo";
  EXPECT_EQ(stored_line_to_written(drawn), (WrittenLine{"o desenho", "drawing_photo", true, true}));
  // "wrong" is a result of judging, not a reason the drawing went unread, so it must not come back
  // as a reading problem.
  drawn.mark.code = "wrong";
  EXPECT_EQ(stored_line_to_written(drawn).reading_problem, std::nullopt);
  MarkedLine typed;
  typed.text = "x = 2";
  typed.kind = "line";
  typed.mark.code = "drawing_off";  // only a drawn line keeps its code
  EXPECT_EQ(stored_line_to_written(typed), (WrittenLine{"x = 2", std::nullopt, false, false}));

  // A check line is recognised by its text, a drawn one by the last flag.
  EXPECT_EQ(written_line_kind(WrittenLine{"x = (2) : 2 + 1 = 3", {}, true, false}), "check");
  EXPECT_EQ(written_line_kind(WrittenLine{"(2;3)", {}, true, true}), "drawn");
  EXPECT_EQ(written_line_kind(WrittenLine{"x = 2", {}, true, false}), "line");
}

TEST(PageLines, WrittenLineText) {
  EXPECT_EQ(read_written_line_text({{"text", "  x  "}}).value(), "x");
  EXPECT_EQ(read_written_line_text({{"text", text_of(240, "€")}}).value(), text_of(240, "€"));
  // Blank, empty, non-text and absent values share one answer.
  for (const nlohmann::json& object : {nlohmann::json{{"text", "   "}}, nlohmann::json{{"text", ""}},
                                       nlohmann::json{{"text", 3}}, nlohmann::json::object()}) {
    auto read = read_written_line_text(object);
    ASSERT_FALSE(read) << object.dump();
    EXPECT_EQ(read.error().message, "Write the line: an empty line is not kept.");
  }
  auto long_line = read_written_line_text({{"text", text_of(241, "€")}});
  ASSERT_FALSE(long_line);
  EXPECT_EQ(long_line.error().message, "A line holds at most 240 characters.");
}

}  // namespace
}  // namespace kelvra::app::page_lines_test

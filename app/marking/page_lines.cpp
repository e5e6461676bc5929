#include "app/marking/page_lines.h"

#include <cmath>
#include <expected>
#include <limits>
#include <string_view>
#include <utility>

#include "app/marking/stroke_points.h"
#include "app/reading/written_lines.h"
#include "core/drawing/answer_texts.h"
#include "core/drawing/drawing_frames.h"
#include "core/json/member.h"
#include "core/text/trim.h"
#include "core/text/utf8.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kPageLinesRequired = "Supply the lines of the page.";
constexpr std::string_view kDrawingRefused = "A drawing names its referencial and the ink drawn on it.";
constexpr std::string_view kRowInkRefused = "The ink of a row is not a drawing the page can keep.";
constexpr std::string_view kLineTextRequired = "Write the line: an empty line is not kept.";
// Each bound names itself, so a line refused for its length never reads as
// one refused for being empty.
constexpr std::string_view kLineTooLong = "A line holds at most 240 characters.";
static_assert(kWrittenLineCharacterLimit == 240, "the sentence names the bound");
constexpr std::string_view kRowReadingTooLong = "A line read from the pen holds at most 1,024 characters.";
static_assert(kRowReadingCharacterLimit == 1'024, "the sentence names the bound");
constexpr std::string_view kMarkedLineTooLong = "A line to mark holds at most 1,024 characters.";
constexpr std::string_view kPageTooLong = "A page holds at most 100 lines.";
static_assert(kPageLineLimit == 100, "the sentence names the bound");
constexpr std::string_view kTooManyLinesToMark = "A request to mark holds at most 1,000 lines.";
static_assert(kLinesToMarkLimit == 1'000, "the sentence names the bound");

// A pen style: thickness (fine, medium, bold), then colour (ink, blue,
// green, violet).
constexpr std::string_view kStyleThickness = "fmb";
constexpr std::string_view kStyleColour = "iugv";

std::optional<std::int64_t> ink_integer(const nlohmann::json& value) {
  const auto number = core::json_as_unsigned(value);
  if (!number || *number > static_cast<std::uint64_t>(kInkCoordinateLimit)) return std::nullopt;
  return static_cast<std::int64_t>(*number);
}

// An absent or null member is none; any other value must be an ink integer.
bool read_optional_ink_integer(const nlohmann::json& ink, std::string_view key, std::optional<std::int64_t>& out) {
  const nlohmann::json& member = core::json_member_or_null(ink, key);
  if (member.is_null()) return true;
  out = ink_integer(member);
  return out.has_value();
}

// Whole numbers from 0 to kInkCoordinateLimit parted by spaces, an even
// count of them.
bool stroke_text_is_whole_pairs(std::string_view text) {
  std::size_t numbers = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    std::int64_t value = 0;
    std::size_t digits = 0;
    for (; at < text.size() && text[at] != ' '; ++at) {
      const char c = text[at];
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
      if (value > kInkCoordinateLimit) return false;
      ++digits;
    }
    if (digits == 0) return false;
    ++numbers;
  }
  return numbers % 2 == 0;
}

bool style_is_known(const nlohmann::json& style) {
  if (!style.is_string()) return false;
  const auto& text = style.get_ref<const std::string&>();
  return text.size() == 2 && kStyleThickness.find(text[0]) != std::string_view::npos &&
         kStyleColour.find(text[1]) != std::string_view::npos;
}

std::optional<PageInk> read_ink(const nlohmann::json& ink, bool drawing) {
  if (!ink.is_object()) return std::nullopt;
  PageInk read;
  const nlohmann::json& strokes = core::json_member_or_null(ink, "strokes");
  if (!strokes.is_array() || strokes.size() > kInkStrokeLimit) return std::nullopt;
  std::size_t characters = 0;
  read.strokes.reserve(strokes.size());
  for (const nlohmann::json& stroke : strokes) {
    if (!stroke.is_string()) return std::nullopt;
    const auto& text = stroke.get_ref<const std::string&>();
    characters += core::count_scalars(text);
    if (characters > kInkStrokeCharacterLimit || !stroke_text_is_whole_pairs(text)) return std::nullopt;
    read.strokes.push_back(text);
  }
  const auto width = ink_integer(core::json_member_or_null(ink, "width"));
  const auto height = ink_integer(core::json_member_or_null(ink, "height"));
  if (!width || !height) return std::nullopt;
  if (drawing && (*width == 0 || *height == 0)) return std::nullopt;
  read.width = *width;
  read.height = *height;
  if (!read_optional_ink_integer(ink, "x", read.x) || !read_optional_ink_integer(ink, "y", read.y)) {
    return std::nullopt;
  }
  const nlohmann::json& styles = core::json_member_or_null(ink, "styles");
  if (!styles.is_null()) {
    if (!styles.is_array() || styles.size() != read.strokes.size()) return std::nullopt;
    std::vector<std::string> kept;
    kept.reserve(styles.size());
    for (const nlohmann::json& style : styles) {
      if (!style_is_known(style)) return std::nullopt;
      kept.push_back(style.get<std::string>());
    }
    read.styles = std::move(kept);
  }
  return read;
}

// A trimmed text of 1 to `limit` characters, or none.
// Why a text was not taken: there was none, or it is past its bound.
enum class TextRefused { missing, too_long };

std::expected<std::string, TextRefused> bounded_text(const nlohmann::json& value, std::size_t limit) {
  if (!value.is_string()) return std::unexpected(TextRefused::missing);
  std::string text = core::trimmed_utf8(value.get_ref<const std::string&>());
  if (text.empty()) return std::unexpected(TextRefused::missing);
  if (core::count_scalars(text) > limit) return std::unexpected(TextRefused::too_long);
  return text;
}

AppError text_refusal(TextRefused refused, std::string_view missing, std::string_view too_long) {
  return invalid_request_error(refused == TextRefused::missing ? missing : too_long);
}

std::optional<double> usable_confidence(const nlohmann::json& value) {
  if (!value.is_number()) return std::nullopt;
  const double confidence = value.get<double>();
  if (!std::isfinite(confidence) || confidence < 0.0 || confidence > 1.0) return std::nullopt;
  return confidence == 0.0 ? 0.0 : confidence;  // -0 reads as 0
}

core::DrawingGrid referencial_grid(const Referencial& referencial) {
  return core::DrawingGrid{referencial.x[0], referencial.x[1], referencial.y[0], referencial.y[1], referencial.step};
}

Result<PageLine> read_drawing_line(const nlohmann::json& drawing) {
  auto referencial = wire_read_referencial_value(core::json_member_or_null(drawing, "referencial"));
  if (!referencial) return std::unexpected(invalid_request_error(kDrawingRefused));
  auto ink = read_page_ink(core::json_member_or_null(drawing, "ink"), true);
  if (!ink) return std::unexpected(std::move(ink.error()));
  if (!core::is_valid_referencial(referencial_grid(*referencial))) {
    return std::unexpected(invalid_request_error(kDrawingRefused));
  }
  return DrawingPageLine{*referencial, std::move(*ink)};
}

Result<PageLine> read_page_line(const nlohmann::json& line) {
  if (line.is_string()) {
    auto text = bounded_text(line, kWrittenLineCharacterLimit);
    if (!text) return std::unexpected(text_refusal(text.error(), kPageLinesRequired, kLineTooLong));
    return TypedPageLine{std::move(*text)};
  }
  const nlohmann::json& drawing = core::json_member_or_null(line, "drawing");
  if (!drawing.is_null()) return read_drawing_line(drawing);
  auto read = bounded_text(core::json_member_or_null(line, "read"), kRowReadingCharacterLimit);
  if (!read) return std::unexpected(text_refusal(read.error(), kPageLinesRequired, kRowReadingTooLong));
  auto ink = read_page_ink(core::json_member_or_null(line, "ink"), false);
  if (!ink) return std::unexpected(std::move(ink.error()));
  const nlohmann::json& corrected = core::json_member_or_null(line, "corrected");
  return RowPageLine{std::move(*read), std::move(*ink), usable_confidence(core::json_member_or_null(line, "confidence")),
                     corrected.is_boolean() && corrected.get<bool>()};
}

DrawingElement element_of(const core::StrokeReading& reading) {
  using core::StrokeReadingKind;
  DrawingElement element;
  switch (reading.kind) {
    case StrokeReadingKind::point: element.kind = DrawingElementKind::point; break;
    case StrokeReadingKind::dot: element.kind = DrawingElementKind::point_off; break;
    case StrokeReadingKind::line: element.kind = DrawingElementKind::line; break;
    case StrokeReadingKind::line_off: element.kind = DrawingElementKind::line_off; break;
    case StrokeReadingKind::curve: element.kind = DrawingElementKind::curve; break;
    case StrokeReadingKind::too_few: element.kind = DrawingElementKind::curve_off; break;
    case StrokeReadingKind::back: element.kind = DrawingElementKind::curve_back; break;
  }
  element.points.reserve(reading.points.size());
  for (const core::LatticePoint& point : reading.points) {
    element.points.push_back(core::DrawingPoint{static_cast<double>(point.x), static_cast<double>(point.y)});
  }
  return element;
}

core::LatticePoint lattice_point(const core::DrawingPoint& point) {
  return core::LatticePoint{truncate_coordinate(point.x), truncate_coordinate(point.y)};
}

std::string pair_text(const core::LatticePoint& point) {
  return "(" + std::to_string(point.x) + ";" + std::to_string(point.y) + ")";
}

// The expected point a drawn point stands for: an exact match first, then
// the first expected point it matches exchanged or with one sign changed.
const ExpectedPoint* matching_point(const core::DrawingPoint& drawn, const std::vector<ExpectedPoint>& expected,
                                    const std::set<std::string>& used) {
  for (const ExpectedPoint& point : expected) {
    if (!used.contains(point.name) && point.x == drawn.x && point.y == drawn.y) return &point;
  }
  for (const ExpectedPoint& point : expected) {
    if (used.contains(point.name)) continue;
    const bool exchanged = point.x == drawn.y && point.y == drawn.x;
    const bool x_sign = point.x == -drawn.x && point.y == drawn.y;
    const bool y_sign = point.x == drawn.x && point.y == -drawn.y;
    if (exchanged || x_sign || y_sign) return &point;
  }
  return nullptr;
}

DrawnLine marked_off(std::string text, std::string code) { return DrawnLine{std::move(text), std::move(code), {}}; }

}  // namespace

Result<void> check_page_line_count(const nlohmann::json& lines) {
  if (lines.is_array() && lines.size() > kPageLineLimit) return std::unexpected(invalid_request_error(kPageTooLong));
  return {};
}

Result<void> check_lines_to_mark(const nlohmann::json& lines) {
  if (!lines.is_array()) return {};
  if (lines.size() > kLinesToMarkLimit) return std::unexpected(invalid_request_error(kTooManyLinesToMark));
  for (const nlohmann::json& line : lines) {
    const std::string* text = core::json_text_member(line, "text");
    if (text == nullptr) continue;
    if (auto fits = check_line_to_mark(*text); !fits) return fits;
  }
  return {};
}

Result<void> check_line_to_mark(std::string_view text) {
  if (core::count_scalars(text) > kRowReadingCharacterLimit) {
    return std::unexpected(invalid_request_error(kMarkedLineTooLong));
  }
  return {};
}

void mark_unsent(std::vector<LineVerdict>& marks, std::size_t lines) {
  while (marks.size() < lines) marks.push_back(verdict_with_code(std::string(kTooLongCode)));
}

Result<PageInk> read_page_ink(const nlohmann::json& ink, bool drawing) {
  auto read = read_ink(ink, drawing);
  if (!read) return std::unexpected(invalid_request_error(drawing ? kDrawingRefused : kRowInkRefused));
  return std::move(*read);
}

Result<std::vector<PageLine>> read_page_lines(const nlohmann::json& lines) {
  if (!lines.is_array()) return std::unexpected(invalid_request_error(kPageLinesRequired));
  std::vector<PageLine> read;
  read.reserve(lines.size());
  for (const nlohmann::json& line : lines) {
    auto page_line = read_page_line(line);
    if (!page_line) return std::unexpected(std::move(page_line.error()));
    read.push_back(std::move(*page_line));
  }
  return read;
}

std::vector<DrawingElement> marking_read_drawing(const PageInk& ink, const Referencial& referencial) {
  const std::vector<std::vector<StrokePoint>> strokes = read_stroke_points(nlohmann::json(ink.strokes));
  std::vector<std::vector<core::DrawingPoint>> canvas;
  canvas.reserve(strokes.size());
  for (const auto& stroke : strokes) {
    auto& points = canvas.emplace_back();
    points.reserve(stroke.size());
    for (const StrokePoint& point : stroke) points.push_back(core::DrawingPoint{point.x, point.y});
  }
  std::vector<DrawingElement> elements;
  for (const core::StrokeReading& reading :
       core::read_drawing_strokes(referencial_grid(referencial), static_cast<double>(ink.width),
                                  static_cast<double>(ink.height), canvas)) {
    elements.push_back(element_of(reading));
  }
  return elements;
}

std::int64_t truncate_coordinate(double value) {
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; every double below it in magnitude
  // truncates into range.
  constexpr double kBound = 9223372036854775808.0;
  if (value >= kBound) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kBound) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

std::vector<DrawnLine> drawing_elements_to_lines(const std::vector<DrawingElement>& elements,
                                                 const std::vector<ExpectedPoint>& expected,
                                                 std::set<std::string>& used) {
  std::vector<DrawnLine> lines;
  lines.reserve(elements.size());
  for (const DrawingElement& element : elements) {
    switch (element.kind) {
      case DrawingElementKind::point: {
        const core::DrawingPoint drawn = element.points.empty() ? core::DrawingPoint{} : element.points.front();
        DrawnLine line;
        if (const ExpectedPoint* point = matching_point(drawn, expected, used); point != nullptr) {
          used.insert(point->name);
          line.name = point->name;
        }
        line.text = line.name.value_or("") + pair_text(lattice_point(drawn));
        lines.push_back(std::move(line));
        break;
      }
      case DrawingElementKind::point_off: lines.push_back(marked_off("ponto", "drawing_off")); break;
      case DrawingElementKind::line: {
        if (element.points.size() < 2) {
          lines.push_back(marked_off("reta", "drawing_line_off"));
          break;
        }
        lines.push_back(DrawnLine{
            core::line_text_through_points(lattice_point(element.points[0]), lattice_point(element.points[1])), {}, {}});
        break;
      }
      case DrawingElementKind::line_off: lines.push_back(marked_off("reta", "drawing_line_off")); break;
      case DrawingElementKind::curve: {
        std::vector<core::LatticePoint> points;
        points.reserve(element.points.size());
        for (const core::DrawingPoint& point : element.points) points.push_back(lattice_point(point));
        lines.push_back(DrawnLine{core::format_curve_answer(points), {}, {}});
        break;
      }
      case DrawingElementKind::curve_off: lines.push_back(marked_off("curva", "drawing_curve_off")); break;
      case DrawingElementKind::curve_back: lines.push_back(marked_off("curva", "drawing_curve_back")); break;
    }
  }
  return lines;
}

std::string written_line_kind(const WrittenLine& line) {
  if (line.drawn) return "drawn";
  if (read_check_line(line.text)) return "check";
  return "line";
}

WrittenLine stored_line_to_written(const MarkedLine& line) {
  WrittenLine written;
  written.text = line.text;
  written.joined = line.joined;
  written.drawn = line.kind == "drawn";
  if (written.drawn && line.mark.code && line.mark.code->starts_with("drawing_")) written.reading_problem = line.mark.code;
  return written;
}

Result<std::string> read_written_line_text(const nlohmann::json& object) {
  auto text = bounded_text(core::json_member_or_null(object, "text"), kWrittenLineCharacterLimit);
  if (!text) return std::unexpected(text_refusal(text.error(), kLineTextRequired, kLineTooLong));
  return std::move(*text);
}

}  // namespace kelvra::app

/*
 * Turns the ink of a drawing into written lines, and converts marked lines between their stored
 * form and the form the marker takes. Ink passes through two steps: strokes are read on the
 * exercise's grid into drawing elements, then each element becomes one line of text or a
 * marked-off line with a code. The caller owns the set of used point names and passes it to the
 * second step, so names taken in one call stay taken in the next if the same set is given.
 */
#include "app/marking/page_lines.h"

#include <cmath>
#include <limits>
#include <utility>

#include "app/marking/stroke_points.h"
#include "app/reading/written_lines.h"
#include "core/drawing/answer_texts.h"
#include "core/drawing/drawing_frames.h"

namespace kelvra::app {

namespace {

// Lattice coordinates widen to double here and are cut back to whole numbers when the line is
// written. A stroke with too few points becomes curve_off, and one that runs back becomes
// curve_back; both end as marked-off lines.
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

// For example, x = 3 and y = -2 give "(3;-2)".
std::string pair_text(const core::LatticePoint& point) {
  return "(" + std::to_string(point.x) + ";" + std::to_string(point.y) + ")";
}

// The expected point a drawn point stands for: an exact match first, then
// the first expected point it matches exchanged or with one sign changed.
const ExpectedPoint* matching_point(const core::DrawingPoint& drawn, const std::vector<ExpectedPoint>& expected,
                                    const std::set<std::string>& used) {
  // Exact matches get a pass of their own, so a later exact point beats an earlier near one: drawn
  // (2, 3) takes B(2, 3) even when A(3, 2) is listed first. Coordinates are compared before
  // truncation, so (2.5, 3) does not match (2, 3).
  for (const ExpectedPoint& point : expected) {
    if (!used.contains(point.name) && point.x == drawn.x && point.y == drawn.y) return &point;
  }
  // List order decides here, not the sort of mismatch. Two changed signs are not accepted: drawn
  // (-2, -3) finds nothing for (2, 3).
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

// Only appends: 100 marks for 103 lines gain three, and marks already as long as the page stay as
// they are.
void mark_unsent(std::vector<LineVerdict>& marks, std::size_t lines) {
  while (marks.size() < lines) marks.push_back(verdict_with_code(std::string(kTooLongCode)));
}

std::vector<DrawingElement> marking_read_drawing(const PageInk& ink, const Referencial& referencial) {
  const std::vector<std::vector<StrokePoint>> strokes = read_stroke_points(ink.strokes);
  std::vector<std::vector<core::DrawingPoint>> canvas;
  canvas.reserve(strokes.size());
  for (const auto& stroke : strokes) {
    // An empty stroke still gets its entry, which keeps the canvas in step with the strokes.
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
  // NaN must be caught first: it fails both comparisons below and would reach the cast, which is
  // undefined for it.
  if (std::isnan(value)) return 0;
  // 2^63 is exactly representable; every double below it in magnitude
  // truncates into range.
  constexpr double kBound = 9223372036854775808.0;
  // The bound itself is included because 2^63 is one more than the largest 64-bit integer.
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
        // An element without points falls back to a default point, since front() on an empty
        // vector is undefined.
        const core::DrawingPoint drawn = element.points.empty() ? core::DrawingPoint{} : element.points.front();
        DrawnLine line;
        if (const ExpectedPoint* point = matching_point(drawn, expected, used); point != nullptr) {
          // Once inserted, the name cannot be taken by a later point of this drawing.
          used.insert(point->name);
          line.name = point->name;
        }
        // The text keeps the coordinates as drawn, not the expected ones: with A(2, 3) expected, a
        // point at (-2, 3) is written "A(-2;3)". A point that matches nothing is written without a
        // name.
        line.text = line.name.value_or("") + pair_text(lattice_point(drawn));
        lines.push_back(std::move(line));
        break;
      }
      case DrawingElementKind::point_off: lines.push_back(marked_off("ponto", "drawing_off")); break;
      case DrawingElementKind::line: {
        // A line needs two points; this check guards the indexing below, which uses the first two
        // and ignores further ones.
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
  // Tested before the text is read, so a drawn line stays "drawn" even if its text would read as a
  // check line.
  if (line.drawn) return "drawn";
  if (read_check_line(line.text)) return "check";
  return "line";
}

WrittenLine stored_line_to_written(const MarkedLine& line) {
  WrittenLine written;
  written.text = line.text;
  written.joined = line.joined;
  written.drawn = line.kind == "drawn";
  // Other codes are not carried over: a drawn line stored as "too_long" comes back without a
  // reading problem.
  if (written.drawn && line.mark.code && line.mark.code->starts_with("drawing_")) written.reading_problem = line.mark.code;
  return written;
}

}  // namespace kelvra::app

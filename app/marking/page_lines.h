#pragma once

// The lines of a page as page marking takes them in and gives them back:
// the lines of a page written on the screen, as the command's arm read them
// (app/json/written_lines_request.h), the ink of a drawing read into lines
// the marker can judge, the marked lines of a marking, and a stored marked
// line read back for amending.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/json/marking_json.h"
#include "app/json/page_marking_json.h"
#include "app/json/written_lines_request.h"
#include "app/marking/marker_records.h"
#include "core/drawing/stroke_readings.h"

namespace kelvra::app {

// At most this many lines of a page, or of a request to mark lines, are
// marked: past them the marker's run would outgrow what a student waits for.
// The lines past the mark limit stay, unjudged, as "too_long".
inline constexpr std::size_t kMarkedLineLimit = 100;
static_assert(kMarkerLineLimit == kMarkedLineLimit + 1, "a full page is judged from its exercise's statement");

// The marks of `lines` lines of which the first `marks.size()` were judged:
// each line the marker was not sent is "too_long".
void mark_unsent(std::vector<LineVerdict>& marks, std::size_t lines);

// What the drawing reader finds in the ink of a drawing.
enum class DrawingElementKind { point, point_off, line, line_off, curve, curve_off, curve_back };

struct DrawingElement {
  DrawingElementKind kind = DrawingElementKind::point;
  // A point's place, a line's two lattice points, a curve's points.
  std::vector<core::DrawingPoint> points;
  friend bool operator==(const DrawingElement&, const DrawingElement&) = default;
};

// One element per stroke of a readable drawing, in stroke order.
std::vector<DrawingElement> marking_read_drawing(const PageInk& ink, const Referencial& referencial);

// A named point the exercise expects to be drawn.
struct ExpectedPoint {
  std::string name;
  double x = 0.0;
  double y = 0.0;
};

// The written line of a drawing element: its text, the code of a marked-off
// element (then it is not judged), and the name a point took.
struct DrawnLine {
  std::string text;
  std::optional<std::string> code;
  std::optional<std::string> name;
  friend bool operator==(const DrawnLine&, const DrawnLine&) = default;
};

// One line per element. A point takes the name of the first expected point
// not yet used that it matches exactly, else of the first one it matches
// with its coordinates exchanged or one sign changed; the name is added to
// `used`. A point is written name(x;y), each coordinate truncated toward
// zero (saturating; NaN gives 0).
std::vector<DrawnLine> drawing_elements_to_lines(const std::vector<DrawingElement>& elements,
                                                 const std::vector<ExpectedPoint>& expected,
                                                 std::set<std::string>& used);

// The whole number toward zero of a coordinate: NaN gives 0, and a value
// past the 64-bit range gives the nearest end.
std::int64_t truncate_coordinate(double value);

// The kind stored with a marked line of a written page: "drawn" for a line
// of a drawing, else "check" when it reads as a check line, else "line".
std::string written_line_kind(const WrittenLine& line);

// A stored marked line as the marker takes it again: its text, joined, the
// code of a drawn line whose code begins with "drawing_" as its reading
// problem, and drawn for kind "drawn".
WrittenLine stored_line_to_written(const MarkedLine& line);

}  // namespace kelvra::app

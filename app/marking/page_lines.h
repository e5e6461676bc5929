#pragma once

// The lines of a page as page marking takes them in and gives them back:
// the `lines` of a page written on the screen (typed texts, handwritten rows
// and drawings) read with the limits outside data must keep, the ink of a
// drawing read into lines the marker can judge, the marked lines of a
// marking, and a stored marked line read back for amending.
//
// Everything here reads data the front end or the store sent: no input
// aborts, a number past any range saturates, and the first bad element
// refuses the whole request with the sentence of its kind.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/marking_json.h"
#include "app/json/page_marking_json.h"
#include "app/marking/marker_records.h"
#include "app/reading/ink_limits.h"
#include "core/drawing/stroke_readings.h"

namespace kelvra::app {

// A page holds at most this many lines, and at most this many lines of a
// page are marked: past them the marker's run would outgrow what a student
// waits for. The lines past the mark limit stay, unjudged, as "too_long".
inline constexpr std::size_t kPageLineLimit = 100;
inline constexpr std::size_t kMarkedLineLimit = 100;
static_assert(kMarkerLineLimit == kMarkedLineLimit + 1, "a full page is judged from its exercise's statement");

// A typed line, and the text of a line a student corrects, fit the key pad's
// line; a handwritten row's reading may be longer (LaTeX is wordy).
inline constexpr std::size_t kWrittenLineCharacterLimit = 240;
inline constexpr std::size_t kRowReadingCharacterLimit = 1'024;

// A request to mark lines holds at most this many: the first
// kMarkedLineLimit are judged and each later one is answered "too_long", so
// a working is never refused for its last lines; a request past this bound
// is no working a student wrote, and its answer would outgrow the request.
inline constexpr std::size_t kLinesToMarkLimit = 1'000;

// At most kPageLineLimit lines, or invalid_request "A page holds at most
// 100 lines."; `lines` that is no array is the reader's to refuse.
Result<void> check_page_line_count(const nlohmann::json& lines);

// The lines sent to be marked: at most kLinesToMarkLimit, each at most
// kRowReadingCharacterLimit characters (the longest line a page keeps), or
// invalid_request with the sentence of the bound passed. Checked before any
// line is read.
Result<void> check_lines_to_mark(const nlohmann::json& lines);

// The marks of `lines` lines of which the first `marks.size()` were judged:
// each line the marker was not sent is "too_long".
void mark_unsent(std::vector<LineVerdict>& marks, std::size_t lines);

// One text to be marked: at most kRowReadingCharacterLimit characters, or
// invalid_request "A line to mark holds at most 1,024 characters.".
Result<void> check_line_to_mark(std::string_view text);

// The ink of a drawing or of a handwritten row: one text per stroke, whole
// pairs "x y" relative to the ink's box; `styles` one pen style per stroke
// when some stroke has another than the default; `x`, `y` the box's place on
// the ruled sheet.
struct PageInk {
  std::vector<std::string> strokes;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::optional<std::int64_t> x;
  std::optional<std::int64_t> y;
  std::optional<std::vector<std::string>> styles;
  friend bool operator==(const PageInk&, const PageInk&) = default;
};

// The ink, or invalid_request with the sentence of a drawing (`drawing`
// set: "A drawing names its referencial and the ink drawn on it.") or of a
// row ("The ink of a row is not a drawing the page can keep."). A drawing's
// canvas is at least one unit each way, since its strokes are read onto it.
Result<PageInk> read_page_ink(const nlohmann::json& ink, bool drawing);

// The three forms of an element of a written page's `lines`.
struct TypedPageLine {
  std::string text;  // trimmed
};
struct DrawingPageLine {
  Referencial referencial;
  PageInk ink;
};
struct RowPageLine {
  std::string read;  // trimmed
  PageInk ink;
  std::optional<double> confidence;  // only a number from 0 to 1
  bool corrected = false;
};
using PageLine = std::variant<TypedPageLine, DrawingPageLine, RowPageLine>;

// The page lines in order, or the first element's refusal: "Supply the lines
// of the page." (also for `lines` that is no array), the drawing's sentence,
// or the row's ink sentence. The count of lines is the caller's to limit.
Result<std::vector<PageLine>> read_page_lines(const nlohmann::json& lines);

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

// The text of a line a student writes or corrects: the member `text` of the
// object, trimmed, from 1 to 240 characters; else invalid_request "Write the
// line: an empty line is not kept.".
Result<std::string> read_written_line_text(const nlohmann::json& object);

}  // namespace kelvra::app

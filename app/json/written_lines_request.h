#pragma once

// The written lines the marking commands receive, read once where the
// command arrives: the `lines` of mark_lines, the `lines` of a page written
// on the screen (typed texts, handwritten rows and drawings) with the rows
// as the window sent them, the text of a line a student corrects, and the
// stroke texts of choose_lines.
//
// Everything here reads data the window sent: no input aborts, a number past
// any range saturates, and the first bad element refuses the whole request
// with the sentence of its kind.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/page_marking_json.h"
#include "core/drawing/drawing_frames.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// A page holds at most this many lines.
inline constexpr std::size_t kPageLineLimit = 100;

// A typed line, and the text of a line a student corrects, fit the key pad's
// line; a handwritten row's reading may be longer (LaTeX is wordy).
inline constexpr std::size_t kWrittenLineCharacterLimit = 240;
inline constexpr std::size_t kRowReadingCharacterLimit = 1'024;

// A request to mark lines holds at most this many: the first lines the
// marker takes are judged and each later one is answered "too_long", so a
// working is never refused for its last lines; a request past this bound is
// no working a student wrote, and its answer would outgrow the request.
inline constexpr std::size_t kLinesToMarkLimit = 1'000;

// One written line as the marker receives it.
struct WrittenLine {
  std::string text;
  // A problem met while the line was read; such a line is not judged and
  // the problem's code becomes its verdict's code.
  std::optional<std::string> reading_problem;
  // The line continues the line above it.
  bool joined = false;
  // The line stands for a drawing given as text.
  bool drawn = false;
  friend bool operator==(const WrittenLine&, const WrittenLine&) = default;
};

// One element of mark_lines' `lines`: {text, joined, drawn}; none without a
// text.
std::optional<WrittenLine> read_written_line_arg(const nlohmann::json& line);

// The `lines` of mark_lines in order: at most kLinesToMarkLimit, each text
// at most kRowReadingCharacterLimit characters (the longest line a page
// keeps), or invalid_request with the sentence of the bound passed, checked
// before any line is read; `lines` that is no array, or an element without a
// text, is invalid_request "Supply the lines to mark, each with its text and
// whether it is joined.".
Result<std::vector<WrittenLine>> read_lines_to_mark(const nlohmann::json& args);

// One text to be marked: at most kRowReadingCharacterLimit characters, or
// invalid_request "A line to mark holds at most 1,024 characters.".
Result<void> check_line_to_mark(std::string_view text);

// At most kPageLineLimit lines, or invalid_request "A page holds at most
// 100 lines."; `lines` that is no array is the reader's to refuse.
Result<void> check_page_line_count(const nlohmann::json& lines);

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

// A page written on the screen: its lines, and its rows as the window sent
// them, each with its text, so the window can show and send them again.
struct WrittenPage {
  std::vector<PageLine> lines;
  std::vector<core::JsonBox> rows;
};

// The `lines` of write_page: at most kPageLineLimit of them (invalid_request
// "A page holds at most 100 lines.", before any line is read), then read as
// read_page_lines reads them.
Result<WrittenPage> read_written_page(const nlohmann::json& lines);

// The text of a line a student writes or corrects: the member `text` of the
// object, trimmed, from 1 to 240 characters; else invalid_request "Write the
// line: an empty line is not kept.".
Result<std::string> read_written_line_text(const nlohmann::json& object);

// The texts of choose_lines' `strokes`, one per stroke, in order; an element
// that is not a text is skipped. None when `strokes` is no array.
std::optional<std::vector<std::string>> read_stroke_texts(const nlohmann::json& args);

// The grid a referencial draws on.
core::DrawingGrid referencial_grid(const Referencial& referencial);

}  // namespace kelvra::app

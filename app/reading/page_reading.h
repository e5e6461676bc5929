#pragma once

// The reading of a photographed page: Mathpix's line data, as a finished
// extraction attempt stores it, turned into the written lines the page
// marker judges. Also the small text operations the answer reading uses on
// those lines: the LaTeX cleaners, the cutting of a line into choices and the
// tests on lists of answer texts. Everything here is pure and fails on no
// data: an element it cannot read is left unread, never an error.
//
// A page reading is the JSON object {"lines": [...], "width", "height"}: the
// elements of Mathpix's "line_data" and the pixel size of the image read.
// Of an element the reader looks only at "type", "text", "cnt" (the contour,
// a list of [x, y] points), "confidence", "is_printed" and
// "conversion_output"; every other member is Mathpix's own.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/marking_json.h"
#include "core/json/json_box.h"
#include "core/notation.h"

namespace kelvra::app {

// The version of the reading rules a `WrittenReading` was made with.
inline constexpr std::uint32_t kPageReadingRules = 6;

// The kinds of a read line (`ReadLine::kind`):
// - mathematics the student wrote (a check line among them, with `check` set);
inline constexpr std::string_view kReadLineMath = "math";
// - mathematics Mathpix read as printed: the statement of an exercise;
inline constexpr std::string_view kReadLinePrinted = "printed";
// - a sentence: words read with the lines around it, never judged.
inline constexpr std::string_view kReadLineSentence = "sentence";

// Why a text of a read exercise was left out of its lines
// (`LeftOutText::why`): longer than a row of working can be.
inline constexpr std::string_view kLeftOutTooLong = "too_long";
// The longest line, in characters, that a read exercise keeps as a line.
inline constexpr std::size_t kMaxReadLineCharacters = 1024;

// The pixel size of the image a reading was made from.
struct ReadingPageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const ReadingPageSize&, const ReadingPageSize&) = default;
};

// An element's box in page pixels: right >= left and bottom >= top.
struct ElementBox {
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t right = 0;
  std::uint32_t bottom = 0;
  friend bool operator==(const ElementBox&, const ElementBox&) = default;
};

// The text the marking reads of a reading's LaTeX: \text{v} (any case,
// spaces allowed) becomes " v "; in a text opening with a letter other than
// v and "=", a v or V standing between a ")", "}" or digit and that letter
// again with "=" becomes " ∨ " (x=1 v x=2); then every \( \) \[ \] and $ goes.
std::string clean_reading_latex(std::string_view latex);

// A LaTeX text in the spelling the marking compares: delimiters, \left and
// \right and \displaystyle removed; spacing commands and ~ as spaces; the
// operator and relation commands as their signs (·, ÷, ±, ≤, ≥, ≠, ∨, ∧,
// "-" for − and –); then \frac{a}{b} as (a)/(b), \sqrt{a} as √(a),
// \sqrt[n]{a} as (a)^(1/n), ^{…} as ^(…) and _{…} as _… .
std::string normalize_latex_spelling(std::string_view latex);

// The box of an element of a page reading: the smallest box holding the
// points of its "cnt", each coordinate truncated toward zero and held within
// the page (NaN counts as 0). None without a page size, without readable
// points, or for a box of no width or no height.
std::optional<ElementBox> reading_element_box(const nlohmann::json& element, std::optional<ReadingPageSize> page);

// The kinds of the choices a written line is cut into.
enum class ChoiceKind : std::uint8_t {
  Mathematics = 0,  // the text between two separators
  Word = 1,         // a word command's text holding a letter or a digit
  Mark = 2,         // a word command's text without either
  Space = 3,        // \quad, \qquad
  Link = 4,         // an arrow, \implies, \iff, \therefore
};

struct LineChoice {
  std::string text;
  std::uint64_t number = 0;  // in reading order, counted over a whole reading
  SourceSpan source;
  ChoiceKind kind = ChoiceKind::Mathematics;
  friend bool operator==(const LineChoice&, const LineChoice&) = default;
};

// The choices of one LaTeX line in order, each numbered on from `count`
// (which ends past the last choice) and each carrying `source`.
std::vector<LineChoice> split_into_choices(std::string_view line, std::uint64_t& count, const SourceSpan& source);

// The choices' texts joined with one space.
std::string join_with_space(const std::vector<LineChoice>& choices);

// For each "diagram" or "chart" element with a box, in order, its box as
// fractions of the page. Nothing without a page size.
std::vector<ReadBox> diagram_boxes(const nlohmann::json& elements, std::optional<ReadingPageSize> page);

// The characters with every comma that is not protected, not first, and has
// a digit on both sides turned into a point. `protection` runs parallel to
// the characters; a missing mark counts as not protected.
std::u32string decimal_commas_to_points(std::u32string_view characters, const std::vector<bool>& protection);

// Whether one character is a digit: 0 to 9, as \d reads them.
bool marking_char_is_digit(char32_t character);

// Each equation as ((left) − (right)), the sides trimmed; a text without "="
// is all left side.
std::vector<std::string> equation_difference_text(const std::vector<std::string>& equations);

// Each text as name=text.
std::vector<std::string> name_equals_texts(std::string_view name, const std::vector<std::string>& texts);

// Whether every text has at most 40 characters and reads as a point in the
// source notation (lookup_source_notation).
bool all_short_points(const std::vector<std::string>& texts);

// Whether every text has at most 240 characters.
bool all_texts_within_240(const std::vector<std::string>& texts);

// Whether every text has at most 240 characters and reads as exactly one
// equation.
bool all_single_equations(const std::vector<std::string>& texts, const core::Notation& notation);

// A named point of the source notation whose coordinates are both numbers,
// the numbers as the wire form of a rational.
struct NamedPointValues {
  std::string name;
  core::JsonBox x;
  core::JsonBox y;
  friend bool operator==(const NamedPointValues&, const NamedPointValues&) = default;
};
std::optional<NamedPointValues> named_point_values(std::string_view text);

// Adds the text to the list when it holds a letter.
void keep_text_with_letter(std::string text, std::vector<std::string>& list);

// The page-reading line reader: a page reading (above) as read exercises.
// Its "math" and "text" elements that Mathpix put in its output are cleaned
// and cut into choices; an element opening with a label ("a)", "1.", "(2)")
// starts an exercise of that label; mathematics choices become lines (in the
// marking's spelling, commas as decimal points when the notation writes
// decimals with a comma, with box, confidence and source), words become
// sentences. "diagram" and "chart" elements are drawings; other elements,
// and elements without text, are unread.
WrittenReading read_page_reading(const nlohmann::json& reading, const core::Notation& notation);

}  // namespace kelvra::app

/*
 * Checks the strokes of a row, tells from a row's text whether it reads as complete, and splits
 * its LaTeX into lines. For the splitting, a small page reading of one or two math elements is
 * built and handed to the page reader; the lines are then picked back out by the element they came
 * from. The functions here keep no state between calls, so they can be called in any order.
 */
#include "app/marking/row_lines.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <utility>

#include "app/marking/page_lines.h"
#include "app/marking/page_reading.h"
#include "core/json/member.h"
#include "core/notation.h"
#include "core/text/trim.h"

namespace kelvra::app {

namespace {

// The signs after which a row is still being written.
constexpr std::array<char32_t, 17> kOpenEndings = {U'+', U'-', U'·', U'÷', U'<', U'=', U'>', U'≤', U'≥',
                                                   U'≠', U'±', U'^', U'/', U'(', U',', U'∧', U'∨'};

// The row's element in the page reading built for the line reader: after
// the row above when there is one.
constexpr std::size_t kRowAboveElement = 0;

// The text past any leading "=" signs (and the white space around them).
std::string_view past_leading_equals(std::string_view text) {
  // Each pass drops white space and then one sign, so "= =2x=4" becomes "2x=4" and a text of signs
  // and spaces alone ends empty.
  for (;;) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return {};
    text.remove_prefix(start);
    if (text.front() != '=') return text;
    text.remove_prefix(1);
  }
}

nlohmann::json math_element(std::string text) {
  return {{"type", "math"}, {"text", std::move(text)}, {"conversion_output", true}};
}

// Whether every source of the line lies in the row's own element.
bool comes_from(const ReadLine& line, std::size_t element) {
  // Without this test a line with no sources would pass the loop below and be counted as the row's
  // own.
  if (line.from.empty()) return false;
  for (const SourceSpan& span : line.from) {
    if (span.record != element) return false;
  }
  return true;
}

}  // namespace

Result<std::vector<HandStroke>> read_hand_strokes(const nlohmann::json& args) {
  return marking_read_row_strokes(core::json_member_or_null(args, "strokes"));
}

bool is_row_finished(std::string_view text) {
  // Scalars, not bytes, so that a sign such as "≤" is compared as one unit.
  const std::u32string scalars = core::utf8_to_scalars(text);
  const std::u32string_view trimmed = core::trim_unicode_white_space(scalars);
  if (trimmed.empty()) return false;
  for (const char32_t ending : kOpenEndings) {
    if (trimmed.back() == ending) return false;
  }
  // Each kind is counted by itself and only a surplus of opening brackets keeps the row open:
  // "x+1)" ends at -1 and is finished, "[0, 1" ends at 1 and is not.
  std::array<std::ptrdiff_t, 3> balance{};  // (), [], {}
  for (const char32_t c : trimmed) {
    switch (c) {
      case U'(': ++balance[0]; break;
      case U')': --balance[0]; break;
      case U'[': ++balance[1]; break;
      case U']': --balance[1]; break;
      case U'{': ++balance[2]; break;
      case U'}': --balance[2]; break;
      default: break;
    }
  }
  for (const std::ptrdiff_t open : balance) {
    if (open > 0) return false;
  }
  return true;
}

std::vector<std::string> read_row_lines(std::string_view latex, const std::optional<std::string>& above) {
  const std::string cleaned = clean_reading_latex(latex);
  // A view into `cleaned`, which must stay alive and unchanged as long as `written` is used.
  const std::string_view written = past_leading_equals(cleaned);
  if (core::trimmed_utf8(written).empty()) return {};

  nlohmann::json elements = nlohmann::json::array();
  if (above) elements.push_back(math_element(*above));
  // Must match the order of the pushes: the row is element 1 under a row above, element 0 alone.
  const std::size_t row = above ? kRowAboveElement + 1 : kRowAboveElement;
  // Under a row above the leading "=" is kept, because there it carries that row on: "=4" under
  // "2x" stays "=4".
  elements.push_back(math_element(above ? cleaned : core::trimmed_utf8(written)));
  const WrittenReading reading =
      read_page_reading(nlohmann::json{{"lines", std::move(elements)}}, core::lookup_source_notation());

  std::vector<std::string> lines;
  for (const ReadExercise& exercise : reading.exercises) {
    for (const ReadLine& line : exercise.lines) {
      if (comes_from(line, row)) lines.push_back(line.text);
    }
  }
  // When no line can be put down to the row alone, its text is still answered as one line, without
  // its leading "=" signs even under a row above.
  if (!lines.empty()) return lines;
  std::string normalized = normalize_latex_spelling(written);
  if (core::trimmed_utf8(normalized).empty()) return {};
  return {std::move(normalized)};
}

}  // namespace kelvra::app

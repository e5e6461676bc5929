#include "app/reading/row_lines.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "app/json/page_marking_json.h"
#include "app/json/ink_limits.h"
#include "app/reading/page_reading.h"
#include "core/json/member.h"
#include "core/notation.h"
#include "core/text/trim.h"

namespace kelvra::app {

namespace {

// The signs after which a row is still being written.
constexpr std::array<char32_t, 17> kOpenEndings = {U'+', U'-', U'·', U'÷', U'<', U'=', U'>', U'≤', U'≥',
                                                   U'≠', U'±', U'^', U'/', U'(', U',', U'∧', U'∨'};

constexpr std::string_view kRowStrokesRequired = "Supply the strokes of the row.";

// The row's element in the page reading built for the line reader: after
// the row above when there is one.
constexpr std::size_t kRowAboveElement = 0;

// The text past any leading "=" signs (and the white space around them).
std::string_view past_leading_equals(std::string_view text) {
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
  if (line.from.empty()) return false;
  for (const SourceSpan& span : line.from) {
    if (span.record != element) return false;
  }
  return true;
}

// One coordinate list of a stroke in either form ({x, y} or [x, y]), or
// none when it is not a list.
const nlohmann::json* stroke_axis(const nlohmann::json& stroke, std::string_view key, std::size_t position) {
  const nlohmann::json* axis = core::json_member(stroke, key);
  if (stroke.is_array() && position < stroke.size()) {
    axis = &stroke[position];
  }
  return axis != nullptr && axis->is_array() ? axis : nullptr;
}

}  // namespace

bool is_row_finished(std::string_view text) {
  const std::u32string scalars = core::utf8_to_scalars(text);
  const std::u32string_view trimmed = core::trim_unicode_white_space(scalars);
  if (trimmed.empty()) return false;
  for (const char32_t ending : kOpenEndings) {
    if (trimmed.back() == ending) return false;
  }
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
  const std::string_view written = past_leading_equals(cleaned);
  if (core::trimmed_utf8(written).empty()) return {};

  nlohmann::json elements = nlohmann::json::array();
  if (above) elements.push_back(math_element(*above));
  const std::size_t row = above ? kRowAboveElement + 1 : kRowAboveElement;
  elements.push_back(math_element(above ? cleaned : core::trimmed_utf8(written)));
  const WrittenReading reading =
      read_page_reading(nlohmann::json{{"lines", std::move(elements)}}, core::lookup_source_notation());

  std::vector<std::string> lines;
  for (const ReadExercise& exercise : reading.exercises) {
    for (const ReadLine& line : exercise.lines) {
      if (comes_from(line, row)) lines.push_back(line.text);
    }
  }
  if (!lines.empty()) return lines;
  std::string normalized = normalize_latex_spelling(written);
  if (core::trimmed_utf8(normalized).empty()) return {};
  return {std::move(normalized)};
}

Result<std::vector<HandStroke>> marking_read_row_strokes(const nlohmann::json& strokes) {
  const auto refused = [] { return std::unexpected(invalid_request_error(kRowStrokesRequired)); };
  if (!strokes.is_array() || strokes.empty() || strokes.size() > kInkStrokeLimit) return refused();
  std::vector<HandStroke> read;
  read.reserve(strokes.size());
  std::size_t points = 0;
  for (const nlohmann::json& stroke : strokes) {
    // The lists are measured before they are read, so a body of a million
    // points stops at the limit without ever becoming vectors.
    const nlohmann::json* x = stroke_axis(stroke, "x", 0);
    const nlohmann::json* y = stroke_axis(stroke, "y", 1);
    if (x == nullptr || y == nullptr || x->empty() || x->size() != y->size()) return refused();
    points += x->size();
    if (points > kRowStrokePointLimit) return refused();
    auto hand = wire_read_hand_stroke_value(stroke);
    if (!hand) return refused();
    for (const auto* axis : {&hand->x, &hand->y}) {
      for (const double value : *axis) {
        if (!std::isfinite(value) || value < 0.0 || value > static_cast<double>(kInkCoordinateLimit)) {
          return refused();
        }
      }
    }
    read.push_back(std::move(*hand));
  }
  return read;
}

}  // namespace kelvra::app

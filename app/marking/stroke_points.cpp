/*
 * Turns stroke texts into points and finds the marks judged wrong. Each text is cut at spaces, the
 * pieces that parse are gathered into one flat list, and only then is that list paired, so a
 * skipped piece shifts the pairing of the numbers after it.
 */
#include "app/marking/stroke_points.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace kelvra::app {

namespace {

// A piece of a stroke text as a finite number, in plain or exponent form.
std::optional<double> read_stroke_number(std::string_view piece) {
  double value = 0.0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  // Each test catches something different: 1e400 sets the error, 2,5 parses as 2 but stops before
  // the comma, and nan or inf parse without error but are not finite.
  if (error != std::errc() || end != piece.data() + piece.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::vector<StrokePoint> read_one_stroke(std::string_view text) {
  std::vector<double> numbers;
  // With no space left, min turns npos into the text's size, so start becomes size + 1 and the
  // loop ends. "3  4" gives "3", an empty piece, then "4".
  for (std::size_t start = 0; start <= text.size();) {
    const std::size_t space = std::min(text.find(' ', start), text.size());
    if (auto number = read_stroke_number(text.substr(start, space - start))) numbers.push_back(*number);
    start = space + 1;
  }
  std::vector<StrokePoint> points;
  points.reserve(numbers.size() / 2);
  // Written as k + 1 < size because size - 1 would wrap around for an empty list.
  for (std::size_t k = 0; k + 1 < numbers.size(); k += 2) points.push_back(StrokePoint{numbers[k], numbers[k + 1]});
  return points;
}

}  // namespace

std::vector<std::vector<StrokePoint>> read_stroke_points(const std::vector<std::string>& strokes) {
  std::vector<std::vector<StrokePoint>> out;
  out.reserve(strokes.size());
  for (const std::string& text : strokes) out.push_back(read_one_stroke(text));
  return out;
}

std::vector<std::size_t> wrong_mark_positions(const std::vector<LineVerdict>& marks, std::size_t from, std::size_t to) {
  std::vector<std::size_t> positions;
  for (std::size_t p = from; p < to && p < marks.size(); ++p) {
    if (marks[p].verdict == "wrong") positions.push_back(p);
  }
  return positions;
}

}  // namespace kelvra::app

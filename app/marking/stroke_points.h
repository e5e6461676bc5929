#pragma once

// Two small readers that page marking uses beside the marker: the points of
// the strokes drawn with a request to choose lines, and the positions of the
// lines a marking judged wrong.

#include <cstddef>
#include <string>
#include <vector>

#include "app/marking/marker_records.h"

namespace kelvra::app {

struct StrokePoint {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const StrokePoint&, const StrokePoint&) = default;
};

// One stroke per text, in order. A text holds x0 y0 x1 y1 ... parted by
// single spaces. A piece that is not a finite decimal number (an empty piece,
// a word, "nan", "inf") is skipped; the numbers left are paired in order, and
// a lone last number is dropped. A text without numbers gives an empty stroke.
std::vector<std::vector<StrokePoint>> read_stroke_points(const std::vector<std::string>& strokes);

// The positions p, from <= p < to, whose verdict is exactly "wrong", in
// ascending order; none when from is not below to. `to` is at most the
// number of marks.
std::vector<std::size_t> wrong_mark_positions(const std::vector<LineVerdict>& marks, std::size_t from, std::size_t to);

}  // namespace kelvra::app

#pragma once

// The plain answer texts of drawn graphs: the line y = m·x + b, the parabola
// y = a·x² + b·x + c, the line through two lattice points, and the curve
// answer ("curva" and its points) with its reader; a number is written by
// format_fraction_text (core/rational.h). Marking compares these texts with
// the expected ones, so every writer here is the one way a graph is written;
// all use the letters x and y and no spaces, except between the points of a
// curve answer.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/rational.h"
#include "core/weigh.h"

namespace kelvra::core {

// A point of the drawing grid.
struct LatticePoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend bool operator==(const LatticePoint&, const LatticePoint&) = default;
};

// The line y = slope·x + intercept: y=2x+3, y=-x-1/2, y=x/2, y=5, y=0.
std::string format_coefficient_text(const BoundedRational& slope, const BoundedRational& intercept);

// The parabola y = a·x² + b·x + c: y=x^2-3x+2, y=x^2/2+x; with a = 0 the line
// of (b, c).
std::string format_quadratic_text(const QuadraticCoefficients& coefficients);

// The line through the two points: x= and the first x for a vertical line,
// else the text of its exact slope and intercept. The differences of the
// coordinates are exact whatever the points.
std::string line_text_through_points(const LatticePoint& first, const LatticePoint& second);

// "curva" and the points in order, each as (x;y): curva (-1;1) (0;0) (1;1).
std::string format_curve_answer(std::span<const LatticePoint> points);

// The points of a curve answer, in text order: the trimmed text starts with
// "curva" and the rest is one or more pieces "(x;y)" parted by white space
// (the Unicode White_Space set, trimmed alike), each coordinate a whole
// number of the 64-bit range with at most one sign.
// None for any other text, or a curve answer without points.
std::optional<std::vector<LatticePoint>> read_curve_answer(std::string_view text);

}  // namespace kelvra::core

#pragma once

// Exact fits of a written answer such as y=x^2-2x or y+2=3x: the answer is
// solved for y at a few small whole values of x, and a line or a parabola is
// fitted through those values by finite differences, so that any way of
// writing the same line or parabola gives the same coefficients.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/expr.h"
#include "core/polynomial_lines/math_result.h"
#include "core/rational.h"
#include "core/weigh.h"

namespace kelvra::core {

// Where a parabola and a line are sampled.
inline constexpr std::array<std::int64_t, 5> kParabolaSampleXs{-2, -1, 0, 1, 2};
inline constexpr std::array<std::int64_t, 4> kLineSampleXs{-1, 0, 1, 2};

// The line y = slope·x + intercept.
struct LineFit {
  BoundedRational slope;
  BoundedRational intercept;
  friend bool operator==(const LineFit&, const LineFit&) = default;
};

// The y of the item at each x, in order. The item must name the letters x
// and y (ids ending in ":x" and ":y") and no other, and be linear in y with a
// nonzero y coefficient at every x; none otherwise, or when an evaluation
// fails. Runs under a fresh budget of its own.
std::optional<std::vector<BoundedRational>> sample_relation_points(const ScalarItem& item,
                                                                   std::span<const std::int64_t> xs);

// (a, b, c) of the values at x = −2, −1, 0, 1, 2; none when the values are
// not those of a polynomial of degree at most two.
std::optional<QuadraticCoefficients> fit_quadratic_values(std::span<const BoundedRational, 5> values);

// The item sampled at the parabola positions and fitted.
std::optional<QuadraticCoefficients> sample_relation_at_small_values(const ScalarItem& item);

// The answer text read with the prefix "s", sampled and fitted as a parabola.
std::optional<QuadraticCoefficients> drawing_fit_quadratic(std::string_view text);

// The answer text read with the prefix "s", sampled at the line positions;
// none unless the values have one difference.
std::optional<LineFit> drawing_fit_line(std::string_view text);

// a·x² + b·x + c; none when an operation leaves the bound.
std::optional<BoundedRational> evaluate_quadratic_at(const QuadraticCoefficients& coefficients,
                                                     const BoundedRational& x);

// The vertex (−b/(2a), its value); none when a is zero or an operation fails.
std::optional<Vertex> parabola_vertex(const QuadraticCoefficients& coefficients);

}  // namespace kelvra::core

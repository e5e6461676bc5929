#pragma once

// Strokes drawn with a pen over a grid read as what they most likely are: a
// lattice point, a straight line through two lattice points, or a curve
// through lattice points, or one of the ways a stroke misses all of these.
// Every tolerance is a fixed fraction of the grid step: a third of a step to
// be on the grid, a quarter of a step to pass through a lattice point, half a
// step to be more than a dot.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/drawing/answer_texts.h"

namespace kelvra::core {

// The lattice is (least_x + i·step, least_y + j·step) up to the greatest
// bounds.
struct DrawingGrid {
  std::int64_t least_x = 0;
  std::int64_t greatest_x = 0;
  std::int64_t least_y = 0;
  std::int64_t greatest_y = 0;
  std::int64_t step = 1;
  friend bool operator==(const DrawingGrid&, const DrawingGrid&) = default;
};

// A pen point: on the canvas x to the right and y downward; once converted,
// in grid coordinates.
struct DrawingPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const DrawingPoint&, const DrawingPoint&) = default;
};

enum class StrokeReadingKind { point, dot, line, line_off, curve, too_few, back };

// What one stroke reads as. `points` holds the lattice point of a point
// reading, the two ends of a line (the one nearer the stroke's start first),
// and the lattice points of a curve in increasing x; it is empty otherwise.
struct StrokeReading {
  StrokeReadingKind kind = StrokeReadingKind::dot;
  std::vector<LatticePoint> points;
  friend bool operator==(const StrokeReading&, const StrokeReading&) = default;
};

// Most lattice points a grid may have: the straight-stroke search visits each
// of them against every segment of the stroke.
inline constexpr std::uint64_t kDrawingLatticePointLimit = 10'000;

// Whether a stored drawing can be read at all: positive step, bounds in
// order and multiples of the step, at most kDrawingLatticePointLimit lattice
// points, a finite positive canvas and finite points.
bool drawing_is_readable(const DrawingGrid& grid, double width, double height,
                         std::span<const std::vector<DrawingPoint>> strokes);

// One reading per non-empty stroke, in stroke order; no readings at all when
// the drawing is not readable.
std::vector<StrokeReading> read_drawing_strokes(const DrawingGrid& grid, double width, double height,
                                                std::span<const std::vector<DrawingPoint>> strokes);

// One non-empty stroke of canvas points on a readable drawing: converted to
// grid coordinates, read as a point or a dot when it spans under half a step
// both ways, otherwise by read_stroke_shape.
StrokeReading read_stroke_on_grid(std::span<const DrawingPoint> stroke, double width, double height,
                                  const DrawingGrid& grid);

// A stroke in grid coordinates (at least one point) on a readable grid: a
// line, line off, curve, too few or back reading.
StrokeReading read_stroke_shape(const DrawingGrid& grid, std::span<const DrawingPoint> points);

}  // namespace kelvra::core

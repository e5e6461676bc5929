#include "core/drawing/stroke_readings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace kelvra::core {
namespace {

// Number of lattice lines between two bounds that are multiples of the step,
// or none past the lattice limit. The difference is taken unsigned, where it
// cannot overflow.
std::optional<std::uint64_t> stroke_lattice_line_count(std::int64_t least, std::int64_t greatest, std::int64_t step) {
  if (least > greatest) return std::nullopt;
  const std::uint64_t span = static_cast<std::uint64_t>(greatest) - static_cast<std::uint64_t>(least);
  const std::uint64_t gaps = span / static_cast<std::uint64_t>(step);
  if (gaps >= kDrawingLatticePointLimit) return std::nullopt;
  return gaps + 1;
}

double stroke_squared(double value) { return value * value; }

double stroke_squared_distance(DrawingPoint a, DrawingPoint b) {
  return stroke_squared(a.x - b.x) + stroke_squared(a.y - b.y);
}

// Squared distance from p to the segment ab, the projection clamped to the
// segment; a segment of length zero counts as its first point.
double stroke_squared_distance_to_segment(DrawingPoint p, DrawingPoint a, DrawingPoint b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  if (length2 == 0) return stroke_squared_distance(p, a);
  const double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / length2, 0.0, 1.0);
  return stroke_squared_distance(p, {a.x + t * dx, a.y + t * dy});
}

double stroke_squared_distance_to_polyline(DrawingPoint p, std::span<const DrawingPoint> points) {
  if (points.size() == 1) return stroke_squared_distance(p, points[0]);
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 1; i < points.size(); ++i) {
    best = std::min(best, stroke_squared_distance_to_segment(p, points[i - 1], points[i]));
  }
  return best;
}

DrawingPoint stroke_lattice_as_point(LatticePoint p) { return {static_cast<double>(p.x), static_cast<double>(p.y)}; }

bool stroke_within_line(std::span<const DrawingPoint> points, LatticePoint p, LatticePoint q, double tolerance) {
  const DrawingPoint a = stroke_lattice_as_point(p);
  const DrawingPoint b = stroke_lattice_as_point(q);
  const double length = std::sqrt(stroke_squared_distance(a, b));
  return std::all_of(points.begin(), points.end(), [&](DrawingPoint s) {
    return std::abs((s.x - a.x) * (b.y - a.y) - (s.y - a.y) * (b.x - a.x)) / length <= tolerance;
  });
}

StrokeReading read_straight_stroke(const DrawingGrid& grid, std::span<const DrawingPoint> points) {
  const double r4 = static_cast<double>(grid.step) / 4;
  const std::uint64_t columns = *stroke_lattice_line_count(grid.least_x, grid.greatest_x, grid.step);
  const std::uint64_t rows = *stroke_lattice_line_count(grid.least_y, grid.greatest_y, grid.step);
  std::vector<LatticePoint> candidates;
  for (std::uint64_t i = 0; i < columns; ++i) {
    for (std::uint64_t j = 0; j < rows; ++j) {
      const LatticePoint lattice{grid.least_x + static_cast<std::int64_t>(i) * grid.step,
                                 grid.least_y + static_cast<std::int64_t>(j) * grid.step};
      if (stroke_squared_distance_to_polyline(stroke_lattice_as_point(lattice), points) <= r4 * r4) {
        candidates.push_back(lattice);
      }
    }
  }
  std::optional<std::pair<LatticePoint, LatticePoint>> chosen;
  double chosen_length2 = 0;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    for (std::size_t j = i + 1; j < candidates.size(); ++j) {
      const double length2 =
          stroke_squared_distance(stroke_lattice_as_point(candidates[i]), stroke_lattice_as_point(candidates[j]));
      if (chosen && chosen_length2 >= length2) continue;
      if (stroke_within_line(points, candidates[i], candidates[j], r4)) {
        chosen = std::pair{candidates[i], candidates[j]};
        chosen_length2 = length2;
      }
    }
  }
  if (!chosen) return {StrokeReadingKind::line_off, {}};
  auto [first, second] = *chosen;
  if (stroke_squared_distance(stroke_lattice_as_point(first), points.front()) >
      stroke_squared_distance(stroke_lattice_as_point(second), points.front())) {
    std::swap(first, second);
  }
  return {StrokeReadingKind::line, {first, second}};
}

bool stroke_turns_back(std::span<const DrawingPoint> points, double r4) {
  const double x0 = points.front().x;
  if (points.back().x >= x0) {
    double greatest = x0;
    for (const DrawingPoint& p : points) {
      if (p.x < greatest - r4) return true;
      greatest = std::max(greatest, p.x);
    }
    return false;
  }
  double least = x0;
  for (const DrawingPoint& p : points) {
    if (p.x > least + r4) return true;
    least = std::min(least, p.x);
  }
  return false;
}

StrokeReading read_curved_stroke(const DrawingGrid& grid, std::span<const DrawingPoint> points) {
  const double step = static_cast<double>(grid.step);
  const double r3 = step / 3;
  if (stroke_turns_back(points, step / 4)) return {StrokeReadingKind::back, {}};
  std::vector<DrawingPoint> sorted(points.begin(), points.end());
  std::stable_sort(sorted.begin(), sorted.end(), [](DrawingPoint a, DrawingPoint b) { return a.x < b.x; });
  const double x_first = sorted.front().x;
  const double x_last = sorted.back().x;
  // Only columns inside the grid count, so the walk starts and stops at the
  // grid's edges however far the stroke reaches.
  const double start = std::max(std::ceil(x_first / step) * step, static_cast<double>(grid.least_x));
  const double stop = std::min(x_last, static_cast<double>(grid.greatest_x));
  std::vector<LatticePoint> found;
  if (start <= stop) {
    const std::int64_t first_column = static_cast<std::int64_t>(start);
    const std::uint64_t count = static_cast<std::uint64_t>((stop - start) / step) + 1;
    for (std::uint64_t k = 0; k < count; ++k) {
      const std::int64_t column = first_column + static_cast<std::int64_t>(k) * grid.step;
      const double x = static_cast<double>(column);
      if (x > stop || column > grid.greatest_x) break;
      const auto at =
          std::lower_bound(sorted.begin(), sorted.end(), x, [](DrawingPoint p, double value) { return p.x < value; });
      if (at == sorted.end()) break;
      double y = 0;
      if (at == sorted.begin()) {
        if (at->x != x) continue;
        y = at->y;
      } else {
        const DrawingPoint before = *(at - 1);
        y = at->x == before.x ? (before.y + at->y) / 2
                              : before.y + (x - before.x) * (at->y - before.y) / (at->x - before.x);
      }
      const double rounded = std::round(y / step) * step;
      if (rounded < static_cast<double>(grid.least_y) || rounded > static_cast<double>(grid.greatest_y)) continue;
      if (std::abs(y - rounded) > r3) continue;
      found.push_back({column, static_cast<std::int64_t>(rounded)});
    }
  }
  if (found.size() < 2) return {StrokeReadingKind::too_few, {}};
  return {StrokeReadingKind::curve, std::move(found)};
}

}  // namespace

bool drawing_is_readable(const DrawingGrid& grid, double width, double height,
                         std::span<const std::vector<DrawingPoint>> strokes) {
  if (grid.step <= 0) return false;
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) return false;
  for (std::int64_t bound : {grid.least_x, grid.greatest_x, grid.least_y, grid.greatest_y}) {
    if (bound % grid.step != 0) return false;
  }
  const auto columns = stroke_lattice_line_count(grid.least_x, grid.greatest_x, grid.step);
  const auto rows = stroke_lattice_line_count(grid.least_y, grid.greatest_y, grid.step);
  if (!columns || !rows || *columns * *rows > kDrawingLatticePointLimit) return false;
  for (const std::vector<DrawingPoint>& stroke : strokes) {
    for (const DrawingPoint& p : stroke) {
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    }
  }
  return true;
}

std::vector<StrokeReading> read_drawing_strokes(const DrawingGrid& grid, double width, double height,
                                                std::span<const std::vector<DrawingPoint>> strokes) {
  std::vector<StrokeReading> readings;
  if (!drawing_is_readable(grid, width, height, strokes)) return readings;
  for (const std::vector<DrawingPoint>& stroke : strokes) {
    if (!stroke.empty()) readings.push_back(read_stroke_on_grid(stroke, width, height, grid));
  }
  return readings;
}

StrokeReading read_stroke_on_grid(std::span<const DrawingPoint> stroke, double width, double height,
                                  const DrawingGrid& grid) {
  const double step = static_cast<double>(grid.step);
  const double least_x = static_cast<double>(grid.least_x);
  const double least_y = static_cast<double>(grid.least_y);
  const double greatest_x = static_cast<double>(grid.greatest_x);
  const double greatest_y = static_cast<double>(grid.greatest_y);
  std::vector<DrawingPoint> points;
  points.reserve(stroke.size());
  for (const DrawingPoint& p : stroke) {
    points.push_back(
        {p.x / width * (greatest_x - least_x) + least_x, greatest_y - p.y / height * (greatest_y - least_y)});
  }
  double low_x = points.front().x, high_x = low_x, low_y = points.front().y, high_y = low_y;
  for (const DrawingPoint& p : points) {
    low_x = std::min(low_x, p.x);
    high_x = std::max(high_x, p.x);
    low_y = std::min(low_y, p.y);
    high_y = std::max(high_y, p.y);
  }
  if (high_x - low_x >= step / 2 || high_y - low_y >= step / 2) return read_stroke_shape(grid, points);
  const double centre_x = (low_x + high_x) / 2;
  const double centre_y = (low_y + high_y) / 2;
  const double lattice_x = std::round(centre_x / step) * step;
  const double lattice_y = std::round(centre_y / step) * step;
  const bool inside =
      lattice_x >= least_x && lattice_x <= greatest_x && lattice_y >= least_y && lattice_y <= greatest_y;
  if (inside && std::abs(centre_x - lattice_x) <= step / 3 && std::abs(centre_y - lattice_y) <= step / 3) {
    return {StrokeReadingKind::point, {{static_cast<std::int64_t>(lattice_x), static_cast<std::int64_t>(lattice_y)}}};
  }
  return {StrokeReadingKind::dot, {}};
}

StrokeReading read_stroke_shape(const DrawingGrid& grid, std::span<const DrawingPoint> points) {
  const double r3 = static_cast<double>(grid.step) / 3;
  const DrawingPoint a = points.front();
  const DrawingPoint b = points.back();
  const bool straight = std::all_of(points.begin(), points.end(), [&](DrawingPoint p) {
    return stroke_squared_distance_to_segment(p, a, b) <= r3 * r3;
  });
  return straight ? read_straight_stroke(grid, points) : read_curved_stroke(grid, points);
}

}  // namespace kelvra::core

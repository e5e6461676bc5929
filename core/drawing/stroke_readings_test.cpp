#include "core/drawing/stroke_readings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace kelvra::core::stroke_readings_test {
namespace {

using Kind = StrokeReadingKind;

// −5..5 both ways, step 1, on a 10 by 10 canvas: grid (x, y) is canvas
// (x + 5, 5 − y).
constexpr DrawingGrid kGrid{-5, 5, -5, 5, 1};
constexpr double kCanvas = 10;

std::vector<DrawingPoint> on_canvas(const std::vector<DrawingPoint>& grid_points) {
  std::vector<DrawingPoint> canvas;
  for (const DrawingPoint& p : grid_points) canvas.push_back({p.x + 5, 5 - p.y});
  return canvas;
}

std::vector<DrawingPoint> parabola(double from, double to) {
  std::vector<DrawingPoint> points;
  for (double x = from; x <= to + 1e-9; x += 0.1) points.push_back({x, x * x});
  return points;
}

TEST(StrokeReadings, StrokesOfTheGrid) {
  const std::vector<DrawingPoint> diagonal{{0.05, 0.02}, {1, 1.03}, {2.02, 1.98}};
  const std::vector<DrawingPoint> backwards(diagonal.rbegin(), diagonal.rend());
  const struct {
    const char* name;
    std::vector<DrawingPoint> stroke;
    StrokeReading reading;
  } cases[] = {
      {"line", diagonal, {Kind::line, {{0, 0}, {2, 2}}}},
      {"line drawn the other way", backwards, {Kind::line, {{2, 2}, {0, 0}}}},
      {"line off the lattice", {{0.4, 0.4}, {2.4, 0.6}}, {Kind::line_off, {}}},
      {"parabola", parabola(-2, 2), {Kind::curve, {{-2, 4}, {-1, 1}, {0, 0}, {1, 1}, {2, 4}}}},
      {"turns back", {{0, 0}, {1, 2}, {2, 0}, {1.6, 1}}, {Kind::back, {}}},
      {"no column", {{0.2, 0}, {0.5, 0.9}, {0.8, 0}}, {Kind::too_few, {}}},
      {"point", {{1.05, 1.98}, {1.1, 2.0}}, {Kind::point, {{1, 2}}}},
      {"dot between lattice points", {{1.45, 1.5}, {1.5, 1.55}}, {Kind::dot, {}}},
      {"dot past the grid", {{6, 0}, {6.1, 0}}, {Kind::dot, {}}},
      {"a single point", {{1, 2}}, {Kind::point, {{1, 2}}}},
      {"0.49 of a step wide and high", {{0.8, 1.8}, {1.29, 2.29}}, {Kind::point, {{1, 2}}}},
      {"0.34 of a step from the lattice", {{1.34, 2}, {1.34, 2.01}}, {Kind::dot, {}}},
  };
  for (const auto& [name, stroke, reading] : cases) {
    const std::vector<std::vector<DrawingPoint>> strokes{on_canvas(stroke)};
    const std::vector<StrokeReading> readings = read_drawing_strokes(kGrid, kCanvas, kCanvas, strokes);
    ASSERT_EQ(readings.size(), 1u) << name;
    EXPECT_EQ(readings[0], reading) << name;
  }
}

TEST(StrokeReadings, AStrokeHalfAStepWideIsNoDot) {
  const std::vector<std::vector<DrawingPoint>> strokes{on_canvas({{1, 2}, {1.5, 2}})};
  const std::vector<StrokeReading> readings = read_drawing_strokes(kGrid, kCanvas, kCanvas, strokes);
  ASSERT_EQ(readings.size(), 1u);
  EXPECT_NE(readings[0].kind, Kind::point);
  EXPECT_NE(readings[0].kind, Kind::dot);
}

TEST(StrokeReadings, WobbleUnderAQuarterStepIsNoTurn) {
  const std::vector<DrawingPoint> wobble{{0, 0}, {1, 2}, {2, 0}, {1.9, 1}, {3, 3}};
  EXPECT_NE(read_stroke_shape(kGrid, wobble).kind, Kind::back);
}

TEST(StrokeReadings, CurveColumnsStayInsideTheGrid) {
  const DrawingGrid low{-5, 5, -5, 3, 1};
  EXPECT_EQ(read_stroke_shape(low, parabola(-2, 2)), (StrokeReading{Kind::curve, {{-1, 1}, {0, 0}, {1, 1}}}));
  // A stroke reaching far past the grid walks only the grid's own columns.
  const StrokeReading wide = read_stroke_shape(kGrid, std::vector<DrawingPoint>{{-1e15, 0}, {0, 1}, {1e15, 0}});
  ASSERT_EQ(wide.kind, Kind::curve);
  ASSERT_EQ(wide.points.size(), 11u);
  EXPECT_EQ(wide.points.front(), (LatticePoint{-5, 1}));
  EXPECT_EQ(wide.points.back(), (LatticePoint{5, 1}));
}

TEST(StrokeReadings, EmptyStrokesAreSkipped) {
  const std::vector<std::vector<DrawingPoint>> strokes{{}, on_canvas({{1, 1}}), {}};
  EXPECT_EQ(read_drawing_strokes(kGrid, kCanvas, kCanvas, strokes),
            (std::vector<StrokeReading>{{Kind::point, {{1, 1}}}}));
}

TEST(StrokeReadings, UnreadableDrawingsGiveNoReadings) {
  constexpr std::int64_t kBig = std::numeric_limits<std::int64_t>::max();
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::vector<DrawingPoint> fine = on_canvas({{0, 0}, {2, 2}});
  const struct {
    const char* name;
    DrawingGrid grid;
    double width;
    double height;
    std::vector<DrawingPoint> stroke;
  } cases[] = {
      {"step 0", {-5, 5, -5, 5, 0}, kCanvas, kCanvas, fine},
      {"negative step", {-5, 5, -5, 5, -1}, kCanvas, kCanvas, fine},
      {"width 0", kGrid, 0, kCanvas, fine},
      {"height 0", kGrid, kCanvas, 0, fine},
      {"infinite width", kGrid, kInf, kCanvas, fine},
      {"NaN point", kGrid, kCanvas, kCanvas, {{kNan, 1}, {2, 2}}},
      {"infinite point", kGrid, kCanvas, kCanvas, {{1, 1}, {2, -kInf}}},
      {"grid 10^9 wide", {-1'000'000'000, 1'000'000'000, -5, 5, 1}, kCanvas, kCanvas, fine},
      {"whole int64 range", {-kBig - 1, kBig, -kBig - 1, kBig, 1}, kCanvas, kCanvas, fine},
      {"bounds off the step", {-5, 5, -4, 4, 2}, kCanvas, kCanvas, fine},
      {"bounds out of order", {5, -5, -5, 5, 1}, kCanvas, kCanvas, fine},
      {"too many lattice points", {0, 100, 0, 100, 1}, kCanvas, kCanvas, fine},
  };
  for (const auto& [name, grid, width, height, stroke] : cases) {
    const std::vector<std::vector<DrawingPoint>> strokes{stroke};
    EXPECT_TRUE(read_drawing_strokes(grid, width, height, strokes).empty()) << name;
  }
  const std::vector<std::vector<DrawingPoint>> strokes{fine};
  EXPECT_EQ(read_drawing_strokes({0, 99, 0, 99, 1}, kCanvas, kCanvas, strokes).size(), 1u);
}

}  // namespace
}  // namespace kelvra::core::stroke_readings_test

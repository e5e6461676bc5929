/*
 * Moves exact geometry values by translation, rotation, reflection and dilation. The four value
 * functions differ only in the point map they hand to map_value, which takes a value apart, maps
 * its defining points and builds the same kind again. The point functions work relative to a
 * centre or a mirror origin: they subtract it, transform the difference and go back to absolute
 * coordinates. Intermediate results pass through helpers that share one budget, and the first
 * failure is returned at once.
 */
#include "core/geometry/transformations.h"

#include <utility>
#include <variant>

#include "core/functions/function_builders.h"
#include "core/geometry/exact_points.h"

namespace kelvra::core {
namespace {

// Maps a value point by point with `image`, which takes a point and gives its
// image; a circle's radius is multiplied by the radius factor.
template <typename PointImage>
MathOutcome<GeometryValue> map_value(const GeometryValue& value, const PointImage& image,
                                     std::optional<FunctionExpr> radius_factor, ComputationBudget& budget) {
  namespace gv = geometry_value;
  // A point's kind is kept, and so is each kind below: nothing here turns a value into another
  // kind, even if its two ends get the same image.
  if (const auto* point = std::get_if<gv::Point>(&value)) {
    MathOutcome<GeometryPoint> moved = image(point->point);
    if (!moved) return std::unexpected(std::move(moved.error()));
    return gv::Point{std::move(*moved)};
  }
  if (const auto* vector = std::get_if<gv::Vector>(&value)) {
    MathOutcome<GeometryPoint> origin = image(vector->origin);
    if (!origin) return std::unexpected(std::move(origin.error()));
    MathOutcome<GeometryPoint> end = image(vector->end);
    if (!end) return std::unexpected(std::move(end.error()));
    return gv::Vector{std::move(*origin), std::move(*end)};
  }
  if (const auto* segment = std::get_if<gv::Segment>(&value)) {
    MathOutcome<GeometryPoint> start = image(segment->start);
    if (!start) return std::unexpected(std::move(start.error()));
    MathOutcome<GeometryPoint> end = image(segment->end);
    if (!end) return std::unexpected(std::move(end.error()));
    return gv::Segment{std::move(*start), std::move(*end)};
  }
  // A direction is a difference and not a position, so it cannot go through image itself: a
  // translation by (5, 0) would turn direction (1, 1) into (6, 1). The point origin + direction is
  // mapped in its place.
  if (const auto* line = std::get_if<gv::Line>(&value)) {
    // Through the images of two of its points.
    MathOutcome<GeometryPoint> second = geometry_point_sum(line->origin, line->direction, budget);
    if (!second) return std::unexpected(std::move(second.error()));
    MathOutcome<GeometryPoint> origin = image(line->origin);
    if (!origin) return std::unexpected(std::move(origin.error()));
    MathOutcome<GeometryPoint> second_image = image(*second);
    if (!second_image) return std::unexpected(std::move(second_image.error()));
    MathOutcome<GeometryPoint> direction = geometry_point_difference(*second_image, *origin, budget);
    if (!direction) return std::unexpected(std::move(direction.error()));
    MathOutcome<gv::Line> moved = geometry_line_through_points(*origin, *direction, budget);
    if (!moved) return std::unexpected(std::move(moved.error()));
    return std::move(*moved);
  }
  if (const auto* circle = std::get_if<gv::Circle>(&value)) {
    // Without a factor the radius is multiplied by one and still goes through the exact
    // evaluation. The factor is used as given, so its sign is up to the caller.
    MathOutcome<FunctionExpr> radius = geometry_evaluate_exact(
        functions_make_multiply(circle->radius, radius_factor ? std::move(*radius_factor) : functions_one()), budget);
    if (!radius) return std::unexpected(std::move(radius.error()));
    MathOutcome<GeometryPoint> centre = image(circle->centre);
    if (!centre) return std::unexpected(std::move(centre.error()));
    // Worked out again from the new radius and not copied, because a factor of zero shrinks a
    // proper circle to a point.
    const bool degenerate = functions_expr_is_zero(*radius);
    return gv::Circle{std::move(*centre), std::move(*radius), degenerate};
  }
  // Function curves, coincident sets and the empty set end up here, since no branch above takes
  // them.
  return std::unexpected(
      math_error_with_code("geometry_transform_unavailable", "Choose a point, vector, line, segment or circle."));
}

}  // namespace

// Applies the matrix (c, −s; s, c) to x − centre. That c² + s² = 1 is not checked, and other
// values would also change distances. With centre (1, 0), c = 0, s = 1 and x = (2, 0), the
// difference (1, 0) turns into (0, 1) and the result is (1, 1).
MathOutcome<GeometryPoint> geometry_rotate_point(const GeometryPoint& centre, const FunctionExpr& c,
                                                 const FunctionExpr& s, const GeometryPoint& x,
                                                 ComputationBudget& budget) {
  MathOutcome<GeometryPoint> d = geometry_point_difference(x, centre, budget);
  if (!d) return std::unexpected(std::move(d.error()));
  MathOutcome<GeometryPoint> turned = geometry_make_point(
      functions_make_add(functions_make_multiply(c, d->x), functions_make_negate(functions_make_multiply(s, d->y))),
      functions_make_add(functions_make_multiply(s, d->x), functions_make_multiply(c, d->y)), budget);
  if (!turned) return std::unexpected(std::move(turned.error()));
  return geometry_point_sum(centre, *turned, budget);
}

// Finds the foot of the perpendicular from x on the mirror and returns 2 · foot − x. For the
// mirror through (0, 0) along (1, 1) and x = (2, 0), t = 2/2 = 1, the foot is (1, 1) and the image
// (0, 2). A point on the mirror is its own foot and stays where it is.
MathOutcome<GeometryPoint> geometry_reflect_point(const GeometryPoint& origin, const GeometryPoint& direction,
                                                  const GeometryPoint& x, ComputationBudget& budget) {
  MathOutcome<GeometryPoint> d = geometry_point_difference(x, origin, budget);
  if (!d) return std::unexpected(std::move(d.error()));
  MathOutcome<FunctionExpr> along = geometry_dot_product(*d, direction, budget);
  if (!along) return std::unexpected(std::move(along.error()));
  MathOutcome<FunctionExpr> length_square = geometry_dot_product(direction, direction, budget);
  if (!length_square) return std::unexpected(std::move(length_square.error()));
  // Dividing by the squared length lets the direction have any length and brings in no square
  // root. The direction must not be zero, or this divides zero by zero.
  MathOutcome<FunctionExpr> t =
      geometry_evaluate_exact(functions_make_divide(std::move(*along), std::move(*length_square)), budget);
  if (!t) return std::unexpected(std::move(t.error()));
  MathOutcome<GeometryPoint> step = geometry_scale_point(direction, *t, budget);
  if (!step) return std::unexpected(std::move(step.error()));
  MathOutcome<GeometryPoint> foot = geometry_point_sum(origin, *step, budget);
  if (!foot) return std::unexpected(std::move(foot.error()));
  MathOutcome<GeometryPoint> doubled = geometry_scale_point(*foot, functions_make_small_rational(2, 1), budget);
  if (!doubled) return std::unexpected(std::move(doubled.error()));
  return geometry_point_difference(*doubled, x, budget);
}

// Computes centre + k · (x − centre). With centre (1, 1), k = 3 and x = (2, 1) the result is (4,
// 1); k = 0 sends every point to the centre, and a negative k puts the image on the other side of
// it.
MathOutcome<GeometryPoint> geometry_dilate_point(const GeometryPoint& centre, const FunctionExpr& k,
                                                 const GeometryPoint& x, ComputationBudget& budget) {
  MathOutcome<GeometryPoint> d = geometry_point_difference(x, centre, budget);
  if (!d) return std::unexpected(std::move(d.error()));
  MathOutcome<GeometryPoint> scaled = geometry_scale_point(*d, k, budget);
  if (!scaled) return std::unexpected(std::move(scaled.error()));
  return geometry_point_sum(centre, *scaled, budget);
}

MathOutcome<GeometryValue> geometry_translate_value(const GeometryValue& value, const GeometryPoint& displacement,
                                                    std::optional<FunctionExpr> radius_factor,
                                                    ComputationBudget& budget) {
  // The lambda holds its captures by reference, which is enough because map_value calls it only
  // before returning. The same goes for the three functions below.
  return map_value(
      value, [&](const GeometryPoint& x) { return geometry_point_sum(x, displacement, budget); },
      std::move(radius_factor), budget);
}

MathOutcome<GeometryValue> geometry_rotate_value(const GeometryValue& value, const GeometryPoint& centre,
                                                 const FunctionExpr& c, const FunctionExpr& s,
                                                 std::optional<FunctionExpr> radius_factor, ComputationBudget& budget) {
  // c and s are handed on unchanged for each defining point, so a segment's two ends turn by the
  // same angle.
  return map_value(
      value, [&](const GeometryPoint& x) { return geometry_rotate_point(centre, c, s, x, budget); },
      std::move(radius_factor), budget);
}

MathOutcome<GeometryValue> geometry_reflect_value(const GeometryValue& value, const GeometryPoint& mirror_origin,
                                                  const GeometryPoint& mirror_direction,
                                                  std::optional<FunctionExpr> radius_factor,
                                                  ComputationBudget& budget) {
  // The mirror is given as an origin and a direction, in the form that geometry_reflect_point
  // takes, and a circle's centre is reflected like any other point.
  return map_value(
      value, [&](const GeometryPoint& x) { return geometry_reflect_point(mirror_origin, mirror_direction, x, budget); },
      std::move(radius_factor), budget);
}

MathOutcome<GeometryValue> geometry_dilate_value(const GeometryValue& value, const GeometryPoint& centre,
                                                 const FunctionExpr& k, std::optional<FunctionExpr> radius_factor,
                                                 ComputationBudget& budget) {
  // The radius factor is not derived from k: if it is left out, a circle's centre moves but its
  // radius stays. A caller that wants the circle scaled has to pass both.
  return map_value(
      value, [&](const GeometryPoint& x) { return geometry_dilate_point(centre, k, x, budget); },
      std::move(radius_factor), budget);
}

}  // namespace kelvra::core

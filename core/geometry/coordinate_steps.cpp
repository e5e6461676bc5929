/*
 * Assembles coordinate formulas as expression trees, so each result is an object whose coordinates
 * are still functions of the symbols in its inputs. Thin wrappers over the function builders make
 * the scalar nodes, the point helpers combine those per coordinate, and the intersection and
 * transformation entry points are written with the helpers. An intersection picks its solver by
 * the kinds of its two operands, while the four transformations hand a map of points to one shared
 * visitor. The errors returned here concern only the kind of object or the branch word; degenerate
 * geometry still builds a tree. No state is kept between calls.
 */
#include "core/geometry/coordinate_steps.h"

#include <utility>
#include <variant>

#include "core/functions/function_builders.h"

namespace kelvra::core {
namespace {

namespace gv = geometry_value;

// The tests compare these codes together with the message texts used beside them, so rewording
// either is a visible change.
constexpr std::string_view kCoordinateMeasurementUnavailable = "measurement_unavailable";
constexpr std::string_view kCoordinateInvalidBranch = "invalid_branch";

FunctionExpr coord_add(FunctionExpr a, FunctionExpr b) { return functions_make_add(std::move(a), std::move(b)); }
FunctionExpr coord_mul(FunctionExpr a, FunctionExpr b) { return functions_make_multiply(std::move(a), std::move(b)); }
FunctionExpr coord_neg(FunctionExpr a) { return functions_make_negate(std::move(a)); }
FunctionExpr coord_divide(FunctionExpr a, FunctionExpr b) { return functions_make_divide(std::move(a), std::move(b)); }
// The operand is handed over once, as the base of a power, where a·a would need two copies of it.
FunctionExpr coord_square(FunctionExpr a) { return functions_make_integer_power(std::move(a), 2); }
FunctionExpr coord_integer(std::int64_t value) { return functions_make_small_rational(value, 1); }
FunctionExpr coord_sqrt(FunctionExpr a) { return functions_make_elementary_call("sqrt", std::move(a)); }

// P + u·t: the point at parameter t on the line through P along u.
GeometryPoint coord_along(const GeometryPoint& origin, const GeometryPoint& direction, const FunctionExpr& t) {
  return geometry_symbolic_sum(origin, geometry_symbolic_scale(direction, t));
}

GeometryValue coord_point(GeometryPoint point) { return gv::Point{std::move(point)}; }

// Solves P + t·u = Q + s·v for t. Crossing both sides with v removes s and leaves t = ((Q − P) ×
// v) / (u × v). For P = (0, 0), u = (1, 1), Q = (0, 2), v = (1, −1) both cross products are −2, so
// t = 1 and the point is (1, 1).
GeometryValue symbolic_intersect_lines(const gv::Line& first, const gv::Line& second) {
  // The divisor is zero when the directions are parallel, which includes two coincident lines. The
  // caller still gets a point in those cases, but its coordinates have no value.
  const FunctionExpr t =
      coord_divide(geometry_symbolic_cross(geometry_symbolic_difference(second.origin, first.origin), second.direction),
                   geometry_nonzero_guard(geometry_symbolic_cross(first.direction, second.direction)));
  return coord_point(coord_along(first.origin, first.direction, t));
}

// Putting P + t·u into |X − C|² = r² gives g·t² + b·t + k = 0, with f = P − C, g = u·u, b = 2·f·u
// and k = f·f − r². For the line through (0, 0) along (1, 1) and radius 2 about the origin, g = 2,
// b = 0, k = −4 and d = 32, so the upper t is √32/4 = √2.
MathOutcome<GeometryValue> symbolic_intersect_line_circle(const gv::Line& line, const gv::Circle& circle,
                                                          std::string_view branch) {
  // The word is checked before anything is built, and the match is case-sensitive. Without this
  // test an unknown word would act as "upper", because the sign choice further down looks only for
  // "lower".
  if (branch != "lower" && branch != "upper") {
    return std::unexpected(math_error_with_code(kCoordinateInvalidBranch, "Choose lower or upper line parameter."));
  }
  const GeometryPoint f = geometry_symbolic_difference(line.origin, circle.centre);
  const FunctionExpr g = geometry_nonzero_guard(geometry_symbolic_dot(line.direction, line.direction));
  const FunctionExpr b = coord_mul(coord_integer(2), geometry_symbolic_dot(f, line.direction));
  const FunctionExpr k = coord_add(geometry_symbolic_dot(f, f), coord_neg(coord_square(circle.radius)));
  const FunctionExpr d = coord_add(coord_square(b), coord_mul(coord_mul(coord_integer(-4), g), k));
  // Since g is a sum of squares and nonzero, the negated root gives the smaller t. The words thus
  // follow the line's direction, and reversing that direction swaps the two points. For a tangent
  // d is 0 and both words give the same point.
  FunctionExpr sigma = coord_sqrt(d);
  if (branch == "lower") sigma = coord_neg(std::move(sigma));
  const FunctionExpr t = coord_divide(coord_add(coord_neg(b), std::move(sigma)), coord_mul(coord_integer(2), g));
  return coord_point(coord_along(line.origin, line.direction, t));
}

// Writes the point as C1 + lambda·d + sigma·n, with d = C2 − C1 and n perpendicular to d and
// equally long. For radius 5 about both (0, 0) and (6, 0), g = 36, lambda = 36/72 = 1/2 and k =
// 25/36 − 1/4 = 4/9. Then sigma = 2/3 and the left point is (3, 0) + 2/3·(0, 6) = (3, 4).
MathOutcome<GeometryValue> symbolic_intersect_circles(const gv::Circle& first, const gv::Circle& second,
                                                      std::string_view branch) {
  if (branch != "left" && branch != "right") {
    return std::unexpected(
        math_error_with_code(kCoordinateInvalidBranch, "Choose left or right of the directed line between centres."));
  }
  const GeometryPoint d = geometry_symbolic_difference(second.centre, first.centre);
  // The squared distance between the centres. It is zero for concentric circles, equal ones
  // included, and the guard then leaves the point undefined.
  const FunctionExpr g = geometry_nonzero_guard(geometry_symbolic_dot(d, d));
  const FunctionExpr lambda =
      coord_divide(coord_add(coord_add(coord_square(first.radius), coord_neg(coord_square(second.radius))), g),
                   coord_mul(coord_integer(2), g));
  // Negative when the circles are too far apart or one lies inside the other, so the root has no
  // real value. Zero when they touch, where left and right coincide.
  const FunctionExpr k = coord_add(coord_divide(coord_square(first.radius), g), coord_neg(coord_square(lambda)));
  FunctionExpr sigma = coord_sqrt(k);
  if (branch == "right") sigma = coord_neg(std::move(sigma));
  // d turned a quarter turn counter-clockwise, so a positive sigma lies to the left when going
  // from the first centre to the second.
  const GeometryPoint normal{coord_neg(d.y), d.x};
  return coord_point(
      geometry_symbolic_sum(coord_along(first.centre, d, lambda), geometry_symbolic_scale(normal, sigma)));
}

// The image of a value under a map of points; see the header for the kinds.
template <typename PointMap>
MathOutcome<GeometryValue> symbolic_map_value(const GeometryValue& value, const PointMap& image,
                                              const std::optional<FunctionExpr>& radius_factor) {
  return std::visit(
      [&](const auto& held) -> MathOutcome<GeometryValue> {
        using Held = std::decay_t<decltype(held)>;
        if constexpr (std::is_same_v<Held, gv::Point>) {
          return gv::Point{image(held.point)};
        } else if constexpr (std::is_same_v<Held, gv::Vector>) {
          // Both ends are positions and both are mapped, so a translation leaves end − origin
          // unchanged.
          return gv::Vector{image(held.origin), image(held.end)};
        } else if constexpr (std::is_same_v<Held, gv::Segment>) {
          return gv::Segment{image(held.start), image(held.end)};
        } else if constexpr (std::is_same_v<Held, gv::Line>) {
          // A direction is not a position, so mapping it directly would be wrong. Under the shift
          // (2, 3), the line through (0, 0) along (1, 1) has mapped points (2, 3) and (3, 4),
          // whose difference is again (1, 1), whereas the image of (1, 1) itself would be (3, 4).
          GeometryPoint origin = image(held.origin);
          GeometryPoint direction =
              geometry_symbolic_difference(image(geometry_symbolic_sum(held.origin, held.direction)), origin);
          return gv::Line{std::move(origin), std::move(direction)};
        } else if constexpr (std::is_same_v<Held, gv::Circle>) {
          FunctionExpr radius = radius_factor ? coord_mul(held.radius, *radius_factor) : held.radius;
          // The last field is written as false whatever the source circle held, because no sign or
          // zero test is made on a symbolic radius.
          return gv::Circle{image(held.centre), std::move(radius), false};
        } else {
          // This branch takes whatever kind is not named above, so a kind newly added to the
          // variant is refused at run time without a compile error.
          return std::unexpected(
              math_error_with_code(kCoordinateMeasurementUnavailable, "This object has no coordinate transformation."));
        }
      },
      static_cast<const GeometryValueVariant&>(value));
}

}  // namespace

FunctionExpr geometry_nonzero_guard(FunctionExpr value) {
  // Copied before `value` is moved away, since the node needs the expression twice: as the result
  // it yields and as the input the domain tests.
  FunctionExpr input = value;
  // The default interval has no ends and covers the whole line; the second list takes out the
  // single point 0.
  RealDomain all_but_zero{{Interval{}}, {functions_zero()}, {}};
  return functions_make_restricted(std::move(value), std::move(input), std::move(all_but_zero));
}

// The circle formulas use the radius only squared, so −2 would give the same points as 2. They do
// not add this guard themselves, so it has to be on the radius they receive.
FunctionExpr geometry_nonnegative_guard(FunctionExpr radius) {
  FunctionExpr input = radius;
  // Only the lower end is set, and it is closed, so a radius of exactly 0 stays defined and there
  // is no upper limit.
  Interval from_zero;
  from_zero.lower = Box<FunctionExpr>(functions_zero());
  from_zero.lower_closed = true;
  RealDomain nonnegative{{std::move(from_zero)}, {}, {}};
  return functions_make_restricted(std::move(radius), std::move(input), std::move(nonnegative));
}

GeometryPoint geometry_symbolic_sum(const GeometryPoint& a, const GeometryPoint& b) {
  return {coord_add(a.x, b.x), coord_add(a.y, b.y)};
}

GeometryPoint geometry_symbolic_scale(const GeometryPoint& p, const FunctionExpr& s) {
  return {coord_mul(p.x, s), coord_mul(p.y, s)};
}

// The tests pin this tree shape, so using the negation node instead would change the expression
// even though its value stays the same.
GeometryPoint geometry_symbolic_difference(const GeometryPoint& a, const GeometryPoint& b) {
  return geometry_symbolic_sum(a, geometry_symbolic_scale(b, coord_integer(-1)));
}

FunctionExpr geometry_symbolic_dot(const GeometryPoint& a, const GeometryPoint& b) {
  return coord_add(coord_mul(a.x, b.x), coord_mul(a.y, b.y));
}

// Zero for parallel vectors and positive when b lies counter-clockwise of a: (1, 0) and (0, 1)
// give 1.
FunctionExpr geometry_symbolic_cross(const GeometryPoint& a, const GeometryPoint& b) {
  return coord_add(coord_mul(a.x, b.y), coord_neg(coord_mul(a.y, b.x)));
}

MathOutcome<GeometryValue> geometry_symbolic_intersect(const GeometryValue& first, const GeometryValue& second,
                                                       std::string_view branch) {
  // At most one pointer per operand is non-null, so the tests below exclude one another and their
  // order does not matter.
  const auto* first_line = std::get_if<gv::Line>(&first);
  const auto* second_line = std::get_if<gv::Line>(&second);
  const auto* first_circle = std::get_if<gv::Circle>(&first);
  const auto* second_circle = std::get_if<gv::Circle>(&second);
  if (first_line && second_line) return symbolic_intersect_lines(*first_line, *second_line);
  if (first_line && second_circle) return symbolic_intersect_line_circle(*first_line, *second_circle, branch);
  // The operands are swapped so that the solver gets the line first. "lower" and "upper" then
  // always refer to the line's own parameter, and both orders build the same tree.
  if (first_circle && second_line) return symbolic_intersect_line_circle(*second_line, *first_circle, branch);
  // Here the order is kept, because left and right depend on which centre the directed line starts
  // from.
  if (first_circle && second_circle) return symbolic_intersect_circles(*first_circle, *second_circle, branch);
  return std::unexpected(math_error_with_code(kCoordinateMeasurementUnavailable,
                                              "This intersection has no admitted symbolic coordinate procedure."));
}

// Turns the offset from the centre and adds the centre back. With c = 0 and s = 1 about (1, 1),
// the point (3, 1) has offset (2, 0), which becomes (0, 2), so the image is (1, 3). Nothing checks
// that c² + s² = 1; another pair would also change distances.
GeometryPoint geometry_symbolic_rotate_point(const GeometryPoint& centre, const FunctionExpr& c, const FunctionExpr& s,
                                             const GeometryPoint& point) {
  const GeometryPoint d = geometry_symbolic_difference(point, centre);
  return geometry_symbolic_sum(centre, {coord_add(coord_mul(c, d.x), coord_neg(coord_mul(s, d.y))),
                                        coord_add(coord_mul(s, d.x), coord_mul(c, d.y))});
}

// Finds the foot of the perpendicular and goes the same distance beyond it, as 2·foot − point. For
// the line y = x and the point (1, 2), t = 3/2, the foot is (3/2, 3/2) and the image is (2, 1).
GeometryPoint geometry_symbolic_reflect_point(const GeometryPoint& origin, const GeometryPoint& direction,
                                              const GeometryPoint& point) {
  const GeometryPoint d = geometry_symbolic_difference(point, origin);
  // Dividing by the squared length lets the direction have any nonzero length.
  const FunctionExpr t = coord_divide(geometry_symbolic_dot(d, direction),
                                      geometry_nonzero_guard(geometry_symbolic_dot(direction, direction)));
  const GeometryPoint foot = coord_along(origin, direction, t);
  return geometry_symbolic_difference(geometry_symbolic_scale(foot, coord_integer(2)), point);
}

// A negative factor puts the image on the other side of the centre: by −2 about (1, 0), the point
// (2, 3) has offset (1, 3), scaled to (−2, −6), and lands on (−1, −6).
GeometryPoint geometry_symbolic_dilate_point(const GeometryPoint& centre, const FunctionExpr& factor,
                                             const GeometryPoint& point) {
  return geometry_symbolic_sum(centre, geometry_symbolic_scale(geometry_symbolic_difference(point, centre), factor));
}

MathOutcome<GeometryValue> geometry_symbolic_translate(const GeometryValue& value, const GeometryPoint& shift,
                                                       const std::optional<FunctionExpr>& radius_factor) {
  return symbolic_map_value(
      value, [&](const GeometryPoint& point) { return geometry_symbolic_sum(point, shift); }, radius_factor);
}

MathOutcome<GeometryValue> geometry_symbolic_rotate(const GeometryValue& value, const GeometryPoint& centre,
                                                    const FunctionExpr& c, const FunctionExpr& s,
                                                    const std::optional<FunctionExpr>& radius_factor) {
  return symbolic_map_value(
      value, [&](const GeometryPoint& point) { return geometry_symbolic_rotate_point(centre, c, s, point); },
      radius_factor);
}

MathOutcome<GeometryValue> geometry_symbolic_reflect(const GeometryValue& value, const GeometryPoint& origin,
                                                     const GeometryPoint& direction,
                                                     const std::optional<FunctionExpr>& radius_factor) {
  return symbolic_map_value(
      value, [&](const GeometryPoint& point) { return geometry_symbolic_reflect_point(origin, direction, point); },
      radius_factor);
}

// `factor` moves only the points. Without a `radius_factor` a circle's centre moves and its radius
// stays as it was, so the caller has to supply both.
MathOutcome<GeometryValue> geometry_symbolic_dilate(const GeometryValue& value, const GeometryPoint& centre,
                                                    const FunctionExpr& factor,
                                                    const std::optional<FunctionExpr>& radius_factor) {
  return symbolic_map_value(
      value, [&](const GeometryPoint& point) { return geometry_symbolic_dilate_point(centre, factor, point); },
      radius_factor);
}

}  // namespace kelvra::core

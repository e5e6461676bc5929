#pragma once

// The building blocks of coordinate expressions: each object's coordinates
// written in the construction's parameters instead of exact numbers for the
// current inputs. They follow the exact steps' formulas but evaluate nothing
// and test no sign: every divisor carries the nonzero guard and a square root
// is the elementary call "sqrt" of its radicand, so an expression is simply
// undefined for the parameter values where the construction has no point.
//
// Sums, products and negations go through the folding constructors of the
// functions engine (0 + x, x·1, −(−x) fold; nothing else does). Operands are
// copied; nothing here charges a budget.

#include <optional>
#include <string_view>

#include "core/errors.h"
#include "core/functions/function_expr.h"
#include "core/geometry/construction.h"

namespace kelvra::core {

// x, defined where x ≠ 0: a restricted node over the whole line less 0.
FunctionExpr geometry_nonzero_guard(FunctionExpr value);
// r, defined where r ≥ 0: a restricted node over [0, ∞). Put on every circle
// radius, so a negative radius makes the expressions undefined, not wrong.
FunctionExpr geometry_nonnegative_guard(FunctionExpr radius);

// (a.x + b.x, a.y + b.y).
GeometryPoint geometry_symbolic_sum(const GeometryPoint& a, const GeometryPoint& b);
// (p.x·s, p.y·s).
GeometryPoint geometry_symbolic_scale(const GeometryPoint& p, const FunctionExpr& s);
// a + b·(−1): a product with the rational −1, not a negation node.
GeometryPoint geometry_symbolic_difference(const GeometryPoint& a, const GeometryPoint& b);
// a.x·b.x + a.y·b.y.
FunctionExpr geometry_symbolic_dot(const GeometryPoint& a, const GeometryPoint& b);
// a.x·b.y + (−(a.y·b.x)).
FunctionExpr geometry_symbolic_cross(const GeometryPoint& a, const GeometryPoint& b);

// The point chosen by `branch` of two lines (branch ignored), a line and a
// circle in either order ("lower" or "upper") or two circles ("left" or
// "right" of the directed line between the centres). Other pairs are
// measurement_unavailable; another branch word is invalid_branch.
MathOutcome<GeometryValue> geometry_symbolic_intersect(const GeometryValue& first, const GeometryValue& second,
                                                       std::string_view branch);

// The images of single points: rotation about C with c = cos, s = sin of the
// angle; reflection in the line through P along u; dilation about C by k.
GeometryPoint geometry_symbolic_rotate_point(const GeometryPoint& centre, const FunctionExpr& c, const FunctionExpr& s,
                                             const GeometryPoint& point);
GeometryPoint geometry_symbolic_reflect_point(const GeometryPoint& origin, const GeometryPoint& direction,
                                              const GeometryPoint& point);
GeometryPoint geometry_symbolic_dilate_point(const GeometryPoint& centre, const FunctionExpr& factor,
                                             const GeometryPoint& point);

// The image of a point, vector, line, segment or circle; a line's image is
// built from the images of its origin and origin + direction. A circle's
// radius is multiplied by `radius_factor` when one is given (|k| for a
// dilation), else copied. A function curve, coincident set or empty set is
// measurement_unavailable.
MathOutcome<GeometryValue> geometry_symbolic_translate(const GeometryValue& value, const GeometryPoint& shift,
                                                       const std::optional<FunctionExpr>& radius_factor);
MathOutcome<GeometryValue> geometry_symbolic_rotate(const GeometryValue& value, const GeometryPoint& centre,
                                                    const FunctionExpr& c, const FunctionExpr& s,
                                                    const std::optional<FunctionExpr>& radius_factor);
MathOutcome<GeometryValue> geometry_symbolic_reflect(const GeometryValue& value, const GeometryPoint& origin,
                                                     const GeometryPoint& direction,
                                                     const std::optional<FunctionExpr>& radius_factor);
MathOutcome<GeometryValue> geometry_symbolic_dilate(const GeometryValue& value, const GeometryPoint& centre,
                                                    const FunctionExpr& factor,
                                                    const std::optional<FunctionExpr>& radius_factor);

}  // namespace kelvra::core

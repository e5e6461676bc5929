#pragma once

// The four maps of computed objects: translation, rotation, reflection and
// dilation. Each maps a point, a vector, a segment and a circle's centre
// point by point, rebuilds a line from the images of two of its points, and
// multiplies a circle's radius by a radius factor the caller supplies (1
// when absent; a dilation passes |k|). Everything is exact.

#include <optional>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_expr.h"
#include "core/geometry/construction.h"

namespace kelvra::core {

// X rotated about `centre` by the angle whose exact cosine and sine are `c`
// and `s`: counter-clockwise for a positive angle.
MathOutcome<GeometryPoint> geometry_rotate_point(const GeometryPoint& centre, const FunctionExpr& c,
                                                 const FunctionExpr& s, const GeometryPoint& x,
                                                 ComputationBudget& budget);

// The mirror image of X in the line origin + t·direction, through the foot
// of the perpendicular F: 2F − X. A zero direction fails in the division.
MathOutcome<GeometryPoint> geometry_reflect_point(const GeometryPoint& origin, const GeometryPoint& direction,
                                                  const GeometryPoint& x, ComputationBudget& budget);

// centre + k·(X − centre).
MathOutcome<GeometryPoint> geometry_dilate_point(const GeometryPoint& centre, const FunctionExpr& k,
                                                 const GeometryPoint& x, ComputationBudget& budget);

// The value maps. A function curve, coincident set or empty set is
// geometry_transform_unavailable "Choose a point, vector, line, segment or
// circle." before any arithmetic; a line whose image has a zero direction is
// undefined_geometry; a circle's image is degenerate exactly when its new
// radius is the rational zero. The first failure is the result.
MathOutcome<GeometryValue> geometry_translate_value(const GeometryValue& value, const GeometryPoint& displacement,
                                                    std::optional<FunctionExpr> radius_factor,
                                                    ComputationBudget& budget);
MathOutcome<GeometryValue> geometry_rotate_value(const GeometryValue& value, const GeometryPoint& centre,
                                                 const FunctionExpr& c, const FunctionExpr& s,
                                                 std::optional<FunctionExpr> radius_factor, ComputationBudget& budget);
MathOutcome<GeometryValue> geometry_reflect_value(const GeometryValue& value, const GeometryPoint& mirror_origin,
                                                  const GeometryPoint& mirror_direction,
                                                  std::optional<FunctionExpr> radius_factor, ComputationBudget& budget);
MathOutcome<GeometryValue> geometry_dilate_value(const GeometryValue& value, const GeometryPoint& centre,
                                                 const FunctionExpr& k, std::optional<FunctionExpr> radius_factor,
                                                 ComputationBudget& budget);

}  // namespace kelvra::core

#pragma once

// The small exact operations on points that every construction step rests
// on: the sign of an exact value, the vector between two points and the line
// through a point with a given direction. Coordinates are exact values of the
// functions engine; nothing is approximated.

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/exact_compare.h"
#include "core/functions/function_expr.h"
#include "core/geometry/construction.h"

namespace kelvra::core {

// The order of the exact value against zero: less, equal or greater. An
// order the exact comparison cannot settle is geometry_check_unavailable;
// the comparison's own failures pass through.
MathOutcome<ExactComparison> geometry_sign(const FunctionExpr& value, ComputationBudget& budget);

// (a.x − b.x, a.y − b.y), each coordinate evaluated exactly, x first; the
// first evaluation failure is the result.
MathOutcome<GeometryPoint> geometry_point_difference(const GeometryPoint& a, const GeometryPoint& b,
                                                     ComputationBudget& budget);

// The line through `origin` along `direction`. A zero direction does not
// define one (undefined_geometry); a direction whose square length cannot be
// compared with zero is geometry_check_unavailable.
MathOutcome<geometry_value::Line> geometry_line_through_points(const GeometryPoint& origin,
                                                                const GeometryPoint& direction,
                                                                ComputationBudget& budget);

}  // namespace kelvra::core

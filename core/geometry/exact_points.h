#pragma once

// The small exact operations on points that every construction step rests
// on: making a point from two coordinates, sums, multiples, dot and cross
// products, the sign of an exact value, the vector between two points, the
// line through a point with a given direction, and reading a point or a line
// out of a computed value. Coordinates are exact values of the functions
// engine; nothing is approximated. Expressions are combined with the folding
// constructors on copies and then evaluated exactly with no bindings.

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/exact_compare.h"
#include "core/functions/function_expr.h"
#include "core/geometry/construction.h"

namespace kelvra::core {

// The exact value of an expression that holds no symbols: coordinates and
// the terms built from them are combined and evaluated this way. A value
// made of rationals and square roots comes as its sum over the field of its
// roots (surd_forms.h).
MathOutcome<FunctionExpr> geometry_evaluate_exact(const FunctionExpr& expression, ComputationBudget& budget);

// The point (x, y), each coordinate evaluated exactly, x first; the first
// failure is the result.
MathOutcome<GeometryPoint> geometry_make_point(const FunctionExpr& x, const FunctionExpr& y, ComputationBudget& budget);

// p + q, evaluated.
MathOutcome<GeometryPoint> geometry_point_sum(const GeometryPoint& p, const GeometryPoint& q,
                                              ComputationBudget& budget);

// s·p, evaluated; s is copied into both products.
MathOutcome<GeometryPoint> geometry_scale_point(const GeometryPoint& p, const FunctionExpr& s,
                                                ComputationBudget& budget);

// p.x·q.x + p.y·q.y, evaluated.
MathOutcome<FunctionExpr> geometry_dot_product(const GeometryPoint& p, const GeometryPoint& q,
                                               ComputationBudget& budget);

// p.x·q.y − p.y·q.x, evaluated: positive when q lies counter-clockwise of p.
MathOutcome<FunctionExpr> geometry_cross_product(const GeometryPoint& p, const GeometryPoint& q,
                                                 ComputationBudget& budget);

// The point of a point value; any other kind is geometry_type "Choose a point
// for this input.".
MathOutcome<GeometryPoint> geometry_require_point(const GeometryValue& value);

// A line given by a point on it and a direction. Read off a segment, the
// direction is the unevaluated difference of its ends and may be zero.
struct GeometryLineForm {
  GeometryPoint origin;
  GeometryPoint direction;
  friend bool operator==(const GeometryLineForm&, const GeometryLineForm&) = default;
};

// The origin and direction of a line value, or of a segment value (its start,
// and end − start built but not evaluated); any other kind is geometry_type
// "Choose a line for this input.".
MathOutcome<GeometryLineForm> geometry_line_form(const GeometryValue& value);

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

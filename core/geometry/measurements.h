#pragma once

// Numbers read off a construction: a coordinate of a point or the distance
// between two points. The exact measurement reads values already computed
// for the current inputs; the coordinate reading reads the construction
// itself and answers an expression in its parameters, for functions defined
// from a construction.

#include <span>
#include <string_view>

#include "core/budget.h"
#include "core/errors.h"
#include "core/functions/function_expr.h"
#include "core/geometry/construction.h"
#include "core/geometry/coordinate_expressions.h"

namespace kelvra::core {

// The selectors, compared byte for byte.
inline constexpr std::string_view kGeometrySelectorX = "x";
inline constexpr std::string_view kGeometrySelectorY = "y";
inline constexpr std::string_view kGeometrySelectorDistance = "distance";

// "x" or "y" of the point `first`, or the exact distance from `first` to
// `second` (null when there is none) for "distance", as the exact value of a
// square root. `first` must be a point before the selector is looked at.
MathOutcome<FunctionExpr> geometry_measure_points(const GeometryValue& first, const GeometryValue* second,
                                                  std::string_view selector, ComputationBudget& budget);

// The "x" or "y" coordinate expression of the point object `object_id`, in
// the construction's parameters and guarded where the construction is
// undefined. The construction is validated whole first; the selector is
// examined last, so an invalid construction or a non-point object is
// reported before a wrong selector ("distance" included: the caller builds a
// distance from the two points' readings).
MathOutcome<FunctionExpr> geometry_read_measurement(std::span<const GeometryObject> objects, std::string_view object_id,
                                                    std::string_view selector,
                                                    const GeometryDeclaredFunctions& functions,
                                                    ComputationBudget& budget);

}  // namespace kelvra::core

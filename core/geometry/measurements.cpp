/*
 * Reads coordinates and distances by two routes: one from values already computed, the other from
 * a construction that is validated and then turned into a symbolic value. Both routes insist on a
 * point before they examine the selector, and both pass a step's error on unchanged.
 */
#include "core/geometry/measurements.h"

#include <utility>

#include "core/functions/function_builders.h"
#include "core/geometry/construction_check.h"
#include "core/geometry/exact_points.h"

namespace kelvra::core {

MathOutcome<FunctionExpr> geometry_measure_points(const GeometryValue& first, const GeometryValue* second,
                                                  std::string_view selector, ComputationBudget& budget) {
  auto start = geometry_require_point(first);
  if (!start) return std::unexpected(std::move(start.error()));
  if (selector == kGeometrySelectorDistance) {
    // Only a distance needs the second value; for x and y it is never looked at, so null is fine
    // there.
    if (second == nullptr) return std::unexpected(math_error_with_code("missing_input", "Choose two points."));
    auto end = geometry_require_point(*second);
    if (!end) return std::unexpected(std::move(end.error()));
    auto difference = geometry_point_difference(*start, *end, budget);
    if (!difference) return std::unexpected(std::move(difference.error()));
    // From (0, 0) to (3, 4) the difference is (-3, -4) and the square 9 + 16 = 25, so the distance
    // is 5. Squaring drops the signs, so the order of the points does not matter.
    auto square = geometry_dot_product(*difference, *difference, budget);
    if (!square) return std::unexpected(std::move(square.error()));
    return geometry_evaluate_exact(functions_make_elementary_call("sqrt", std::move(*square)), budget);
  }
  if (selector == kGeometrySelectorX) return std::move(start->x);
  if (selector == kGeometrySelectorY) return std::move(start->y);
  return std::unexpected(math_error_with_code("invalid_measurement", "Choose x, y or distance."));
}

MathOutcome<FunctionExpr> geometry_read_measurement(std::span<const GeometryObject> objects, std::string_view object_id,
                                                    std::string_view selector,
                                                    const GeometryDeclaredFunctions& functions,
                                                    ComputationBudget& budget) {
  auto valid = validate_geometry_construction(objects, budget);
  if (!valid) return std::unexpected(std::move(valid.error()));
  // The memo is local, so no symbolic value is carried over from one reading to the next.
  GeometrySymbolicValues memo;
  auto value = geometry_symbolic_value(object_id, objects, functions, memo, budget, 0);
  if (!value) return std::unexpected(std::move(value.error()));
  auto point = geometry_require_point(*value);
  if (!point) return std::unexpected(std::move(point.error()));
  if (selector == kGeometrySelectorX) return std::move(point->x);
  if (selector == kGeometrySelectorY) return std::move(point->y);
  return std::unexpected(math_error_with_code("invalid_measurement", "Choose x or y."));
}

}  // namespace kelvra::core

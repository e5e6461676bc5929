#pragma once

// Each object's value as expressions in the construction's parameters, so
// that a function can be defined from a construction (the x coordinate of a
// point as a parameter varies). The walk follows the exact evaluation's
// dependency order but keeps every symbol, evaluates nothing and tests no
// sign; where the exact walk would refuse (a negative radius, parallel
// lines) the expressions carry guards and are undefined there instead.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/budget.h"
#include "core/errors.h"
#include "core/geometry/construction.h"
#include "core/geometry/evaluation.h"
#include "core/geometry/exact_points.h"

namespace kelvra::core {

// Dependency levels below the object asked for. A construction is checked
// for cycles before this walk, so the limit only bounds a long honest chain;
// it also ends a cycle that slipped through.
inline constexpr std::uint32_t kGeometryCoordinateDepthLimit = 64;
// Nodes of one coordinate (and of a radius): expressions grow with the depth
// of the construction, and a function defined from one must stay small
// enough to analyse.
inline constexpr std::size_t kGeometryCoordinateNodeLimit = 1'024;

// Values computed in one walk, by object id.
using GeometrySymbolicValues = GeometryDependencyValues;

// The coordinate value (a point, vector, line, segment or circle) of the
// object `object_id`, with its dependencies computed first at depth + 1.
// One work step per call, memo hits included. Successful values are stored
// in `memo`, failures never; the first failure ends the walk.
MathOutcome<GeometryValue> geometry_symbolic_value(std::string_view object_id, std::span<const GeometryObject> objects,
                                                   const GeometryDeclaredFunctions& functions,
                                                   GeometrySymbolicValues& memo, ComputationBudget& budget,
                                                   std::uint32_t depth);

// The point stored under `id`: missing_dependency when absent, geometry_type
// when it is not a point.
MathOutcome<GeometryPoint> geometry_symbolic_lookup_point(const GeometrySymbolicValues& computed, std::string_view id);
// The origin and direction of the line or segment stored under `id`:
// missing_dependency when absent, geometry_type for another kind.
MathOutcome<GeometryLineForm> geometry_symbolic_lookup_line(const GeometrySymbolicValues& computed,
                                                            std::string_view id);

}  // namespace kelvra::core

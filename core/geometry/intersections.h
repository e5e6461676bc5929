#pragma once

// The exact common point of two computed objects: two lines, a line and a
// circle (in either order) or two circles. A line meets a circle, and a
// circle a circle, in up to two points, so a branch word picks one: "lower"
// or "upper" line parameter, or "left" or "right" of the directed line from
// the first centre to the second. No common point is the empty set and
// coinciding inputs the coincident set; both are values, not failures.

#include <string_view>

#include "core/budget.h"
#include "core/errors.h"
#include "core/geometry/construction.h"

namespace kelvra::core {

// A point, coincidentSet or emptySet value. Refusals, in the order they are
// tested: the budget's; intersection_unavailable for any other pair of kinds;
// invalid_branch for a word the pair does not accept (two lines read none);
// then undefined_geometry for a line with a zero direction met by a circle,
// geometry_check_unavailable for a sign exact comparison cannot settle, and
// the failures of exact evaluation.
MathOutcome<GeometryValue> geometry_intersect(const GeometryValue& first, const GeometryValue& second,
                                              std::string_view branch, ComputationBudget& budget);

}  // namespace kelvra::core

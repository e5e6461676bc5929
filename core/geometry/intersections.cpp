#include "core/geometry/intersections.h"

namespace kelvra::core {

// Not built yet.
MathOutcome<GeometryValue> geometry_intersect(const GeometryValue&, const GeometryValue&, std::string_view,
                                              ComputationBudget&) {
  return std::unexpected(
      math_error_with_code("geometry_check_unavailable", "The exact geometric comparison is unresolved."));
}

}  // namespace kelvra::core

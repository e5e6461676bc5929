#include "core/geometry/construction_check.h"

namespace kelvra::core {

// Not built yet.
MathOutcome<void> validate_geometry_construction(std::span<const GeometryObject>, ComputationBudget&) {
  return std::unexpected(
      math_error_with_code("geometry_check_unavailable", "The exact geometric comparison is unresolved."));
}

MathOutcome<void> geometry_check_definition_cycles(const GeometryObject&, std::span<const GeometryObject>,
                                                   std::vector<std::string>&, std::set<std::string, std::less<>>&,
                                                   ComputationBudget&) {
  return std::unexpected(
      math_error_with_code("geometry_check_unavailable", "The exact geometric comparison is unresolved."));
}

MathOutcome<std::vector<GeometryObjectReport>> geometry_check_construction(std::span<const GeometryObject>,
                                                                           const FunctionBindings&,
                                                                           const GeometryDeclaredFunctions&,
                                                                           ComputationBudget&) {
  return std::unexpected(
      math_error_with_code("geometry_check_unavailable", "The exact geometric comparison is unresolved."));
}

}  // namespace kelvra::core

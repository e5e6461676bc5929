#include "app/foundation/geometry/value_displays.h"

namespace kelvra::app {

nlohmann::json write_value_display(const core::FunctionExpr&) { return nullptr; }

nlohmann::json approximate_embedded_expressions(const nlohmann::json& value) { return value; }

Result<nlohmann::json> write_geometry_rendering(const std::vector<core::GeometryObjectReport>&) {
  return std::unexpected(invalid_data_error());
}

}  // namespace kelvra::app

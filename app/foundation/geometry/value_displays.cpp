/*
 * Walks a JSON tree recursively to swap exact expressions for numbers, and applies that walk to a
 * construction's object reports.
 */
#include "app/foundation/geometry/value_displays.h"


#include <nlohmann/json.hpp>

#include "core/functions/function_expr_json.h"
#include "core/wire/geometry_json.h"

namespace kelvra::app {

nlohmann::json approximate_embedded_expressions(const nlohmann::json& value) {
  if (value.is_object()) {
    // An expression is replaced whole, without visiting its children. An object with `kind` that
    // does not read as one falls through to the copy below, so expressions deeper inside it are
    // still converted.
    if (value.contains("kind")) {
      if (auto expression = core::wire_read_function_expr(value)) return write_numerical_rendering_value(*expression);
    }
    nlohmann::json copy = nlohmann::json::object();
    for (const auto& [key, member] : value.items()) copy[key] = approximate_embedded_expressions(member);
    return copy;
  }
  if (value.is_array()) {
    nlohmann::json copy = nlohmann::json::array();
    for (const auto& element : value) copy.push_back(approximate_embedded_expressions(element));
    return copy;
  }
  return value;
}

Result<nlohmann::json> write_geometry_rendering(const std::vector<core::GeometryObjectReport>& reports) {
  // Starting from an array makes an empty report list come out as [] and not null.
  nlohmann::json written = nlohmann::json::array();
  for (const auto& report : reports) written.push_back(core::wire_write_geometry_object_report_value(report));
  return approximate_embedded_expressions(written);
}

}  // namespace kelvra::app

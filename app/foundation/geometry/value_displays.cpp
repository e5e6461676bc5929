#include "app/foundation/geometry/value_displays.h"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "core/functions/function_expr_json.h"
#include "core/functions/function_latex.h"
#include "core/functions/numeric_eval.h"
#include "core/json/codec.h"
#include "core/wire/geometry_json.h"

namespace kelvra::app {

namespace {

// The number drawing code gets for an expression, on its own fresh visit
// counter, with no symbol values: null when there is none.
nlohmann::json numerical_rendering(const core::FunctionExpr& value) {
  std::uint64_t visits = 0;
  auto number = core::functions_evaluate_numeric(value, core::NumericBindings{}, visits);
  if (!number) return nullptr;
  return core::JsonDoubleCodec::write_value(*number);
}

}  // namespace

nlohmann::json write_value_display(const core::FunctionExpr& value) {
  return nlohmann::json{{"approximation", numerical_rendering(value)},
                        {"approximationKind", "numerical-rendering"},
                        {"exact", core::wire_write_function_expr_value(value)},
                        {"latex", core::functions_format_latex(value)}};
}

nlohmann::json approximate_embedded_expressions(const nlohmann::json& value) {
  if (value.is_object()) {
    if (value.contains("kind")) {
      if (auto expression = core::wire_read_function_expr(value)) return numerical_rendering(*expression);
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
  nlohmann::json written = nlohmann::json::array();
  for (const auto& report : reports) written.push_back(core::wire_write_geometry_object_report_value(report));
  return approximate_embedded_expressions(written);
}

}  // namespace kelvra::app

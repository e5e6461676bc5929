/*
 * Turns exact function expressions into JSON that carries their numerical values or consists of
 * them. A single expression is evaluated without symbol bindings, and a recursive copy applies the
 * same evaluation wherever an expression sits inside a larger JSON value. Geometry reports are
 * first written in their exact JSON form; the rendering then goes through that copy, while the
 * evaluation keeps the exact values and may relabel them as nominal.
 */
#include "app/json/geometry_value_displays.h"

#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "core/functions/function_expr_json.h"
#include "core/functions/function_latex.h"
#include "core/functions/numeric_eval.h"
#include "core/json/codec.h"
#include "core/wire/geometry_json.h"

namespace kelvra::app {

nlohmann::json write_numerical_rendering_value(const core::FunctionExpr& value) {
  // On a fresh visit counter of its own.
  std::uint64_t visits = 0;
  auto number = core::functions_evaluate_numeric(value, core::NumericBindings{}, visits);
  // An expression with an unbound symbol, such as a + 1, ends here as JSON null.
  if (!number) return nullptr;
  return core::JsonDoubleCodec::write_value(*number);
}

nlohmann::json write_value_display(const core::FunctionExpr& value) {
  return nlohmann::json{{"approximation", write_numerical_rendering_value(value)},
                        {"approximationKind", "numerical-rendering"},
                        {"exact", core::wire_write_function_expr_value(value)},
                        {"latex", core::functions_format_latex(value)}};
}

nlohmann::json approximate_embedded_expressions(const nlohmann::json& value) {
  if (value.is_object()) {
    if (value.contains("kind")) {
      // Having `kind` is not enough, since other records use that key too: {"kind": "point", ...}
      // does not read as an expression, so it falls through to the member-by-member copy below,
      // where its coordinates are converted.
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

nlohmann::json write_geometry_rendering(const std::vector<core::GeometryObjectReport>& reports) {
  nlohmann::json written = nlohmann::json::array();
  for (const auto& report : reports) written.push_back(core::wire_write_geometry_object_report_value(report));
  return approximate_embedded_expressions(written);
}

nlohmann::json write_construction_evaluation_value(const std::vector<core::GeometryObjectReport>& reports,
                                                   bool measured) {
  nlohmann::json written = nlohmann::json::array();
  for (const auto& report : reports) {
    nlohmann::json entry = core::wire_write_geometry_object_report_value(report);
    // `measured` is tested first because operator[] on a mutable object inserts a null member when
    // the key is absent.
    if (measured && !entry["value"].is_null()) {
      entry["nominalValue"] = std::exchange(entry["value"], nullptr);
      entry["status"] = "approximate";
      entry["diagnostic"] = {{"code", "approximate_inputs"}, {"message", kNominalConstructionMessage}};
    }
    written.push_back(std::move(entry));
  }
  return written;
}

}  // namespace kelvra::app

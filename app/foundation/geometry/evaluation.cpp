#include "app/foundation/geometry/evaluation.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/geometry/value_displays.h"
#include "app/function_items/object_items.h"
#include "app/json/errors_json.h"
#include "core/functions/declared_functions.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/function_latex.h"
#include "core/functions/numeric_eval.h"
#include "core/geometry/construction_check.h"
#include "core/geometry/constructor_lists.h"
#include "core/json/codec.h"
#include "core/numeric.h"
#include "core/wire/geometry_json.h"

namespace kelvra::app {

namespace {

// The answer's status for a mathematical failure, by its code.
std::string_view failure_status(std::string_view code) {
  if (code == "missing_input") return "missingInput";
  if (code == "undefined_expression") return "undefined";
  if (code == "outside_domain") return "outsideDomain";
  return "unavailable";
}

// Codes that stop an exact evaluation as a whole rather than describe the
// function at this input.
bool stops_the_call(std::string_view code) {
  return code == "canceled" || code == "computation_limit" || code == "expression_limit";
}

nlohmann::json failure_answer(const core::MathError& error, nlohmann::json input) {
  return nlohmann::json{{"status", failure_status(error.code)},
                        {"input", std::move(input)},
                        {"diagnostic", wire_write_app_error_value(math_error_to_app_error(error))}};
}

// Decimals of a value worked out from measured inputs.
constexpr int kMeasuredValueDecimals = 10;

// "\approx " and the number with exactly ten digits after the point, however
// large it is.
std::string approximate_latex(double value) {
  return "\\approx " + core::fixed_decimal_text(value, kMeasuredValueDecimals);
}

bool any_value_measured(const core::FunctionBindings& values) {
  for (const auto& [name, value] : values) {
    if (core::functions_expr_is_approximate(value)) return true;
  }
  return false;
}

Result<nlohmann::json> evaluate_exactly(const core::FunctionSpec& spec, const core::FunctionExpr& input,
                                        const core::FunctionBindings& input_values, core::ComputationBudget& budget) {
  auto value = core::functions_evaluate_in_domain(spec, input, input_values, budget);
  if (!value) {
    if (stops_the_call(value.error().code)) return std::unexpected(math_error_to_app_error(value.error()));
    return failure_answer(value.error(), write_value_display(input));
  }
  return nlohmann::json{
      {"status", "exact"}, {"input", write_value_display(input)}, {"value", write_value_display(*value)}};
}

// The input and the output numbers of a numeric evaluation, all of it on one
// visit counter.
struct NominalValues {
  double input = 0.0;
  double output = 0.0;
};

core::MathOutcome<NominalValues> evaluate_nominally(const core::FunctionSpec& spec, const core::FunctionExpr& input,
                                                    const core::FunctionBindings& input_values) {
  std::uint64_t visits = 0;
  core::NumericBindings numbers;
  for (const auto& [name, value] : input_values) {
    auto number = core::functions_evaluate_numeric(value, core::NumericBindings{}, visits);
    if (!number) return std::unexpected(number.error());
    numbers[name] = *number;
  }
  auto x = core::functions_evaluate_numeric(input, numbers, visits);
  if (!x) return std::unexpected(x.error());
  if (!core::domain_contains_value_numeric(spec.domain, *x, visits)) {
    return std::unexpected(core::MathError{"outside_domain", "The nominal input is outside the declared domain."});
  }
  numbers[spec.argument] = *x;
  auto y = core::functions_evaluate_numeric(spec.body, numbers, visits);
  if (!y) return std::unexpected(y.error());
  return NominalValues{*x, *y};
}

Result<nlohmann::json> evaluate_numerically(const core::FunctionSpec& spec, const core::FunctionExpr& input,
                                            const core::FunctionBindings& input_values,
                                            core::ComputationBudget& budget) {
  auto outcome = evaluate_nominally(spec, input, input_values);
  if (auto checked = core::check_computation_budget(budget, 0); !checked) {
    return std::unexpected(math_error_to_app_error(checked.error()));
  }
  const std::string input_latex = core::functions_format_latex(input);
  if (!outcome) return failure_answer(outcome.error(), nlohmann::json{{"latex", input_latex}});
  return nlohmann::json{
      {"status", "approximate"},
      {"input",
       {{"latex", input_latex},
        {"approximation", core::JsonDoubleCodec::write_value(outcome->input)},
        {"measurement", core::wire_write_function_expr_value(input)}}},
      {"value",
       {{"latex", approximate_latex(outcome->output)},
        {"approximation", core::JsonDoubleCodec::write_value(outcome->output)}}},
      {"diagnostic", {{"message", kMeasuredFunctionValueMessage}}}};
}

// The first measured expression decides: the input values, then every
// object's held expressions, then the declared functions' bodies.
bool construction_measured(const std::vector<core::GeometryObject>& objects, const core::FunctionBindings& input_values,
                           const core::GeometryDeclaredFunctions& functions) {
  if (any_value_measured(input_values)) return true;
  for (const auto& object : objects) {
    for (const core::FunctionExpr* held : core::geometry_constructor_expressions(object.constructor)) {
      if (core::functions_expr_is_approximate(*held)) return true;
    }
  }
  for (const auto& [id, spec] : functions) {
    if (core::functions_expr_is_approximate(spec.body)) return true;
  }
  return false;
}

}  // namespace

Result<nlohmann::json> evaluate_function_at_input(const core::FunctionSpec& spec, const core::FunctionExpr& input,
                                                  const core::FunctionBindings& input_values,
                                                  core::ComputationBudget& budget) {
  const bool measured = core::functions_expr_is_approximate(input) || core::functions_expr_is_approximate(spec.body) ||
                        any_value_measured(input_values);
  if (measured) return evaluate_numerically(spec, input, input_values, budget);
  return evaluate_exactly(spec, input, input_values, budget);
}

Result<EvaluatedConstruction> evaluate_construction_nominal(const std::vector<core::GeometryObject>& objects,
                                                            const core::FunctionBindings& input_values,
                                                            const core::GeometryDeclaredFunctions& functions,
                                                            core::ComputationBudget& budget) {
  if (!construction_measured(objects, input_values, functions)) {
    auto reports = core::geometry_check_construction(objects, input_values, functions, budget);
    if (!reports) return std::unexpected(math_error_to_app_error(reports.error()));
    return EvaluatedConstruction{std::move(*reports), false};
  }
  const core::FunctionBindings nominal_values = nominal_copies(input_values);
  const core::GeometryDeclaredFunctions nominal_functions = nominal_copies(functions);
  const std::vector<core::GeometryObject> nominal_objects = nominal_copies(objects);
  auto reports = core::geometry_check_construction(nominal_objects, nominal_values, nominal_functions, budget);
  if (!reports) return std::unexpected(math_error_to_app_error(reports.error()));
  return EvaluatedConstruction{std::move(*reports), true};
}

Result<nlohmann::json> write_construction_evaluation_value(const std::vector<core::GeometryObjectReport>& reports,
                                                           bool measured) {
  nlohmann::json written = nlohmann::json::array();
  for (const auto& report : reports) {
    nlohmann::json entry = core::wire_write_geometry_object_report_value(report);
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

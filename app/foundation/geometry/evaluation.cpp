/*
 * Evaluates a function at one input, or checks a whole construction, exactly when every expression
 * looked at is exact and with nominal numbers once one of them is approximate. For a function, a
 * failure that belongs to the input travels inside the answer, while a canceled or exhausted
 * computation fails the call itself. For a construction, an error of the check fails the call on
 * either path. The `measured` flag in both answers tells the caller which path was taken.
 */
#include "app/foundation/geometry/evaluation.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "app/function_items/object_items.h"
#include "core/functions/declared_functions.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/numeric_eval.h"
#include "core/geometry/construction_check.h"
#include "core/geometry/constructor_lists.h"
#include "core/json/codec.h"
#include "core/numeric.h"
#include "core/wire/geometry_json.h"

namespace kelvra::app {

namespace {

// Codes that stop an exact evaluation as a whole rather than describe the
// function at this input.
bool stops_the_call(std::string_view code) {
  return code == "canceled" || code == "computation_limit" || code == "expression_limit";
}

// One approximate value is enough, and without any values the answer is false.
bool any_value_measured(const core::FunctionBindings& values) {
  for (const auto& [name, value] : values) {
    if (core::functions_expr_is_approximate(value)) return true;
  }
  return false;
}

Result<FunctionValueAnswer> evaluate_exactly(const core::FunctionSpec& spec, const core::FunctionExpr& input,
                                             const core::FunctionBindings& input_values,
                                             core::ComputationBudget& budget) {
  FunctionValueAnswer answer{.input = input, .measured = false, .value = std::nullopt, .nominal = std::nullopt,
                             .failure = std::nullopt};
  auto value = core::functions_evaluate_in_domain(spec, input, input_values, budget);
  if (!value) {
    // Only the codes listed above fail the call. Any other error is an answer about this input:
    // the call succeeds with `failure` set and `value` empty, so a caller must look at both.
    if (stops_the_call(value.error().code)) return std::unexpected(math_error_to_app_error(value.error()));
    answer.failure = math_error_to_app_error(value.error());
    return answer;
  }
  answer.value = std::move(*value);
  return answer;
}

// The input and the output numbers of a numeric evaluation, all of it on one
// visit counter.
core::MathOutcome<NominalFunctionValues> evaluate_nominally(const core::FunctionSpec& spec,
                                                            const core::FunctionExpr& input,
                                                            const core::FunctionBindings& input_values) {
  // Passed on to each evaluation below, so the input values, the input, the domain test and the
  // body add up on one count instead of each starting from zero.
  std::uint64_t visits = 0;
  core::NumericBindings numbers;
  for (const auto& [name, value] : input_values) {
    // Evaluated with no bindings, so a value gets no number from the other input values and the
    // order of the map makes no difference.
    auto number = core::functions_evaluate_numeric(value, core::NumericBindings{}, visits);
    if (!number) return std::unexpected(number.error());
    numbers[name] = *number;
  }
  auto x = core::functions_evaluate_numeric(input, numbers, visits);
  if (!x) return std::unexpected(x.error());
  // Tested before the body is evaluated, so an input outside the domain answers outside_domain and
  // not whatever error the body would give there.
  if (!core::domain_contains_value_numeric(spec.domain, *x, visits)) {
    return std::unexpected(core::MathError{"outside_domain", "The nominal input is outside the declared domain."});
  }
  // Bound only after the input has been evaluated, and it replaces an input value of the same
  // name. With x = 2 among the values, input x + 1 and body x^2 in the argument x, the input reads
  // 2 and gives 3, and the body then reads 3 and gives 9.
  numbers[spec.argument] = *x;
  auto y = core::functions_evaluate_numeric(spec.body, numbers, visits);
  if (!y) return std::unexpected(y.error());
  return NominalFunctionValues{*x, *y};
}

Result<FunctionValueAnswer> evaluate_numerically(const core::FunctionSpec& spec, const core::FunctionExpr& input,
                                                 const core::FunctionBindings& input_values,
                                                 core::ComputationBudget& budget) {
  auto outcome = evaluate_nominally(spec, input, input_values);
  // The nominal evaluation does not take the budget, so it is asked here, with a charge of zero
  // that adds no work. It comes before the outcome is read, so a stopped budget fails the call
  // even when numbers were found.
  if (auto checked = core::check_computation_budget(budget, 0); !checked) {
    return std::unexpected(math_error_to_app_error(checked.error()));
  }
  FunctionValueAnswer answer{.input = input, .measured = true, .value = std::nullopt, .nominal = std::nullopt,
                             .failure = std::nullopt};
  // Unlike the exact path, this one does not sort errors by code: whatever the nominal evaluation
  // reports becomes the answer's `failure`.
  if (!outcome) {
    answer.failure = math_error_to_app_error(outcome.error());
  } else {
    answer.nominal = *outcome;
  }
  return answer;
}

// The first measured expression decides: the input values, then every
// object's held expressions, then the declared functions' bodies.
bool construction_measured(const std::vector<core::GeometryObject>& objects, const core::FunctionBindings& input_values,
                           const core::GeometryDeclaredFunctions& functions) {
  // Any hit answers at once, so the objects and function bodies are searched only while everything
  // before them was exact.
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

Result<FunctionValueAnswer> evaluate_function_at_input(const core::FunctionSpec& spec, const core::FunctionExpr& input,
                                                       const core::FunctionBindings& input_values,
                                                       core::ComputationBudget& budget) {
  const bool measured = core::functions_expr_is_approximate(input) || core::functions_expr_is_approximate(spec.body) ||
                        any_value_measured(input_values);
  // An exact body at an approximate input already goes this way, and the answer then carries
  // `nominal` numbers and no exact `value`.
  if (measured) return evaluate_numerically(spec, input, input_values, budget);
  return evaluate_exactly(spec, input, input_values, budget);
}

Result<EvaluatedConstruction> evaluate_construction_nominal(const std::vector<core::GeometryObject>& objects,
                                                            const core::FunctionBindings& input_values,
                                                            const core::GeometryDeclaredFunctions& functions,
                                                            core::ComputationBudget& budget) {
  // With nothing measured the check gets the caller's own objects, values and functions, without
  // copies.
  if (!construction_measured(objects, input_values, functions)) {
    auto reports = core::geometry_check_construction(objects, input_values, functions, budget);
    if (!reports) return std::unexpected(math_error_to_app_error(reports.error()));
    return EvaluatedConstruction{std::move(*reports), false};
  }
  // All three are copied even when only one holds a measured expression, so the check works on
  // nominal copies throughout. The caller's originals are left as they were.
  const core::FunctionBindings nominal_values = nominal_copies(input_values);
  const core::GeometryDeclaredFunctions nominal_functions = nominal_copies(functions);
  const std::vector<core::GeometryObject> nominal_objects = nominal_copies(objects);
  auto reports = core::geometry_check_construction(nominal_objects, nominal_values, nominal_functions, budget);
  if (!reports) return std::unexpected(math_error_to_app_error(reports.error()));
  return EvaluatedConstruction{std::move(*reports), true};
}

}  // namespace kelvra::app

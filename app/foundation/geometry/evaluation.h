#pragma once

// Evaluating declared functions and constructions. Everything is exact
// unless a measurement takes part; then the answer is computed on nominal
// values (numerically for a function, on nominal copies for a construction)
// and marked approximate wherever it is shown.

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "app/errors.h"
#include "app/json/geometry_answers.h"
#include "core/budget.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_spec.h"
#include "core/geometry/construction.h"
#include "core/geometry/evaluation.h"

namespace kelvra::app {

// The function `spec` at `input`, with `input_values` for its other symbols:
// exact when nothing measured takes part; otherwise evaluated numerically on
// nominal values (measured). A mathematical failure is an answer that holds
// it. The call itself fails only when the exact path is canceled or passes a
// work or size limit, or when the budget is canceled or past its deadline
// after the numeric path.
Result<FunctionValueAnswer> evaluate_function_at_input(const core::FunctionSpec& spec, const core::FunctionExpr& input,
                                                       const core::FunctionBindings& input_values,
                                                       core::ComputationBudget& budget);

// Checks and evaluates the construction exactly, or, when a measured
// expression occurs in the inputs, the objects or the declared functions, on
// their nominal copies (measured = true). A failure of the check ends the
// call with its code and message.
Result<EvaluatedConstruction> evaluate_construction_nominal(
    const std::vector<core::GeometryObject>& objects, const core::FunctionBindings& input_values,
    const core::GeometryDeclaredFunctions& functions, core::ComputationBudget& budget);

}  // namespace kelvra::app

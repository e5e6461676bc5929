#pragma once

// The two conversions between the scalar items of algebra groups and the
// functions engine: a scalar expression becomes a function expression (the
// notations only the step checker reads are refused), and a function body's
// calls of the group's named functions are replaced by their definitions, so
// the engine can evaluate the body on its own.

#include <string>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/connected_json.h"
#include "core/budget.h"
#include "core/expr.h"
#include "core/functions/function_expr.h"

namespace kelvra::app {

// The same expression as a function expression, arithmetic rebuilt through
// the folding constructors. invalid_request for roots, mmc/mdc, absolute
// values, functions of an angle and the other step-checker notations, the
// first met left to right deciding the sentence.
Result<core::FunctionExpr> convert_scalar_to_function_expr(const core::Expr& expression);

// Each operand converted in order; the first refusal is the result.
Result<std::vector<core::FunctionExpr>> convert_scalar_operands(const std::vector<core::Expr>& operands);

// The expression with every call of a function the group binds replaced by
// 0·argument + body (the argument substituted). Every node visited charges
// one definition expansion. `call_stack` holds the names being inlined (the
// caller passes it empty; it comes back unchanged on success). Failures:
// definition_cycle "Function cycle: f → g.", invalid_request "Confirm the
// function binding in the shared group." and "This binding must name a
// function.", missing_dependency "The chosen function definition was
// removed.", the group lookups' and the budget's own.
Result<core::FunctionExpr> inline_bound_function_calls(const core::FunctionExpr& expression,
                                                       const MathDocumentState& state, const Scope& group,
                                                       std::vector<std::string>& call_stack,
                                                       core::ComputationBudget& budget);

}  // namespace kelvra::app

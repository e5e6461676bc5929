#pragma once

// A number the person types into a function or a construction (a
// coordinate, a radius, an angle, an input, a factor, a body) arrives as
// expression notation or as the JSON form of a function expression; its
// names refer to the symbols in scope. Reading it binds those names to their
// symbols, so the expression holds symbol ids rather than typed names.

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/json_nesting.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_expr.h"

namespace kelvra::app {

// A typed name to what it stands for: the symbol expression of a shared
// symbol's or a parameter's id.
using NamesInScope = core::FunctionBindings;

// A text read as notation, or a function-expression record once it passes
// the nesting limit. Nothing is bound, checked or evaluated.
Result<core::FunctionExpr> functions_read_expression_value(const nlohmann::json& value);

// A text in expression notation (the reader's failure with the engine's code
// and message) or a function expression's JSON form (invalid_data
// otherwise); names in scope are replaced, called names bound, and the
// result held to 128 nodes and the depth limit.
Result<core::FunctionExpr> read_geometry_value_expression(const nlohmann::json& value, const NamesInScope& names);

// The children that the rewritings of names and calls enter: the members
// value, left, right, base, exponent, argument, input and body, in this
// order. Piecewise cases and domains are not among them.
std::vector<core::FunctionExpr*> function_expr_member_children(core::FunctionExpr& expression);

// Every call whose function name is bound to a symbol expression calls that
// symbol's id instead. Piecewise cases, domains and an applied form's
// binding are not entered. Never fails.
core::FunctionExpr bind_function_call_names(const core::FunctionExpr& expression, const NamesInScope& names);

}  // namespace kelvra::app

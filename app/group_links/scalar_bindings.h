#pragma once

// The exact values with which function bodies and construction objects are
// evaluated: the symbols of one algebra group valued from its context's given
// values and its members' scalar definitions (solved in dependency order),
// and for a construction its own parameters' current values on top.

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_json.h"
#include "app/json/question_context_json.h"
#include "core/budget.h"
#include "core/functions/function_builders.h"

namespace kelvra::app {

// The bindings of a group: every given value of its context (a rational or a
// FunctionExpr; measured ones unevaluated, a later entry for a symbol
// replacing an earlier one), then the members' scalar definitions in passes
// over the members until a pass binds nothing new (at most one pass per
// member). Given values win over definitions, and the first definition solved
// wins. A definition that never evaluates stays unbound without a failure.
// Refusals: those of the group and member lookups; invalid_request "The group
// context is unavailable."; invalid_data for a given value that does not
// read; "Missing symbolId." for one without a text symbolId; the notation
// refusals of a member's definition; a given value's evaluation failure.
Result<core::FunctionBindings> resolve_scalar_binding(const MathDocumentState& state, const ScopeRef& group,
                                                      core::ComputationBudget& budget);

// The same bindings with every symbol of the group's context valued under
// its name only valued under its id too, so an input linked to a symbol id
// finds a member's "p = 1/4". The domains whose inputs name group symbols
// by id read their linked values from here.
Result<core::FunctionBindings> resolve_scalar_binding_by_symbol_id(const MathDocumentState& state,
                                                                   const ScopeRef& group,
                                                                   core::ComputationBudget& budget);

// The bindings of the construction's group with each parameter's non-null
// current value set under the parameter's id. Every symbol of the group's
// context that is valued under its name only is valued under its id too, so
// an object bound to a symbol id finds a member's "a = 2".
Result<core::FunctionBindings> resolve_construction_inputs(const MathDocumentState& state,
                                                           const Construction& construction,
                                                           core::ComputationBudget& budget);

// Sets, for every symbol of `context` valued under its name only, the same
// value under its id.
void bind_symbol_ids_from_names(const Context& context, core::FunctionBindings& bindings);

}  // namespace kelvra::app

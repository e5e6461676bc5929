#pragma once

// A function item turned into a self-contained declared function: its body
// free of calls of the group's named functions and, for a function measured
// on a construction, replaced by the measured expression in the function's
// own argument; together with the bindings under which that body is
// evaluated. Also the functions that a construction's objects stand on.

#include <map>
#include <string>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_json.h"
#include "app/json/math_document_json.h"
#include "core/budget.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_spec.h"
#include "core/geometry/evaluation.h"

namespace kelvra::app {

// A declared function and the bindings its body is evaluated under; the
// bindings are not substituted into the body.
struct DefinedFunction {
  core::FunctionSpec spec;
  core::FunctionBindings bindings;
};

// The item version ids of the definitions in progress, outermost first; each
// definition pushes its id on entry and pops it on every way out. Holds at
// most kNestedFunctionDefinitionsMax ids.
using DefinitionPath = std::vector<std::string>;

// Defines `item` below the definitions on `path`. Each definition charges one
// definition expansion (the budget's kBudgetDefinitionNodeLimit bounds them).
// definition_cycle "The function measurement has a cyclic or overly deep
// dependency." when the path is full or already holds the item; the item's
// interpretation diagnostic; the readers', lookups' and measurement's
// refusals; invalid_request "The measured object is outside its captured
// construction." and "Choose two points for distance.".
Result<DefinedFunction> define_function_item_on_path(const MathDocumentState& state, const Item& item,
                                                     core::ComputationBudget& budget, DefinitionPath& path);

// The same with a fresh, empty path.
Result<DefinedFunction> define_function_item(const MathDocumentState& state, const Item& item,
                                             core::ComputationBudget& budget);

// Function maps are keyed by function item id, each body with its own
// bindings already substituted.

// The functions met on the dependency walk from the measured object (and the
// second one): every pointOnFunction's function, defined on `path`. One
// budget step per object visited. invalid_request "A measurement parent was
// removed.", "The measured point was removed." and "The function reference is
// missing.".
Result<core::GeometryDeclaredFunctions> collect_measured_object_functions(const MathDocumentState& state,
                                                              const Construction& construction,
                                                              const Measurement& measurement,
                                                              core::ComputationBudget& budget, DefinitionPath& path);

// The functions the construction's members refer to through functionRef. A
// function that cannot be defined is left out, unless the failure is
// canceled, expression_limit or computation_limit; in a current construction
// a function version the current document does not list is skipped.
// invalid_data for a functionRef that does not read.
Result<core::GeometryDeclaredFunctions> collect_construction_functions(const MathDocumentState& state,
                                                           const Construction& construction,
                                                           core::ComputationBudget& budget);

}  // namespace kelvra::app

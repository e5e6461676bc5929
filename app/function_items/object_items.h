#pragma once

// The objects of a construction as the engine takes them, read from the
// construction's member items, and the nominal copies of a computation's
// inputs: every measured value replaced by its nominal value, so the exact
// engines can run on them.

#include <map>
#include <string>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_json.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"
#include "core/functions/function_builders.h"
#include "core/functions/function_spec.h"
#include "core/geometry/construction.h"
#include "core/geometry/evaluation.h"

namespace kelvra::app {

// Declared functions: a function item's itemId to its specification.
using DeclaredFunctions = core::GeometryDeclaredFunctions;

// The object of one member: the item version the reference names
// (find_document_item's failures pass through) must be a geometry object
// item of this construction (its scopeId the constructionId), else
// invalid_request "The construction contains an invalid member."; its id is
// the itemId, its label the payload's `label` when text, else the authored
// text; a constructor that does not read is invalid_data.
Result<core::GeometryObject> read_construction_member_object(const MathDocumentState& state,
                                                             const Construction& construction,
                                                             const ItemRef& member);

// Every member's object, in member order; the first failure is the result.
Result<std::vector<core::GeometryObject>> geometry_members_from_items(const MathDocumentState& state,
                                                                      const Construction& construction);

// The first construction version whose members hold the item version's
// reference, or null.
const Construction* find_member_owner(const std::vector<Construction>& constructions, const Item& item);

// The objects with every expression of their constructors (x, y, radius,
// angle, input, factor) in nominal form; ids, labels and object references
// unchanged.
std::vector<core::GeometryObject> geometry_normalise_member_expressions(std::vector<core::GeometryObject> objects);

// Nominal copies of a computation's inputs: each input value, each declared
// function's body, each object's expressions.
core::FunctionBindings nominal_copies(const core::FunctionBindings& values);
DeclaredFunctions nominal_copies(const DeclaredFunctions& functions);
std::vector<core::GeometryObject> nominal_copies(const std::vector<core::GeometryObject>& objects);

}  // namespace kelvra::app

#pragma once

// Every recorded version a function or construction computation depends on,
// gathered into one record: the item or construction a request names, the
// algebra group that supplies its inputs with that group's context, the
// explicit members, and the closure of everything linked to them. The
// gathering order is fixed, so equal inputs always give the same record.

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_answers.h"
#include "app/json/geometry_item_request.h"
#include "core/budget.h"

namespace kelvra::app {

// The captured inputs of `request`: its `item` (present and not null) names a
// function item, else its `constructionRef` names a construction; its
// `objectRef` is only echoed. One unit of `budget` is charged per closure
// step. Every lookup's refusal passes through unchanged; invalid_request "The
// group context is unavailable." when a visited group's context is not
// loaded.
Result<CapturedGeometryInputs> resolve_geometry_target(const MathDocumentState& input,
                                                       const GeometryItemRequest& request,
                                                       core::ComputationBudget& budget);

// The captured inputs of a question about a function item or a construction
// object, under a budget of its own: a request carrying `objectRef` must name
// a member of the construction it names (invalid_request "Choose an object in
// this recorded construction."), and the captured inputs are written as
// JSON, held to the response size limit.
Result<nlohmann::json> capture_geometry_question_target(const MathDocumentState& input,
                                                        const GeometryItemRequest& request);

}  // namespace kelvra::app

#pragma once

// A preview of a construction as it would be after a change of its inputs,
// computed while the student drags a point or edits an input and never
// stored: the values are applied as set_geometry_inputs would apply them,
// the proposed construction is evaluated, and a linked function measured
// from it is probed at the construction's current input (and plotted when
// more than that input moved).

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_answers.h"
#include "app/json/geometry_item_request.h"
#include "core/budget.h"

namespace kelvra::app {

// The `GeometryInputPreview` of a request {baseDocumentId (required),
// constructionRef, values, functionItem {itemId}, bounds, generation}, with
// the base version as its constructionRef. Refusals: invalid_request "Capture the preview's document
// version." without `baseDocumentId`; stale_document "The document changed
// during this gesture." when it is not the current document's id;
// stale_construction "Preview the current construction." when the document
// does not list the named version; invalid_request "Choose the linked
// function." when `functionItem` names no item of the proposed document.
// The edit's and the engines' failures pass through. Where the preview is
// written, result_limit past 256 KiB.
Result<GeometryInputPreview> preview_geometry_input_change(const MathDocumentState& input,
                                                           const GeometryItemRequest& request,
                                                           core::ComputationBudget& budget);

}  // namespace kelvra::app

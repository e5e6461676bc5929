#pragma once

// The review input a computation's captured inputs were taken from, rebuilt
// from the capture alone (the store is never consulted): the captured item,
// group, construction and context versions in capture order, and a document
// that lists exactly those items, groups and constructions.

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_answers.h"

namespace kelvra::app {

// invalid_data when `items`, `scopes`, `constructions` or `contexts` is not
// a list of its records; invalid_request "Missing notebookId." when the
// captured `scope` has no text `notebookId`. The document's id is the
// captured `documentId` when it is text, else "captured".
Result<MathDocumentState> read_captured_geometry_inputs(const nlohmann::json& captured);

// The same of inputs captured just now, which always read.
MathDocumentState captured_geometry_review_input(CapturedGeometryInputs captured);

}  // namespace kelvra::app

#pragma once

// The edit record every review and command of functions and constructions
// answers, and the two checks each of them starts with: the request was
// prepared against the current document, and the construction it names is
// still the one that document lists.

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_item_request.h"
#include "app/json/geometry_json.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// What one review or command would store. Constructions travel in
// `constructions` with the geometry view's `geometry_selection`, algebra
// groups in `scopes` (with their new `contexts`), and the next document in
// `document`. An edit holds at most one new version of a record.
using DocumentEdit = MathDocumentChange;

// An edit as it starts, and the next document version the caller fills.
struct GeometryEditStart {
  // Empty but for `base_document_id` (the document the edit was prepared
  // against, so the store refuses it once that moved) and the records a
  // freshly seeded first document brings.
  DocumentEdit edit;
  // A copy of the current (or freshly made) document with a fresh id whose
  // parent is the current document, none without one.
  Document next_document;
};

// stale_document "The document changed. Review the current version." when
// the payload has `baseDocumentId` and it is not, as JSON, the current
// document's id (null without a document); without the key nothing is
// compared. Failures of seeding the first document pass through.
Result<GeometryEditStart> begin_geometry_document_edit(const MathDocumentState& input,
                                                       const GeometryItemRequest& request);

// The construction version the payload's `constructionRef` names, which the
// current document must list by both ids; else stale_construction "The
// construction changed. Review its current inputs.". The lookup's own
// failures (invalid_request "Choose a recorded construction version.",
// invalid_data) pass through.
Result<const Construction*> require_current_construction(const MathDocumentState& input,
                                                         const GeometryItemRequest& request);
// The same for the version a reference names.
Result<const Construction*> require_current_construction(const MathDocumentState& input,
                                                         const ConstructionRef& reference);

// The construction version the request names: by its `constructionRef` when
// it has one (even null), else by the arguments themselves as a
// ConstructionRef, as the request read them (read_construction_reference).
Result<const Construction*> find_requested_construction(const MathDocumentState& input,
                                                        const GeometryItemRequest& request);

}  // namespace kelvra::app

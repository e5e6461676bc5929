#pragma once

// Branching a construction: an independent copy of the current version of a
// construction together with everything it rests on (the constructions that
// feed it, its algebra groups, their function items and the geometry object
// items), every copy with a fresh identity and every reference among the
// copies re-pointed, so the branch is a closed world beside its sources.
// The groups are branched by the connected-algebra group command; the
// constructions and items are copied here.

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/geometry_item_request.h"
#include "app/foundation/geometry/document_edit.h"
#include "core/budget.h"

namespace kelvra::app {

// The edit that adds the branch of the construction named by the request's
// `constructionRef` (or by the request itself), titled by the request's
// `title` (text; else "Construction branch"). Every other copied
// construction and group is titled "<title> · branch". The edit's document
// keeps every source record and lists the copies beside them; it selects the
// copy of the source construction and its first object. Refusals: "Open a
// document."; "Branch the current construction." for a version the document
// does not list; "The branch must fit within eight constructions and eight
// groups."; "The branch group is unavailable." when a group branch answers
// no group or no context of it; "The branch object owner is unavailable.";
// "The defining function must belong to this branch closure."; the failures
// of the capture, of the group branch and of the budget pass through.
Result<DocumentEdit> branch_construction(const MathDocumentState& input, const GeometryItemRequest& request,
                                         core::ComputationBudget& budget);

}  // namespace kelvra::app

#pragma once

// A proposed edit is checked with the same lookups that read the recorded
// state: on a copy of the review input in which the edit's records stand
// beside, or in place of, the recorded ones.

#include "app/document/math_document_state.h"
#include "app/foundation/geometry/document_edit.h"

namespace kelvra::app {

// A copy of `input` with the edit laid over it: its document (when it has
// one) becomes the current one; each of its item, group and construction
// versions replaces every recorded version of the same version id and is
// appended, in the edit's order; its contexts are appended after the
// recorded ones (a lookup taking the first match still finds the recorded
// context of a reused id). Neither argument changes.
MathDocumentState overlay_proposed_records(const MathDocumentState& input, const DocumentEdit& edit);

// The item version the overlay lists under the reference's version and item
// ids, found without laying the edit over the state; null when it lists none.
const Item* find_overlaid_item(const MathDocumentState& input, const DocumentEdit& edit, const ItemRef& reference);

}  // namespace kelvra::app

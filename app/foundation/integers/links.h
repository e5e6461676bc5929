#pragma once

// Integer items linked to a shared algebra group follow the group when a
// change writes a new document: an item whose group moved to another
// version gets a context bound to that version, and one whose group left
// the document is marked with missing_dependency (its linked inputs then
// read as missing) until its bindings are reviewed.

#include <string_view>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/store/document_change.h"

namespace kelvra::app {

inline constexpr std::string_view kIntegerGroupRemovedMessage =
    "The integer's shared group was removed. Review its bindings.";

// For each entry of the change's document that names a stored integer item
// version (versions new in this change are left alone) whose context links
// a group: a group listed under another version gives a new context version
// bound to it and a new item version keeping its diagnostic; a group no
// longer listed gives a new item version marked with the removal, its
// context keeping the old link, unless the item is marked already. The
// entry then names the new version, and both versions join the change.
// Nothing happens without a document. invalid_request "This integer's
// recorded context is unavailable." stops the pass at the first item whose
// context is missing, leaving the change partly extended.
Result<void> follow_integer_group_change(const MathDocumentState& state, MathDocumentChange& change);

// Refuses a change whose document no longer lists the group a stored
// integer item's context links (items marked for it already aside):
// missing_dependency with the message above, for the first in document
// order. Nothing is checked without a document.
Result<void> require_integer_groups_listed(const MathDocumentState& state, const MathDocumentChange& change);

}  // namespace kelvra::app

#pragma once

// A sequence item's context may link one version of an algebra group, whose
// letters then give some of its parameters their values. When an edit writes
// a new version of the math document, that group may have moved on to a new
// version or been removed from the document; the sequence items follow it.

#include <string_view>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// The diagnostic of a sequence item whose linked group left the document.
inline constexpr std::string_view kSequenceGroupRemovedMessage =
    "The sequence's shared group was removed. Review its bindings.";

// Runs over the items of the change's document (nothing without one), in
// order. A stored sequence item version whose context links a group the
// document lists under another version gets a new context version linking
// that version and a new item version on it; one whose group the document no
// longer lists gets a new item version carrying missing_dependency (its new
// context keeps the old link), unless it carries that diagnostic already, so
// writing the same document again makes no version. The document's reference
// follows each new item version. Versions made by this same change are not
// looked at. The item's missing context (invalid_request "This sequence's
// recorded context is unavailable.") stops the pass, the change half
// extended.
Result<void> follow_sequence_group_change(const MathDocumentState& state, MathDocumentChange& change);

// Refuses a change whose document no longer lists the group a stored
// sequence item's context links (items marked for it already aside):
// missing_dependency with the message above, for the first in document
// order. Nothing is checked without a document.
Result<void> require_sequence_groups_listed(const MathDocumentState& state, const MathDocumentChange& change);

}  // namespace kelvra::app

#pragma once

// Branching an integer item: one version becomes a new, independent item
// with the same inputs and values under a new identity and a new context
// lineage. An item linked to a shared algebra group takes a branch of that
// group along (made by the connected-algebra group command), and its linked
// inputs follow the branch's letters of the same names, so that editing
// either group afterwards leaves the other item alone.

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/foundation/seeding.h"
#include "app/json/item_request.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// The title a group branch gets when the payload's `title` is no text.
inline constexpr std::string_view kDefaultIntegerBranchTitle = "Integer branch";

// A command's change as it is built, and the working document the command
// edits; the working document becomes the change's document at the end.
using IntegerDocumentEdit = MathDocumentEdit;

// Adds the branch of the payload's `item` (with its optional
// `contextVersionId`) to `edit`. Refusals in order: the item's lookup;
// "Branch the current Numbers item." when the working document does not
// list it; its context; for a linked item the group command's refusals,
// "The shared group branch was not created.", the group's lookup and
// context, "The branched context is unavailable.", "The original binding is
// unavailable.", "The branch binding is unavailable."; then "The branch
// exceeds the 100-item limit.". For a linked item the group command's change
// replaces `edit` whole, its document the working document.
Result<void> branch_integer_item(const MathDocumentState& workspace, const ItemRequest& payload,
                                 IntegerDocumentEdit& edit);

}  // namespace kelvra::app

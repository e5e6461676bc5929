#pragma once

// Function items, constructions and their object items name one another by
// version. After an edit, some of those references point at versions the
// edited document no longer lists: settling moves every reference forward
// to the listed version, gives each record whose content changed by that one
// new version, and repeats until a whole pass changes nothing.

#include <cstddef>
#include <vector>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/foundation/geometry/document_edit.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"
#include "core/budget.h"

namespace kelvra::app {

// A change still propagating after this many passes is refused: every link
// points forward to a listed version, so a sound document settles long
// before, and one more pass may still find nothing to change.
inline constexpr std::size_t kLinkSettlingPassesMax = 100;

// Settles the edit's links in place against its document (nothing to do
// without one): constructions follow their group's listed version and lose
// members the document no longer holds; member items take their group's
// context and their curve function's listed version; function items follow
// their group and the construction they are measured from. The budget is
// charged once per pass with the document's item count. definition_cycle
// "The dependency closure could not settle. Review its connections." when
// pass kLinkSettlingPassesMax + 1 still changes something; lookup, reader
// and budget failures pass through and leave the edit half settled.
Result<void> settle_geometry_links(const MathDocumentState& input, DocumentEdit& edit,
                                   core::ComputationBudget& budget);

// The same with a fresh budget of its own: the check of edits made outside
// this workspace (a scalar change of a group) runs it so that object items
// follow the group.
Result<void> review_geometry_item(const MathDocumentState& input, DocumentEdit& edit);

// Puts `changed`, a changed copy of the item version `found`, into the edit:
// unless the edit already holds a version with its id (made by this edit, so
// rewritten in place) it gets `found` as parent and a fresh id; the
// document's reference for its item follows it, and it replaces every other
// version of its item in the edit.
void record_item_version_change(std::vector<ItemRef>& document_items, DocumentEdit& edit, const Item& found,
                                Item changed);

}  // namespace kelvra::app

/*
 * Runs the shared branch command for linked items with the integer parts filled in: the context
 * lookup, the refusal text, the default title and the change's list for the new context.
 */
#include "app/foundation/integers/branch.h"

#include "app/foundation/integers/investigations.h"
#include "app/group_links/linked_commands.h"

namespace kelvra::app {

Result<void> branch_integer_item(const MathDocumentState& workspace, const ItemRequest& payload,
                                 IntegerDocumentEdit& edit) {
  return branch_linked_item(workspace, payload, find_integer_item_context,
                            "Branch the current Numbers item.", kDefaultIntegerBranchTitle, edit.document, edit.change,
                            &MathDocumentChange::integer_contexts);
}

}  // namespace kelvra::app

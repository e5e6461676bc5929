/*
 * Binds the linked-group checks to counting items by handing them the counting family id, context
 * lookup and removal message; the first function may rewrite the change, the second only reads it.
 */
#include "app/foundation/counting/links.h"

#include <nlohmann/json.hpp>

#include "app/finite_items/counting_item.h"
#include "app/group_links/linked_group_checks.h"
#include "app/group_links/linked_inputs.h"
#include "app/identity/counting.h"

namespace kelvra::app {

// New contexts for rewritten items land in change.counting_contexts.
Result<void> check_counting_shared_links(const MathDocumentState& state, MathDocumentChange& change) {
  return follow_linked_group_change(state, change, kCountingFamilyId, find_item_counting_context,
                                    change.counting_contexts, kCountingGroupRemovedMessage);
}

Result<void> require_counting_groups_listed(const MathDocumentState& state, const MathDocumentChange& change) {
  return require_linked_groups_listed(state, change, kCountingFamilyId, find_item_counting_context,
                                      kCountingGroupRemovedMessage);
}

}  // namespace kelvra::app

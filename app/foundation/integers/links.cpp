/*
 * Ties the shared linked-group checks to integer items by supplying their family id, context
 * lookup and removal message. The first call may extend the change it is given; the second takes
 * it as const and can only refuse it.
 */
#include "app/foundation/integers/links.h"

#include <nlohmann/json.hpp>

#include "app/foundation/integers/investigations.h"
#include "app/group_links/linked_group_checks.h"
#include "app/group_links/linked_inputs.h"
#include "app/identity/integers.h"

namespace kelvra::app {

Result<void> follow_integer_group_change(const MathDocumentState& state, MathDocumentChange& change) {
  // New context versions are collected in change.integer_contexts, beside the new item versions in
  // change.items.
  return follow_linked_group_change(state, change, kIntegerFamilyId, find_integer_item_context,
                                    change.integer_contexts, kIntegerGroupRemovedMessage);
}

Result<void> require_integer_groups_listed(const MathDocumentState& state, const MathDocumentChange& change) {
  return require_linked_groups_listed(state, change, kIntegerFamilyId, find_integer_item_context,
                                      kIntegerGroupRemovedMessage);
}

}  // namespace kelvra::app

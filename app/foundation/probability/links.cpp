/*
 * Applies the shared linked-group code to probability items by supplying their family id, context
 * finder and removal message. The first function may add new item versions and contexts to the
 * change; the second takes it as const and can only accept or refuse it.
 */
#include "app/foundation/probability/links.h"

#include <nlohmann/json.hpp>

#include "app/finite_items/probability_item.h"
#include "app/group_links/linked_group_checks.h"
#include "app/group_links/linked_inputs.h"
#include "app/identity/probability.h"

namespace kelvra::app {

Result<void> check_probability_shared_links(const MathDocumentState& state, MathDocumentChange& change) {
  return follow_linked_group_change(state, change, kProbabilityFamilyId, find_item_probability_context,
                                    change.probability_contexts, kProbabilityGroupRemovedMessage);
}

Result<void> require_probability_groups_listed(const MathDocumentState& state, const MathDocumentChange& change) {
  return require_linked_groups_listed(state, change, kProbabilityFamilyId, find_item_probability_context,
                                      kProbabilityGroupRemovedMessage);
}

}  // namespace kelvra::app

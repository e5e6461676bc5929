/*
 * Applies the shared linked-group rules to sequence items: both functions delegate, supplying the
 * sequence family id, the context lookup and the removal message. Following may extend the change,
 * while the check takes it as const and only accepts or refuses.
 */
#include "app/foundation/sequences/links.h"

#include <nlohmann/json.hpp>

#include "app/foundation/sequences/sequence_items.h"
#include "app/group_links/linked_group_checks.h"
#include "app/group_links/linked_inputs.h"
#include "app/identity/sequences.h"

namespace kelvra::app {

Result<void> follow_sequence_group_change(const MathDocumentState& state, MathDocumentChange& change) {
  return follow_linked_group_change(state, change, kSequenceFamilyId, find_sequence_item_context,
                                    change.sequence_contexts, kSequenceGroupRemovedMessage);
}

Result<void> require_sequence_groups_listed(const MathDocumentState& state, const MathDocumentChange& change) {
  return require_linked_groups_listed(state, change, kSequenceFamilyId, find_sequence_item_context,
                                      kSequenceGroupRemovedMessage);
}

}  // namespace kelvra::app

#include "app/foundation/counting/links.h"

#include "app/foundation/connected/linked_inputs.h"
#include "app/foundation/counting/identity.h"
#include "app/foundation/counting/item.h"

namespace kelvra::app {

Result<void> check_counting_shared_links(const MathDocumentState& state, MathDocumentChange& change) {
  return follow_linked_group_change(state, change, kCountingFamilyId, find_item_counting_context,
                                    change.counting_contexts, kCountingGroupRemovedMessage);
}

}  // namespace kelvra::app

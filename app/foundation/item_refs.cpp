/*
 * Builds a version's reference and searches a list for an equal one, so both ids have to match.
 */
#include "app/foundation/item_refs.h"

#include <algorithm>

namespace kelvra::app {

ItemRef item_ref_of_version(const Item& item) { return ItemRef{item.item_id, item.id}; }

bool refs_contain(const Item& item, const std::vector<ItemRef>& references) {
  return std::ranges::find(references, item_ref_of_version(item)) != references.end();
}

}  // namespace kelvra::app

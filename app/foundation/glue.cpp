#include "app/foundation/glue.h"

#include <algorithm>
#include <string_view>

#include "app/foundation/integers/identity.h"
#include "app/foundation/sequences/identity.h"
#include "app/store/view_common.h"

namespace kelvra::app {

namespace {

bool found_item_has_family(const Result<const Item*>& lookup, std::string_view family_id) {
  return lookup && *lookup != nullptr && item_has_family_id(**lookup, family_id);
}

}  // namespace

ItemRef item_ref_of_version(const Item& item) { return ItemRef{item.item_id, item.id}; }

bool refs_contain(const Item& item, const std::vector<ItemRef>& references) {
  return std::ranges::find(references, item_ref_of_version(item)) != references.end();
}

bool is_integer_family_item(Result<const Item*> lookup) {
  return found_item_has_family(lookup, kIntegerFamilyId);
}

bool is_sequence_family_item(Result<const Item*> lookup) {
  return found_item_has_family(lookup, kSequenceFamilyId);
}

}  // namespace kelvra::app

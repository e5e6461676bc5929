#pragma once

// The reference of an item version, as the item commands of every family
// record and look for it. (Replacing one symbol throughout an expression is
// `core::expr_substitute_symbol`.)

#include <vector>

#include "app/json/math_document_json.h"

namespace kelvra::app {

// The reference {itemId, versionId} of one item version; the version id is
// the version's own `id`, not the `itemId` all its versions share.
ItemRef item_ref_of_version(const Item& item);

// Whether the list (a document's `items`) holds the version's reference:
// its `itemId` and its own `id` as `versionId`.
bool refs_contain(const Item& item, const std::vector<ItemRef>& references);

}  // namespace kelvra::app

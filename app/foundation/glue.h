#pragma once

// Small pieces the item commands of every family share: which version an
// answer worked on, and whether a request's item belongs to the integer or
// the sequence foundation, which take their own commands. (Replacing one
// symbol throughout an expression is `core::expr_substitute_symbol`.)

#include <vector>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"

namespace kelvra::app {

// The reference {itemId, versionId} of one item version; the version id is
// the version's own `id`, not the `itemId` all its versions share.
ItemRef item_ref_of_version(const Item& item);

// Whether the list (a document's `items`) holds the version's reference:
// its `itemId` and its own `id` as `versionId`.
bool refs_contain(const Item& item, const std::vector<ItemRef>& references);

// True when the lookup (`find_document_item`) found an item whose meaning's
// family id is "integer-investigation-v1", byte for byte; the family version
// is not looked at. A failed lookup is no, and its error is dropped.
bool is_integer_family_item(Result<const Item*> lookup);

// The same test for the family id "sequence-v1".
bool is_sequence_family_item(Result<const Item*> lookup);

}  // namespace kelvra::app

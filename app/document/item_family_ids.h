#pragma once

// Which family an item's meaning names, and so where its context is kept:
// in the document itself, or in a domain's own records.

#include <string_view>

#include "app/json/math_document_json.h"

namespace kelvra::app {

// True when the item's interpretation names the family `family_id`
// (meaning.family.id, compared byte for byte); false without one.
bool item_has_family_id(const Item& item, std::string_view family_id);

// Whether the item's context is a scalar context of the document: it has
// one, and its family keeps none in a domain store of its own.
bool has_scalar_context(const Item& item);

}  // namespace kelvra::app

#pragma once

// The reading of an item version's stored meaning of the scalar family.

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "core/expr.h"

namespace kelvra::app {

// The item's meaning as a scalar item: interpretation_needed without a stored
// meaning, family_unavailable when its family is not exactly
// {"id":"scalar-v1","version":1}, invalid_data when its payload does not read.
Result<core::ScalarItem> read_scalar_item_meaning(const Item& item);

// An equation is a relation whose operator is "eq"; expressions,
// inequalities, joined relations and definitions are not.
bool scalar_item_is_equation(const core::ScalarItem& item);

}  // namespace kelvra::app

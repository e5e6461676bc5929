#pragma once

// The reading of an item version's stored meaning of the scalar family.

#include <memory>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "core/expr.h"

namespace kelvra::app {

// The item's meaning as a scalar item: interpretation_needed without a stored
// meaning, family_unavailable when its family is not exactly
// {"id":"scalar-v1","version":1}, invalid_data when its payload does not read.
Result<core::ScalarItem> read_scalar_item_meaning(const Item& item);

// The same statement, shared with the item's meaning when the meaning keeps
// it, and read from the meaning's JSON otherwise.
Result<std::shared_ptr<const core::ScalarItem>> share_scalar_item_meaning(const Item& item);

// The same reading of a meaning value held apart from its item; null is an
// item without a meaning.
Result<core::ScalarItem> read_scalar_meaning(const nlohmann::json* meaning);

// An equation is a relation whose operator is "eq"; expressions,
// inequalities, joined relations and definitions are not.
bool scalar_item_is_equation(const core::ScalarItem& item);

// Whether the item's scalar meaning is an equation, with the refusals of
// `read_scalar_item_meaning`. A meaning stored as this system writes an
// equation is told from its tag and operator alone, without reading its
// sides; only a meaning that has read before (its evaluation prepared) may
// be asked this way.
Result<bool> scalar_meaning_is_equation(const Item& item);

}  // namespace kelvra::app

#pragma once

// Finding an entry of a list by its text identity. Each walks the list once
// from its start and stops at the first match; the refusals that follow a
// miss belong to the callers.

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/json/connected_json.h"
#include "app/json/geometry_json.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"
#include "core/geometry/construction.h"

namespace kelvra::app {

// Whether a symbol of a scalar context has the text as its id or its name.
bool has_symbol_with_id_or_name(const std::vector<ContextSymbol>& symbols, std::string_view text);

// Whether a construction parameter has the text as its id or its name.
bool has_parameter_with_id_or_name(const std::vector<ConstructionParameter>& parameters, std::string_view text);

// Whether a construction parameter has the text as its id.
bool has_parameter_with_id(const std::vector<ConstructionParameter>& parameters, std::string_view text);

// Adds every parameter's id to the set.
void collect_parameter_ids(const std::vector<ConstructionParameter>& parameters,
                           std::set<std::string, std::less<>>& ids);

// The first current object of a construction with this id, or null.
const core::GeometryObject* find_current_object(const std::vector<core::GeometryObject>& objects,
                                                std::string_view id);

// The first report whose status is "invalid", or null.
const core::GeometryObjectReport* find_first_invalid_entry(const std::vector<core::GeometryObjectReport>& reports);

// The first item version whose itemId and id are the reference's itemId and
// versionId, or null. Takes the loaded items of a state or an edit's items.
template <typename Items>
const Item* find_item_version_by_ref(const Items& items, const ItemRef& reference) {
  for (const Item& item : items) {
    if (item.item_id == reference.item_id && item.id == reference.version_id) return &item;
  }
  return nullptr;
}

// Whether some item version has the itemId while its scopeId differs from
// the scope id: the object is held by another construction or item.
template <typename Items>
bool item_claimed_by_other_scope(const Items& items, std::string_view item_id, std::string_view scope_id) {
  for (const Item& item : items) {
    if (item.item_id == item_id && item.scope_id != scope_id) return true;
  }
  return false;
}

// Whether a member of an algebra group version has this itemId.
bool has_member_with_id(const std::vector<ItemRef>& members, std::string_view item_id);

// A branch's renaming of item versions: the old version id to the reference
// of the copy.
using BranchItemRefMap = std::map<std::string, ItemRef, std::less<>>;

// Every reference through the map, in order. The branch built the map from
// the same references, so a version id without an entry is a defect: the
// process stops with "no entry found for key".
std::vector<ItemRef> branch_map_item_refs(const std::vector<ItemRef>& references, const BranchItemRefMap& map);

// The first group version one of whose members names the item version by
// both its itemId and its id, or null.
const Scope* find_scope_holding_item(const std::vector<Scope>& scopes, const Item& item);

}  // namespace kelvra::app

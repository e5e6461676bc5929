/*
 * Searches and maps lists of symbols, parameters, objects, reports, members and groups by
 * comparing whole strings, case included. Nothing is stored between calls. The pointers handed out
 * lead into the caller's own vector, so they last only until that vector is changed or destroyed.
 */
#include "app/foundation/geometry/lookups.h"

#include "core/errors.h"

namespace kelvra::app {

bool has_symbol_with_id_or_name(const std::vector<ContextSymbol>& symbols, std::string_view text) {
  for (const ContextSymbol& symbol : symbols) {
    if (symbol.id == text || symbol.name == text) return true;
  }
  return false;
}

bool has_parameter_with_id_or_name(const std::vector<ConstructionParameter>& parameters, std::string_view text) {
  for (const ConstructionParameter& parameter : parameters) {
    if (parameter.id == text || parameter.name == text) return true;
  }
  return false;
}

bool has_parameter_with_id(const std::vector<ConstructionParameter>& parameters, std::string_view text) {
  for (const ConstructionParameter& parameter : parameters) {
    if (parameter.id == text) return true;
  }
  return false;
}

// Ids already in the set stay, and a repeated id is kept once, so several lists can be gathered
// into one set.
void collect_parameter_ids(const std::vector<ConstructionParameter>& parameters,
                           std::set<std::string, std::less<>>& ids) {
  for (const ConstructionParameter& parameter : parameters) ids.insert(parameter.id);
}

const core::GeometryObject* find_current_object(const std::vector<core::GeometryObject>& objects,
                                                std::string_view id) {
  for (const core::GeometryObject& object : objects) {
    if (object.id == id) return &object;
  }
  return nullptr;
}

const core::GeometryObjectReport* find_first_invalid_entry(const std::vector<core::GeometryObjectReport>& reports) {
  for (const core::GeometryObjectReport& report : reports) {
    if (report.status == "invalid") return &report;
  }
  return nullptr;
}

bool has_member_with_id(const std::vector<ItemRef>& members, std::string_view item_id) {
  for (const ItemRef& member : members) {
    if (member.item_id == item_id) return true;
  }
  return false;
}

std::vector<ItemRef> branch_map_item_refs(const std::vector<ItemRef>& references, const BranchItemRefMap& map) {
  std::vector<ItemRef> mapped;
  mapped.reserve(references.size());
  for (const ItemRef& reference : references) {
    // Only the version id is looked up. The item id of the reference plays no part, and the result
    // takes both texts from the map's entry.
    const auto found = map.find(reference.version_id);
    // The entry is dereferenced right after this check, so broken_invariant must not return.
    if (found == map.end()) {
      core::broken_invariant("a branch's map of item references", "no entry found for key");
    }
    mapped.push_back(found->second);
  }
  return mapped;
}

// Both texts have to match within one member: a group that holds another version of the same item
// is passed over.
const Scope* find_scope_holding_item(const std::vector<Scope>& scopes, const Item& item) {
  for (const Scope& scope : scopes) {
    for (const ItemRef& member : scope.members) {
      if (member.item_id == item.item_id && member.version_id == item.id) return &scope;
    }
  }
  return nullptr;
}

}  // namespace kelvra::app

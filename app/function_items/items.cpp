/*
 * Turns references held in requests and records into pointers to what they name. A construction
 * reference is first parsed, then matched against the versions loaded in the document state, while
 * a group reference goes to the connected group resolver. The construction pointers point into the
 * given state, so they last only as long as its construction list is left unchanged.
 */
#include "app/function_items/items.h"

#include <utility>

#include "app/group_links/references.h"
#include "app/json/geometry_item_request.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

Result<const Construction*> find_referenced_construction(const MathDocumentState& state, const nlohmann::json& value) {
  auto reference = read_construction_reference(value);
  if (!reference) return std::unexpected(std::move(reference.error()));
  return find_loaded_construction(state, *reference);
}

Result<const Construction*> find_loaded_construction(const MathDocumentState& state,
                                                     const ConstructionRef& reference) {
  for (const Construction& construction : state.constructions) {
    // Both ids must match, so version C@1 asked for under construction D finds nothing.
    if (construction.construction_id == reference.construction_id && construction.id == reference.version_id) {
      return &construction;
    }
  }
  return std::unexpected(invalid_request_error("Choose a recorded construction version."));
}

Result<const Scope*> find_referenced_group(const MathDocumentState& state, const ScopeRef& reference) {
  return resolve_connected_group_ref(state, connected_group_naming_of(reference));
}

const nlohmann::json* payload_function_ref(const Item& item) {
  if (!item.meaning) return nullptr;
  const nlohmann::json* member =
      core::json_member(core::json_member_or_null(*item.meaning, "payload"), "functionRef");
  return member != nullptr && !core::json_is_null(*member) ? member : nullptr;
}

}  // namespace kelvra::app

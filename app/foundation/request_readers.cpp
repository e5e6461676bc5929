/*
 * Finds item and context versions in a loaded document state and checks what a request says about
 * them. The item lookups build on each other: the request's reference is matched first, and its
 * context is compared once a version is found. Found items and contexts are returned as pointers
 * into the state, so they must not outlive it or a change to its lists.
 */
#include "app/foundation/request_readers.h"

#include <string>
#include <string_view>
#include <utility>

#include "core/json/codec.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

Result<const Item*> find_referenced_item(const MathDocumentState& state, const std::optional<ItemRef>& item) {
  if (item) {
    for (const Item& version : state.items) {
      // Both ids must match: version "a1" named together with another item's id is not found,
      // though that version exists.
      if (version.id == item->version_id && version.item_id == item->item_id) return &version;
    }
  }
  return std::unexpected(new_app_error("stale_item", "This item version is absent from the selected document."));
}

Result<const Item*> find_document_item(const MathDocumentState& state, const ItemNaming& request) {
  auto found = find_referenced_item(state, request.item);
  if (!found) return found;
  const Item* match = *found;
  // A context that was named but is not the recorded one refuses, and so does naming one for a
  // version that records none. Leaving it out skips the check.
  if (request.context_version_id &&
      (!match->context_version_id || *match->context_version_id != *request.context_version_id)) {
    return std::unexpected(new_app_error("stale_context", "Use this item's recorded context."));
  }
  return match;
}

Result<const Context*> find_item_context(const MathDocumentState& state, const Item& item) {
  if (item.context_version_id) {
    for (const Context& context : state.contexts) {
      if (context.id == *item.context_version_id) return &context;
    }
  }
  return std::unexpected(new_app_error("invalid_request", "The mathematical context is unavailable."));
}

Result<ScopeRef> read_scope_ref_value(const nlohmann::json& value) {
  auto group = core::read_json_value<ScopeRef>(value);
  // Whatever the codec reported is dropped, so callers see one error for every malformed
  // reference.
  if (!group) return std::unexpected(invalid_data_error());
  return std::move(*group);
}

bool names_current_document(const MathDocumentState& state,
                            const std::optional<core::JsonGiven<std::string>>& base_document_id) {
  // An absent id passes here, even when the state holds document "d1";
  // `base_names_current_document` returns false in that same case.
  if (!base_document_id) return true;
  if (base_document_id->null) return !state.document;
  return state.document && base_document_id->value && *base_document_id->value == state.document->id;
}

bool base_names_current_document(const MathDocumentState& state,
                                 const std::optional<core::JsonGiven<std::string>>& base_document_id) {
  return base_document_id ? names_current_document(state, base_document_id) : !state.document;
}

bool names_current_document(const MathDocumentState& state, const nlohmann::json& base_document_id) {
  if (!state.document) return core::json_is_null(base_document_id);
  // An id that is not text gives a null pointer and so counts as a mismatch, not as an error.
  const std::string* id = core::json_as_text(base_document_id);
  return id != nullptr && *id == state.document->id;
}

}  // namespace kelvra::app

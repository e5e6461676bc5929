#pragma once

// The check a change of constructions makes of the items of other domains
// that link an algebra group through their contexts: the change must not
// leave any of them without its group.

#include <algorithm>
#include <optional>
#include <string_view>

#include "app/document/item_family_ids.h"
#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/group_links/linked_inputs.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// Refuses a change whose document no longer lists the group that the
// context of a stored item of the family links: missing_dependency with
// `removed_message` for the first such entry of the document. An item
// marked for its removed group already is left alone: it waits for its
// bindings to be reviewed. A group listed under another version is still
// found. Nothing is checked without a document; the context lookup's
// failure passes through.
template <typename FindContext>
Result<void> require_linked_groups_listed(const MathDocumentState& state, const MathDocumentChange& change,
                                          std::string_view family_id, FindContext find_context,
                                          std::string_view removed_message) {
  if (!change.document) return {};
  const Document& document = *change.document;
  for (const ItemRef& entry : document.items) {
    const auto stored = std::ranges::find_if(state.items, [&](const Item& item) {
      return item.item_id == entry.item_id && item.id == entry.version_id;
    });
    if (stored == state.items.end() || !item_has_family_id(*stored, family_id) ||
        item_marked_group_removed(*stored)) {
      continue;
    }
    auto recorded = find_context(state, *stored);
    if (!recorded) return std::unexpected(std::move(recorded.error()));
    const std::optional<ScopeRef>& linked = (*recorded)->scalar_scope;
    if (linked && std::ranges::find(document.connected_scopes, linked->scope_id, &ScopeRef::scope_id) ==
                      document.connected_scopes.end()) {
      return std::unexpected(new_app_error(kRemovedGroupDiagnosticCode, removed_message));
    }
  }
  return {};
}

}  // namespace kelvra::app

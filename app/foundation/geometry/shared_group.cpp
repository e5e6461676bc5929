/*
 * Selects the group a proposal works in, then writes the reviewed group back. Selection hands out
 * copies, so changes made by the review reach the edit and the next document only through
 * record_shared_group_change. The created flag links the two calls: it tells the second that the
 * edit already holds this group.
 */
#include "app/foundation/geometry/shared_group.h"

#include <algorithm>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/exact_inputs/request_inputs.h"
#include "app/function_items/items.h"
#include "app/group_links/group_workspace.h"
#include "app/group_links/references.h"
#include "app/identity/connected.h"
#include "app/identity/geometry.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

namespace {

// The group a naming names, which the next document must list as its
// current version.
Result<SharedGroup> shared_group_named(const MathDocumentState& input, const ConnectedGroupNaming& naming,
                                       const Document& next_document) {
  auto group = resolve_connected_group_ref(input, naming);
  if (!group) return std::unexpected(std::move(group.error()));
  if (!reference_listed(ScopeRef{(*group)->scope_id, (*group)->id}, next_document.connected_scopes)) {
    return std::unexpected(new_app_error("stale_scope", "Choose the current shared group version."));
  }
  auto context = find_connected_group_context(input, **group);
  if (!context) return std::unexpected(std::move(context.error()));
  return SharedGroup{.group = **group, .context = **context, .created = false};
}

}  // namespace

Result<SharedGroup> select_shared_group(const MathDocumentState& input, const GeometryItemRequest& request,
                                        DocumentEdit& edit, Document& next_document) {
  // A null scopeRef hides any scope that was sent, and the choice then falls to the measurement or
  // a new group.
  const nlohmann::json& reference = request.scope_ref ? *request.scope_ref : request.scope;
  if (!core::json_is_null(reference)) {
    return shared_group_named(input, ConnectedGroupNaming{reference, nullptr}, next_document);
  }

  if (request.measurement) {
    // A measured function shares the group of its construction; a
    // construction that is not there leaves the function a group of its own.
    auto measured = find_referenced_construction(input, *request.measurement);
    if (measured) {
      return shared_group_named(input, connected_group_naming_of((*measured)->scope_ref), next_document);
    }
  }

  // Checked before any id is made, so a refusal leaves the edit and the next document untouched.
  // With eight groups listed, a ninth is refused; joining a listed group is not limited.
  if (next_document.connected_scopes.size() >= kDocumentGroupsMax) {
    return std::unexpected(invalid_request_error("Use at most eight shared groups."));
  }
  const std::string scope_id = new_uuid_text();
  const std::string context_id = new_uuid_text();
  const std::string group_id = new_uuid_text();
  Context context;
  context.version = 2;
  context.id = context_id;
  context.notebook_id = input.notebook_id;
  context.scope_id = scope_id;
  context.domain = core::Domain::Real;
  Scope group;
  group.id = group_id;
  group.scope_id = scope_id;
  group.notebook_id = input.notebook_id;
  group.title = request.title.value_or("Functions and geometry");
  group.context_version_id = context_id;
  next_document.connected_scopes.push_back(ScopeRef{scope_id, group_id});
  // The edit takes copies here, so the moves in the return below do not empty its entries.
  edit.scopes.push_back(group);
  edit.contexts.push_back(context);
  return SharedGroup{.group = std::move(group), .context = std::move(context), .created = true};
}

void record_shared_group_change(const MathDocumentState& input, DocumentEdit& edit, Document& next_document,
                                SharedGroup& shared, bool changed) {
  if (!shared.created && !changed) return;
  Scope& group = shared.group;
  Context& context = shared.context;
  // A version this edit made already (the group was made here, or recorded
  // once before) is rewritten in place: an edit gives a group one version.
  const bool made_here = shared.created || std::ranges::any_of(edit.scopes, [&](const Scope& made) {
                           return made.id == group.id;
                         });
  if (!made_here) {
    // The old id must be saved as parent before it is replaced, and the context gets its new id
    // before the group points to it.
    context.parent_id = context.id;
    context.id = new_uuid_text();
    group.parent_id = group.id;
    group.id = new_uuid_text();
    group.context_version_id = context.id;
  }
  // A context with a new id matches nothing here; one recorded earlier in this edit is removed and
  // replaced.
  std::erase_if(edit.contexts, [&](const Context& made) { return made.id == context.id; });
  edit.contexts.push_back(context);
  // Matches on scope_id, which all versions of a group share, so any earlier version in the edit
  // is dropped.
  std::erase_if(edit.scopes, [&](const Scope& made) { return made.scope_id == group.scope_id; });
  replace_or_append_ref(next_document.connected_scopes, &ScopeRef::scope_id, ScopeRef{group.scope_id, group.id});
  // A group created by this edit has new ids, so no system in the input can refer to it yet.
  if (!shared.created) follow_connected_group_systems(input, edit, next_document, group);
  edit.scopes.push_back(group);
}

}  // namespace kelvra::app

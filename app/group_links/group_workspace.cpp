/*
 * Builds the trial copy of a workspace and records an accepted group version in a change and its
 * document. Committing repoints the group's reference, moves the group's listed systems to new
 * versions and sets the selection. The workspace passed in is only read. Systems are matched by
 * the group's id and not its version, so one made over an older version of the group moves along
 * too.
 */
#include "app/group_links/group_workspace.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"

namespace kelvra::app {

namespace {

// Both the system's id and its version must match, so superseded versions still held in the
// workspace do not count.
bool is_current_system(const Document& document, const System& system) {
  return std::ranges::find(document.connected_systems, SystemRef{system.system_id, system.id}) !=
         document.connected_systems.end();
}

// The system's equations follow the members' new versions; an equation whose
// item left the group keeps the version it named.
std::vector<ItemRef> equations_following_members(const std::vector<ItemRef>& equations, const Scope& accepted) {
  std::vector<ItemRef> followed = equations;
  for (ItemRef& equation : followed) {
    auto member = std::ranges::find(accepted.members, equation.item_id, &ItemRef::item_id);
    if (member != accepted.members.end()) equation = *member;
  }
  return followed;
}

}  // namespace

MathDocumentState add_proposed_connected_group(const MathDocumentState& workspace, const MathDocumentChange& change,
                                             const Scope& group, const Context& context) {
  MathDocumentState proposed = workspace;
  proposed.items.reserve(workspace.items.size() + change.items.size());
  // New versions go in beside the old ones and replace nothing, so the copy holds both e0@1 and
  // e0@2 when the change brings the latter.
  for (const Item& item : change.items) proposed.items.push_back(item);
  proposed.contexts.push_back(context);
  proposed.scopes.push_back(group);
  return proposed;
}

void follow_connected_group_systems(const MathDocumentState& workspace, MathDocumentChange& change,
                                  Document& new_document, const Scope& accepted) {
  const ScopeRef accepted_ref{accepted.scope_id, accepted.id};
  for (const System& system : workspace.systems) {
    // Once a system has moved, the document lists it under a fresh id, so no other stored version
    // of it can match later in this loop.
    if (system.scope.scope_id != accepted.scope_id || !is_current_system(new_document, system)) continue;
    // Whatever is not set below, such as the unknowns and the creation time, carries over from the
    // parent version.
    System copy = system;
    copy.id = new_uuid_text();
    copy.parent_id = system.id;
    copy.scope = accepted_ref;
    copy.equations = equations_following_members(system.equations, accepted);
    // Reads the copy's ids, so it has to run before the copy is moved into the change.
    replace_or_append_ref(new_document.connected_systems, &SystemRef::system_id, SystemRef{copy.system_id, copy.id});
    change.systems.push_back(std::move(copy));
  }
}

void commit_connected_group_version(const MathDocumentState& workspace, MathDocumentChange& change,
                                  Document& new_document, const Scope& accepted,
                                  const std::optional<Context>& new_context) {
  if (new_context) change.contexts.push_back(*new_context);
  replace_or_append_ref(new_document.connected_scopes, &ScopeRef::scope_id, ScopeRef{accepted.scope_id, accepted.id});
  follow_connected_group_systems(workspace, change, new_document, accepted);

  // The selected item is read from the change at this point, so the caller must set it before
  // committing. A selection the change already had is overwritten.
  change.connected_selection = core::write_json_box(ConnectedSelection{change.selected_item_id, accepted.scope_id, {}});
  change.scopes.push_back(accepted);
}

}  // namespace kelvra::app

#include "app/foundation/geometry/shared_group.h"

#include <string>
#include <utility>

#include "app/foundation/connected/group_workspace.h"
#include "app/store/ids.h"

namespace kelvra::app {

Result<SharedGroup> select_shared_group(const MathDocumentState&, const nlohmann::json&, DocumentEdit&, Document&) {
  return std::unexpected(invalid_request_error("Choose the exact algebra group version."));
}

void record_shared_group_change(const MathDocumentState& input, DocumentEdit& edit, Document& next_document,
                                SharedGroup& shared, bool changed) {
  if (!shared.created && !changed) return;
  Scope& group = shared.group;
  Context& context = shared.context;
  if (!shared.created) {
    context.parent_id = context.id;
    context.id = new_uuid_text();
    group.parent_id = group.id;
    group.id = new_uuid_text();
    group.context_version_id = context.id;
  }
  std::erase_if(edit.contexts, [&](const Context& made) { return made.id == context.id; });
  edit.contexts.push_back(context);
  std::erase_if(edit.scopes, [&](const Scope& made) { return made.scope_id == group.scope_id; });
  replace_or_append_ref(next_document.algebra_scopes, &ScopeRef::scope_id, ScopeRef{group.scope_id, group.id});
  if (!shared.created) follow_algebra_group_systems(input, edit, next_document, group);
  edit.scopes.push_back(group);
}

}  // namespace kelvra::app

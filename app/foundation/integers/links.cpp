#include "app/foundation/integers/links.h"

#include <algorithm>
#include <utility>

#include "app/foundation/connected/linked_inputs.h"
#include "app/foundation/glue.h"
#include "app/foundation/integers/identity.h"
#include "app/foundation/integers/investigations.h"
#include "app/store/ids.h"
#include "app/store/view_common.h"

namespace kelvra::app {

namespace {

const Item* find_stored_integer_version(const MathDocumentState& state, const ItemRef& reference) {
  const auto found = std::ranges::find(state.items, reference, item_ref_of_version);
  return found == state.items.end() ? nullptr : &*found;
}

}  // namespace

Result<void> follow_integer_group_change(const MathDocumentState& state, MathDocumentChange& change) {
  if (!change.document) return {};
  Document& document = *change.document;
  for (ItemRef& entry : document.items) {
    const Item* stored = find_stored_integer_version(state, entry);
    if (stored == nullptr || !item_has_family_id(*stored, kIntegerFamilyId)) continue;
    auto recorded = find_integer_item_context(state, *stored);
    if (!recorded) return std::unexpected(std::move(recorded.error()));
    const IntegerContext& context = **recorded;
    if (!context.scalar_scope) continue;
    const auto listed = std::ranges::find(document.algebra_scopes, context.scalar_scope->scope_id, &ScopeRef::scope_id);
    const bool removed = listed == document.algebra_scopes.end();
    if (!removed && listed->version_id == context.scalar_scope->version_id) continue;
    if (removed && item_marked_group_removed(*stored)) continue;

    IntegerContext followed = context;
    followed.id = new_uuid_text();
    followed.parent_id = context.id;
    if (!removed) followed.scalar_scope = *listed;
    Item item = *stored;
    item.id = new_uuid_text();
    item.parent_version_id = stored->id;
    item.context_version_id = followed.id;
    if (removed) {
      item.interpretation_diagnostic = new_app_error(kRemovedGroupDiagnosticCode, kIntegerGroupRemovedMessage);
    }
    entry = item_ref_of_version(item);
    change.items.push_back(std::move(item));
    change.integer_contexts.push_back(std::move(followed));
  }
  return {};
}

}  // namespace kelvra::app

#include "app/foundation/geometry/links.h"

#include <algorithm>
#include <utility>

#include "app/foundation/connected/group_workspace.h"
#include "app/store/ids.h"

namespace kelvra::app {

Result<void> settle_geometry_links(const MathDocumentState&, DocumentEdit& edit, core::ComputationBudget&) {
  if (!edit.document) return {};
  return std::unexpected(
      new_app_error("definition_cycle", "The dependency closure could not settle. Review its connections."));
}

Result<void> review_geometry_item(const MathDocumentState& input, DocumentEdit& edit) {
  core::ComputationBudget budget = core::start_computation_budget();
  return settle_geometry_links(input, edit, budget);
}

void record_item_version_change(std::vector<ItemRef>& document_items, DocumentEdit& edit, const Item& found,
                                Item changed) {
  const bool made_here = std::ranges::any_of(edit.items, [&](const Item& made) { return made.id == changed.id; });
  if (!made_here) {
    changed.parent_version_id = found.id;
    changed.id = new_uuid_text();
  }
  replace_or_append_ref(document_items, &ItemRef::item_id, ItemRef{changed.item_id, changed.id});
  std::erase_if(edit.items, [&](const Item& made) { return made.item_id == changed.item_id; });
  edit.items.push_back(std::move(changed));
}

}  // namespace kelvra::app

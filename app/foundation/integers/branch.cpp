#include "app/foundation/integers/branch.h"

#include <utility>
#include <vector>

#include "app/foundation/connected/linked_branch.h"
#include "app/foundation/connected/linked_inputs.h"
#include "app/foundation/glue.h"
#include "app/foundation/integers/investigations.h"
#include "app/foundation/request_readers.h"
#include "app/store/ids.h"

namespace kelvra::app {

Result<void> branch_integer_item(const MathDocumentState& workspace, const nlohmann::json& payload,
                                 IntegerDocumentEdit& edit) {
  auto found = find_document_item(workspace, payload);
  if (!found) return std::unexpected(std::move(found.error()));
  if (!refs_contain(**found, edit.document.items)) {
    return std::unexpected(invalid_request_error("Branch the current Numbers item."));
  }
  auto recorded = find_integer_item_context(workspace, **found);
  if (!recorded) return std::unexpected(std::move(recorded.error()));
  IntegerContext context = **recorded;
  Item item = **found;
  if (context.scalar_scope) {
    std::vector<ValueBinding*> bindings;
    for (InputBinding& bound : context.bindings) bindings.push_back(&bound.binding);
    auto branch = branch_linked_group(workspace, payload, *context.scalar_scope, kDefaultIntegerBranchTitle, bindings);
    if (!branch) return std::unexpected(std::move(branch.error()));
    context.scalar_scope = std::move(branch->scope);
    edit.change = std::move(branch->change);
    edit.document = std::move(branch->document);
  }

  context.parent_id.reset();
  context.id = new_uuid_text();
  context.scope_id = new_uuid_text();
  if (auto added = add_branched_item(std::move(item), context.id, context.scope_id, edit.document, edit.change);
      !added) {
    return added;
  }
  edit.change.integer_contexts.push_back(std::move(context));
  return {};
}

}  // namespace kelvra::app

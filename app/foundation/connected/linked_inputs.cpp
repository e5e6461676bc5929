/*
 * Builds the snapshot of what an operation on a linked item depends on, and wraps a snapshot with
 * the request and result into one answer. The snapshot resolves the linked group, its context and
 * its members first, so a failure there returns before the object is assembled. The answer writer
 * looks nothing up and cannot report a failure; it relies on inputs prepared beforehand.
 */
#include "app/foundation/connected/linked_inputs.h"

#include <utility>

#include "app/foundation/connected/references.h"
#include "app/json/connected_json.h"
#include "core/json/codec.h"

namespace kelvra::app {

bool item_marked_group_removed(const Item& item) {
  return item.interpretation_diagnostic && item.interpretation_diagnostic->code == kRemovedGroupDiagnosticCode;
}

Result<nlohmann::json> write_linked_inputs_snapshot(const MathDocumentState& workspace, const Item& item,
                                                    nlohmann::json context,
                                                    const std::optional<ScopeRef>& linked_group,
                                                    nlohmann::json profile) {
  nlohmann::json members = nlohmann::json::array();
  // These two start as JSON null and members as an empty array, so the snapshot has the same keys
  // with or without a group.
  nlohmann::json scalar_context;
  nlohmann::json scope;
  if (linked_group && !item_marked_group_removed(item)) {
    // The resolver reads its group from a request, so the reference is put under a scope key as a
    // request would hold it.
    auto group = resolve_algebra_group_ref(workspace, nlohmann::json{{"scope", core::write_json_value(*linked_group)}});
    if (!group) return std::unexpected(std::move(group.error()));
    auto group_context = find_algebra_group_context(workspace, **group);
    if (!group_context) return std::unexpected(std::move(group_context.error()));
    for (const ItemRef& member : (*group)->members) {
      auto found = find_algebra_group_member(workspace, **group, member);
      if (!found) return std::unexpected(std::move(found.error()));
      members.push_back(wire_write_item_value(**found));
    }
    scalar_context = wire_write_context_value(**group_context);
    scope = wire_write_scope_value(**group);
  }
  nlohmann::json snapshot = nlohmann::json::object();
  snapshot["context"] = std::move(context);
  // Both branches must be JSON values; the empty one writes null.
  snapshot["documentId"] = workspace.document ? nlohmann::json(workspace.document->id) : nlohmann::json();
  snapshot["item"] = wire_write_item_value(item);
  snapshot["members"] = std::move(members);
  snapshot["profile"] = std::move(profile);
  snapshot["scalarContext"] = std::move(scalar_context);
  snapshot["scope"] = std::move(scope);
  snapshot["sourceRevisionId"] = workspace.source_revision_id;
  return snapshot;
}

nlohmann::json write_linked_operation_answer(const nlohmann::json& request, nlohmann::json inputs,
                                             std::string operation, nlohmann::json profile, nlohmann::json result) {
  nlohmann::json answer = nlohmann::json::object();
  answer["arguments"] = request;
  answer["inputs"] = std::move(inputs);
  answer["operation"] = std::move(operation);
  answer["profile"] = std::move(profile);
  answer["result"] = std::move(result);
  return answer;
}

}  // namespace kelvra::app

/*
 * Copies one group version out of a workspace into a JSON object, builds a small workspace back
 * from such an object, and chains the two to make a guide case. Capture resolves the request
 * against the workspace it is given, while rebuild reads nothing but the snapshot. A case runs
 * through rebuild, a group command, the adding of the command's new versions and a second capture.
 * A step that fails returns an error at once, with no partial result.
 */
#include "app/foundation/connected/snapshots.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/foundation/connected/commands.h"
#include "app/foundation/connected/connected_runner.h"
#include "app/group_links/references.h"
#include "app/json/command_arguments.h"
#include "app/json/connected_json.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

// Keys outside this list are refused, so a caller cannot supply scope or baseDocumentId;
// bind_connected_guide_case fills both in from the snapshot.
constexpr std::array<std::string_view, 3> kCaseFields = {"givenValues", "assumptions", "domain"};

// Checks key names only and leaves the values to the command. An empty object passes because no
// key fails, while one unlisted key refuses the whole object: {"domain": "real", "inputs": {}} is
// turned down for inputs.
bool is_case_fields(const nlohmann::json& fields) {
  if (!fields.is_object()) return false;
  for (const auto& [key, value] : fields.items()) {
    bool allowed = false;
    for (std::string_view field : kCaseFields) allowed = allowed || key == field;
    if (!allowed) return false;
  }
  return true;
}

}  // namespace

Result<nlohmann::json> capture_connected_snapshot(const MathDocumentState& workspace,
                                                  const ConnectedOperationRequest& request) {
  auto group = resolve_connected_group_ref(workspace, request);
  if (!group) return std::unexpected(std::move(group.error()));
  auto context = find_connected_group_context(workspace, **group);
  if (!context) return std::unexpected(std::move(context.error()));

  // Stays null when the request names no system, and the snapshot then records system as null.
  const System* system = nullptr;
  if (const nlohmann::json& requested = request.system; !requested.is_null()) {
    auto reference = core::read_json_value<SystemRef>(requested);
    if (!reference) return std::unexpected(invalid_data_error());
    system = find_ref_pair(workspace.systems, *reference);
    if (system == nullptr) return std::unexpected(invalid_request_error("Choose the captured system."));
  }

  // Starts as an array rather than the default null, so a group without members still gives a list
  // that rebuild can read as a vector.
  nlohmann::json items = nlohmann::json::array();
  for (const ItemRef& member : (*group)->members) {
    // One member that cannot be found refuses the capture, so items matches the group's member
    // list one for one and in the same order.
    auto item = find_connected_group_member(workspace, **group, member);
    if (!item) return std::unexpected(std::move(item.error()));
    items.push_back(wire_write_item_value(**item));
  }

  auto inputs = preview_connected_operation_inputs(workspace, request);
  if (!inputs) return std::unexpected(std::move(inputs.error()));

  // The scope is written from the resolved group, not from request.scope, so a request naming only
  // a system still records an explicit group version.
  nlohmann::json captured_request = core::json_object_of(
      "item", request.item, "scope",
      core::write_json_value(ScopeRef{(*group)->scope_id, (*group)->id}), "system",
      request.system);
  return core::json_object_of(
      "context", wire_write_context_value(**context), "documentId",
      workspace.document ? nlohmann::json(workspace.document->id) : nlohmann::json(nullptr), "inputs",
      wire_write_connected_operation_inputs_value(*inputs), "items", std::move(items), "request",
      std::move(captured_request), "scope",
      wire_write_scope_value(**group), "sourceRevisionId", workspace.source_revision_id, "system",
      system != nullptr ? wire_write_system_value(*system) : nlohmann::json(nullptr));
}

Result<MathDocumentState> rebuild_connected_workspace(const nlohmann::json& snapshot) {
  auto group = wire_read_scope_value(core::json_member_or_null(snapshot, "scope"));
  if (!group) return std::unexpected(invalid_data_error());
  auto context = core::read_json_value<Context>(core::json_member_or_null(snapshot, "context"));
  if (!context) return std::unexpected(invalid_data_error());
  std::optional<System> system;
  // A missing member and an explicit null both mean no system; any other value has to read as one.
  if (const nlohmann::json& value = core::json_member_or_null(snapshot, "system"); !value.is_null()) {
    auto read = wire_read_system_value(value);
    if (!read) return std::unexpected(invalid_data_error());
    system = std::move(*read);
  }
  // Text is required, so a snapshot captured without a document, whose documentId is null, does
  // not rebuild.
  auto document_id = require_text_field(snapshot, "documentId");
  if (!document_id) return std::unexpected(std::move(document_id.error()));
  auto items = core::read_json_value<std::vector<Item>>(core::json_member_or_null(snapshot, "items"));
  if (!items) return std::unexpected(invalid_data_error());
  auto source_revision_id = require_text_field(snapshot, "sourceRevisionId");
  if (!source_revision_id) return std::unexpected(std::move(source_revision_id.error()));

  MathDocumentState workspace;
  workspace.notebook_id = group->notebook_id;
  Document document;
  document.id = std::move(*document_id);
  document.notebook_id = group->notebook_id;
  document.items = group->members;
  // require_current_connected_group accepts only a version the current document lists, so the
  // group has to be listed here as well as loaded below.
  document.connected_scopes.push_back(ScopeRef{group->scope_id, group->id});
  if (system) {
    // The reference is taken before the system is moved on the next line. The group's ids and
    // members are likewise read before the group is moved into workspace.scopes.
    document.connected_systems.push_back(SystemRef{system->system_id, system->id});
    workspace.systems.push_back(std::move(*system));
  }
  workspace.document = std::move(document);
  workspace.items = StateItems(std::move(*items));
  workspace.contexts.push_back(std::move(*context));
  workspace.scopes.push_back(std::move(*group));
  workspace.notation = "pt";
  workspace.source_revision_id = std::move(*source_revision_id);
  return workspace;
}

Result<nlohmann::json> bind_connected_guide_case(const nlohmann::json& snapshot, const nlohmann::json& fields) {
  if (!is_case_fields(fields)) {
    return std::unexpected(
        invalid_request_error("A connected case changes explicit domain, shared values or assumptions."));
  }
  // Comes after the key check, so null or an empty array is refused instead of counting as no
  // change. The answer gains no values member.
  if (fields.empty()) return snapshot;
  auto workspace = rebuild_connected_workspace(snapshot);
  if (!workspace) return std::unexpected(std::move(workspace.error()));

  const nlohmann::json& captured_request = core::json_member_or_null(snapshot, "request");
  nlohmann::json payload = fields;
  payload["scope"] = core::json_member_or_null(captured_request, "scope");
  payload["baseDocumentId"] = core::json_member_or_null(snapshot, "documentId");
  auto change = apply_connected_group_command(*workspace, "set_algebra_context",
                                            core::json_object_of("payload", std::move(payload)));
  if (!change) return std::unexpected(std::move(change.error()));

  // The command's new versions join the workspace; its document becomes the
  // current one, so the case is captured as the notebook would hold it.
  for (Context& context : change->contexts) workspace->contexts.push_back(std::move(context));
  for (Item& item : change->items) workspace->items.push_back(std::move(item));
  // Scopes and systems are copied, while contexts and items are moved, because the last scope and
  // system of the change are read again below.
  for (const Scope& group : change->scopes) workspace->scopes.push_back(group);
  for (const System& system : change->systems) workspace->systems.push_back(system);
  if (change->document) workspace->document = std::move(change->document);

  ConnectedOperationRequest request = read_connected_operation_request(captured_request);
  if (change->scopes.empty()) return std::unexpected(invalid_request_error("The case has no group."));
  const Scope& group = change->scopes.back();
  // The group version from before the change is still in the workspace, so keeping the captured
  // scope would capture that one again.
  request.scope = core::write_json_value(ScopeRef{group.scope_id, group.id});
  // The captured system belongs to the old group version, which the inputs preview refuses, so a
  // request with a system must move to the new one.
  if (!request.system->is_null()) {
    if (change->systems.empty()) return std::unexpected(invalid_request_error("The case has no system."));
    const System& system = change->systems.back();
    request.system = core::write_json_value(SystemRef{system.system_id, system.id});
  }
  auto captured = capture_connected_snapshot(*workspace, request);
  if (!captured) return std::unexpected(std::move(captured.error()));
  (*captured)["values"] = fields;
  return captured;
}

}  // namespace kelvra::app

/*
 * Turns an item linked to an algebra group, and the results computed on it, into JSON and records
 * that can be kept, and rebuilds a small workspace from the kept JSON. Writing a snapshot resolves
 * the group, its context and its members from the workspace; reading one puts those same records
 * into an otherwise empty workspace. A question context is written from the item's state, and a
 * selection is then answered either from the values just written or by running an operation again.
 * For kept results, the evidence is made first, then measured and read by the step and the family
 * evidence, and written last because writing consumes it. The functions share no state beyond
 * their arguments.
 */
#include "app/group_links/linked_inputs.h"

#include <string>
#include <utility>
#include <vector>

#include "app/document/limits.h"
#include "app/exact_inputs/request_inputs.h"
#include "app/group_links/references.h"
#include "app/json/connected_json.h"
#include "app/store/record_readers.h"
#include "core/counting/specification_json.h"
#include "core/json/codec.h"
#include "core/json/codec_value.h"
#include "core/json/format.h"
#include "core/json/json_pointer.h"
#include "core/json/member.h"
#include "core/json/parse.h"
#include "core/probability/specification_json.h"

namespace kelvra::app {

// Only the code is compared, not the message, so items marked with different wording count alike.
// An item without a diagnostic is unmarked.
bool item_marked_group_removed(const Item& item) {
  return item.interpretation_diagnostic && item.interpretation_diagnostic->code == kRemovedGroupDiagnosticCode;
}

// Searches every item version the workspace holds, whether or not the document lists it. One
// marked version is enough, even when another version with the same context carries no mark.
bool context_marked_group_removed(const MathDocumentState& workspace, std::string_view context_id) {
  return std::ranges::any_of(workspace.items, [&](const Item& item) {
    return item.context_version_id == context_id && item_marked_group_removed(item);
  });
}

// Writes the item in its usual form and hands over to the longer overload, so both ways of calling
// build the snapshot by the same code.
Result<nlohmann::json> write_linked_inputs_snapshot(const MathDocumentState& workspace, const Item& item,
                                                    nlohmann::json context,
                                                    const std::optional<ScopeRef>& linked_group,
                                                    nlohmann::json profile) {
  return write_linked_inputs_snapshot(workspace, item, wire_write_item_value(item), std::move(context), linked_group,
                                      std::move(profile));
}

// Here `item` is read only for its removed-group mark, while `written_item` is what the snapshot
// stores. The caller must pass two forms of the same item version, or the group part would not
// match the stored item.
Result<nlohmann::json> write_linked_inputs_snapshot(const MathDocumentState& workspace, const Item& item,
                                                    nlohmann::json written_item, nlohmann::json context,
                                                    const std::optional<ScopeRef>& linked_group,
                                                    nlohmann::json profile) {
  // Starts as an empty array rather than null because read_linked_inputs_snapshot refuses
  // `members` that is not an array. The two values below start as null, which the reader takes as
  // no group and no scalar context.
  nlohmann::json members = nlohmann::json::array();
  nlohmann::json scalar_context;
  nlohmann::json scope;
  if (linked_group && !item_marked_group_removed(item)) {
    auto group = resolve_connected_group_ref(workspace, connected_group_naming_of(*linked_group));
    if (!group) return std::unexpected(std::move(group.error()));
    auto group_context = find_connected_group_context(workspace, **group);
    if (!group_context) return std::unexpected(std::move(group_context.error()));
    // Follows the group's own member order, not the order of the workspace's items; the reader
    // keeps this order when it rebuilds the items.
    for (const ItemRef& member : (*group)->members) {
      auto found = find_connected_group_member(workspace, **group, member);
      if (!found) return std::unexpected(std::move(found.error()));
      members.push_back(wire_write_item_value(**found));
    }
    scalar_context = wire_write_context_value(**group_context);
    scope = wire_write_scope_value(**group);
  }
  nlohmann::json snapshot = nlohmann::json::object();
  snapshot["context"] = std::move(context);
  // A workspace rebuilt from a snapshot has no document, so a snapshot written from it again has
  // null here even if the first one named a document.
  snapshot["documentId"] = workspace.document ? nlohmann::json(workspace.document->id) : nlohmann::json();
  snapshot["item"] = std::move(written_item);
  snapshot["members"] = std::move(members);
  snapshot["profile"] = std::move(profile);
  snapshot["scalarContext"] = std::move(scalar_context);
  snapshot["scope"] = std::move(scope);
  snapshot["sourceRevisionId"] = workspace.source_revision_id;
  return snapshot;
}

// The draft gets the same notebook id as the workspace so the two agree. A missing source revision
// is not an error here: it becomes the empty text.
MathDocumentState captured_snapshot_workspace(const std::string& notebook_id, const nlohmann::json& snapshot) {
  const std::string* source_revision_id = core::json_text_member(snapshot, "sourceRevisionId");
  MathDocumentState workspace;
  workspace.notebook_id = notebook_id;
  workspace.current_draft.id = "captured";
  workspace.current_draft.notebook_id = notebook_id;
  workspace.notation = "pt";
  workspace.source_revision_id = source_revision_id != nullptr ? *source_revision_id : std::string();
  return workspace;
}

// Nothing partial comes back: the first record that does not read ends the call with its error.
// The item is parsed first because the workspace takes its notebook id from it.
Result<MathDocumentState> read_linked_inputs_snapshot(const nlohmann::json& snapshot) {
  auto item = parse_record_value<Item>(core::json_member_or_null(snapshot, "item"));
  if (!item) return std::unexpected(std::move(item.error()));
  const nlohmann::json& members = core::json_member_or_null(snapshot, "members");
  // A missing member reads as null, so this test also turns an absent `members` into invalid_data
  // before any member record is parsed.
  if (!members.is_array()) return std::unexpected(invalid_data_error());
  auto member_items = parse_record_value<std::vector<Item>>(members);
  if (!member_items) return std::unexpected(std::move(member_items.error()));
  // Must come before the item is moved into the workspace below, since it reads the item's
  // notebook id.
  MathDocumentState workspace = captured_snapshot_workspace(item->notebook_id, snapshot);
  if (const nlohmann::json& scope = core::json_member_or_null(snapshot, "scope"); !scope.is_null()) {
    auto group = parse_record_value<Scope>(scope);
    if (!group) return std::unexpected(std::move(group.error()));
    workspace.scopes.push_back(std::move(*group));
  }
  // Read independently of `scope`: one may be present without the other, and no check is made here
  // that they belong together.
  if (const nlohmann::json& context = core::json_member_or_null(snapshot, "scalarContext"); !context.is_null()) {
    auto scalar_context = parse_record_value<Context>(context);
    if (!scalar_context) return std::unexpected(std::move(scalar_context.error()));
    workspace.contexts.push_back(std::move(*scalar_context));
  }
  // The captured item goes last, after the members. With three members the workspace holds four
  // items and the captured one is at index 3.
  workspace.items.reserve(member_items->size() + 1);
  for (Item& member : *member_items) workspace.items.push_back(std::move(member));
  workspace.items.push_back(std::move(*item));
  return workspace;
}

namespace {

// The value entry of one selected value, copied from the state's values as
// written (null: it has none).
Result<nlohmann::json> select_linked_value(const nlohmann::json& values, const nlohmann::json& selection,
                                           std::string_view value_key) {
  // The selection's text under `value_key` is itself the key looked up in `values`. An entry that
  // is present but null is a valid choice and is returned as null; only an absent key is refused.
  const std::string* value_id = core::json_text_member(selection, value_key);
  if (value_id == nullptr) return std::unexpected(invalid_request_error("Choose an input."));
  const nlohmann::json* entry = core::json_member(values, *value_id);
  if (entry == nullptr) return std::unexpected(invalid_request_error("Choose an input of this item."));
  return *entry;
}

// {operationResult, selectedResult} of an operation selection, run again on
// the request's item.
Result<nlohmann::json> select_linked_operation_value(const MathDocumentState& workspace, const ItemRequest& request,
                                                     const nlohmann::json& selection, LinkedOperationRunner run) {
  const nlohmann::json& arguments = core::json_member_or_null(selection, "arguments");
  if (!arguments.is_object()) return std::unexpected(invalid_request_error("Supply the selected operation arguments."));
  // Tested before the operation runs, so a selection refused here costs no computation. The
  // operation must stay on the item of the request, which same_item_request combines with these
  // arguments.
  for (const char* target : {"item", "notebookId", "profile", "contextId"}) {
    if (arguments.contains(target)) {
      return std::unexpected(invalid_request_error("A selection cannot replace its captured target."));
    }
  }
  core::ComputationBudget budget = core::start_computation_budget();
  auto answer = run(workspace, same_item_request(request, arguments), budget);
  if (!answer) return std::unexpected(std::move(answer.error()));
  const std::string* path = core::json_text_member(selection, "resultPath");
  // The limit counts bytes, not characters: a path of 512 bytes passes and one of 513 is refused.
  if (path != nullptr && path->size() > kSelectedResultPathMaxBytes) {
    return std::unexpected(invalid_request_error("The selected result path is too long."));
  }
  nlohmann::json& result = *answer->result;
  // An empty JSON Pointer names the whole document, so a selection without a path picks the entire
  // result. For a result {"total": {"status": "partial"}}, the path "/total/status" picks the text
  // "partial".
  const nlohmann::json* found = core::json_pointer_find(result, path != nullptr ? *path : std::string());
  if (found == nullptr) return std::unexpected(invalid_request_error("Choose a value within the selected result."));
  // `found` points into `result`, so the value has to be copied out before the whole result is
  // moved into the answer below.
  nlohmann::json selected = *found;
  return core::json_object_of("operationResult", std::move(result), "selectedResult", std::move(selected));
}

}  // namespace

// The members that do not depend on a selection are filled first, and without a selection they are
// the whole answer. If the selection fails, that error replaces everything written so far.
template <typename Context, typename Specification, typename Values>
Result<nlohmann::json> write_linked_selection_context(const MathDocumentState& workspace,
                                                      const ItemRequest& request,
                                                      const LinkedItemState<Context, Specification, Values>& state,
                                                      const std::optional<nlohmann::json>& selection,
                                                      const LinkedSelectionKind& kind) {
  nlohmann::json answer = nlohmann::json::object();
  answer["inputs"] = state.inputs ? *state.inputs->value : nlohmann::json();
  answer["interpretationState"] = kind.interpretation_state;
  answer["notation"] = state.notation;
  answer["specification"] =
      state.specification ? core::write_json_value(*state.specification) : nlohmann::json();
  // Written before the selection is handled because a value selection is looked up in this JSON,
  // which makes the selected result identical to the entry shown under `values`.
  answer["values"] = state.values ? wire_write_linked_item_values(*state.values) : nlohmann::json();
  if (!selection) return answer;

  const std::string* selected_kind = core::json_text_member(*selection, "kind");
  // A selection whose `kind` is missing or not text also takes the operation branch, where it
  // still has to supply an `arguments` object.
  if (selected_kind != nullptr && *selected_kind == kind.value_kind) {
    auto selected = select_linked_value(answer["values"], *selection, kind.value_key);
    if (!selected) return std::unexpected(std::move(selected.error()));
    answer["selectedResult"] = std::move(*selected);
  } else {
    auto selected = select_linked_operation_value(workspace, request, *selection, kind.run);
    if (!selected) return std::unexpected(std::move(selected.error()));
    answer["operationResult"] = std::move((*selected)["operationResult"]);
    answer["selectedResult"] = std::move((*selected)["selectedResult"]);
  }
  answer["selection"] = *selection;
  return answer;
}

// The header only declares the template, so each state type used by callers needs an instantiation
// here; a new family without one fails at link time.
template Result<nlohmann::json> write_linked_selection_context(const MathDocumentState&, const ItemRequest&,
                                                               const IntegerItemState&,
                                                               const std::optional<nlohmann::json>&,
                                                               const LinkedSelectionKind&);
template Result<nlohmann::json> write_linked_selection_context(const MathDocumentState&, const ItemRequest&,
                                                               const CountingItemState&,
                                                               const std::optional<nlohmann::json>&,
                                                               const LinkedSelectionKind&);
template Result<nlohmann::json> write_linked_selection_context(const MathDocumentState&, const ItemRequest&,
                                                               const ProbabilityItemState&,
                                                               const std::optional<nlohmann::json>&,
                                                               const LinkedSelectionKind&);

// An absent `contextId` passes. One that is present is compared as it was sent, so null is a
// mismatch rather than a request for the default.
Result<void> check_requested_context_id(const ItemRequest& request, std::string_view context_id) {
  if (request.context_id && request.context_id->value != context_id) {
    return std::unexpected(invalid_request_error("The requested context differs from this immutable item."));
  }
  return {};
}

// Takes the answer by value and returns the same one when it fits, so a caller can pass its result
// straight through. On refusal only the error remains.
Result<ItemOperationAnswer> check_operation_answer_size(ItemOperationAnswer answer,
                                                        std::string_view limit_message) {
  const auto size = item_operation_answer_text_size(answer, core::kJsonMaxDepth);
  if (!size) return std::unexpected(invalid_data_error());
  if (auto within = check_response_text_size(*size, limit_message); !within) {
    return std::unexpected(std::move(within.error()));
  }
  return answer;
}

// Either place is enough: {"status": "complete", "total": {"status": "partial"}} is partial. A
// result with neither text is not.
bool linked_result_is_partial(const nlohmann::json& result) {
  const std::string* status = core::json_text_member(result, "status");
  const std::string* total = core::json_text_member(core::json_member_or_null(result, "total"), "status");
  return (status != nullptr && *status == "partial") || (total != nullptr && *total == "partial");
}

// Extends both the document and the change, in that order. The caller supplies a context and scope
// already made for the branch, since only their ids are set here.
Result<void> add_branched_item(Item item, const std::string& context_id, const std::string& scope_id,
                               Document& document, MathDocumentChange& change) {
  // The original version id must be saved as the parent before the next line overwrites it.
  item.parent_version_id = item.id;
  item.id = new_uuid_text();
  item.item_id = new_uuid_text();
  item.scope_id = scope_id;
  item.context_version_id = context_id;
  // Cleared so the new item does not carry the creation time of the original.
  item.created_at.clear();
  document.items.push_back(ItemRef{item.item_id, item.id});
  // Tested after the entry is appended, so a document that reaches exactly the maximum is
  // accepted. On refusal the document already has the extra entry while the change is untouched,
  // so neither should be written. The message spells the limit out as text and has to change with
  // the constant.
  if (document.items.size() > kDocumentItemsMax) {
    return std::unexpected(invalid_request_error("The branch exceeds the 100-item limit."));
  }
  // Copied before the item is moved into the change on the next line.
  change.selected_item_id = item.item_id;
  change.items.push_back(std::move(item));
  return {};
}

// The id is made once here, so the size check, the step's reference and the stored record all use
// the same one.
LinkedResultEvidence linked_result_evidence(ItemOperationAnswer answer, const std::string& notebook_id) {
  return LinkedResultEvidence{.answer = std::move(answer), .id = new_uuid_text(), .notebook_id = notebook_id};
}

// The added members are plain texts and nest no deeper than the answer's own members, so measuring
// the depth of the answer alone is enough.
Result<void> check_linked_evidence_size(const LinkedResultEvidence& evidence, std::string_view limit_message) {
  const std::optional<std::size_t> answer = item_operation_answer_text_size(evidence.answer, core::kJsonMaxDepth);
  if (!answer) return std::unexpected(invalid_data_error());
  // Three members more, each after a comma: the two the evidence adds, and
  // the creation time the store stamps.
  const std::pair<std::string_view, std::string> added[] = {{"id", evidence.id},
                                                             {"notebookId", evidence.notebook_id},
                                                             {"createdAt", std::string(kStampedTimeBytes, '0')}};
  std::size_t size = *answer;
  // Counts a comma, the quoted key, a colon and the quoted text. For `createdAt` that is 1 + 11 +
  // 1 + 26 = 39 bytes. The zeros standing in for the time need no escaping, so they measure the
  // same as a real time of that length.
  for (const auto& [key, text] : added) size += 1 + core::json_string_size(key) + 1 + core::json_string_size(text);
  return check_response_text_size(size, limit_message);
}

// Consumes the evidence, so anything still needed from it must be taken earlier. The creation time
// is not written here although the size check counts it, because the store adds it.
nlohmann::json write_linked_result_evidence(LinkedResultEvidence evidence) {
  nlohmann::json written = write_item_operation_answer(std::move(evidence.answer));
  written["id"] = std::move(evidence.id);
  written["notebookId"] = std::move(evidence.notebook_id);
  return written;
}

// Copies what it needs and leaves the evidence whole, so the evidence can still be written
// afterwards. The step belongs to the notebook of the evidence.
Step linked_result_step(const ItemRequest& request, const Item& item, const std::string& context_id,
                        const LinkedResultEvidence& evidence, std::string relation) {
  Step step;
  step.id = new_uuid_text();
  step.notebook_id = evidence.notebook_id;
  // Names the exact item version the result came from, so the premise does not shift when the item
  // later gets a new version.
  step.premises = {ItemRef{item.item_id, item.id}};
  step.conclusion = core::json_object_of("kind", "result", "value", *std::as_const(evidence.answer.result));
  step.context_version_id = context_id;
  step.relation = std::move(relation);
  step.rule = core::json_object_of("id", request.operation ? nlohmann::json(*request.operation) : nlohmann::json(),
                                   "version", 1);
  if (request.explanation) step.explanation = *request.explanation;
  // Links the step to its evidence by id only; the evidence record has to be stored separately
  // under this same id.
  step.evidence_ids = {evidence.id};
  return step;
}

// Keeps the request beside the inputs the answer was computed from. Both are copied, so this must
// be called while the evidence still holds its answer.
nlohmann::json linked_result_family_evidence(const ItemRequest& request, const LinkedResultEvidence& evidence) {
  return core::json_object_of("arguments", request.as_received(), "inputs",
                              *std::as_const(evidence.answer.inputs.value));
}

}  // namespace kelvra::app

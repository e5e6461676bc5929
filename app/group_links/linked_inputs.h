#pragma once

// What a result of an item linked to one algebra group version depends on:
// the item, its recorded context, and, when a group is linked, that group
// version with its scalar context and its members. Integer and sequence items
// answer this object beside every operation result, and guides keep it to
// rebuild the workspace later.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/ids.h"
#include "app/document/item_family_ids.h"
#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/item_operation_answer.h"
#include "app/json/item_request.h"
#include "app/json/linked_item_state.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"
#include "app/store/document_change.h"
#include "core/budget.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// The diagnostic an item carries once the group its context links was
// removed from the document; it keeps the link until its bindings are
// reviewed.
inline constexpr std::string_view kRemovedGroupDiagnosticCode = "missing_dependency";

// Whether the item carries that diagnostic.
bool item_marked_group_removed(const Item& item);

// Whether some item version of the workspace recording this context carries
// that diagnostic: the context's linked values are then all missing.
bool context_marked_group_removed(const MathDocumentState& workspace, std::string_view context_id);

// Keeps the items of one family linked to their group when a change writes
// a new document (nothing without one). For each entry of the document that
// names a stored item version of the family (versions new in this change
// are left alone) whose context, found by `find_context`, links a group: a
// group listed under another version gives a new context version bound to
// it and a new item version keeping its diagnostic; a group no longer listed
// gives a new item version marked with `removed_message`, its context
// keeping the old link, unless the item is marked already, so the same
// document written again makes no version. The entry then names the new
// version; the item joins the change's items and the context `written`.
// The context lookup's failure stops the pass, the change partly extended.
template <typename FamilyContext, typename FindContext>
Result<void> follow_linked_group_change(const MathDocumentState& state, MathDocumentChange& change,
                                        std::string_view family_id, FindContext find_context,
                                        std::vector<FamilyContext>& written, std::string_view removed_message) {
  if (!change.document) return {};
  Document& document = *change.document;
  for (ItemRef& entry : document.items) {
    const auto stored = std::ranges::find_if(state.items, [&](const Item& item) {
      return item.item_id == entry.item_id && item.id == entry.version_id;
    });
    if (stored == state.items.end() || !item_has_family_id(*stored, family_id)) continue;
    Result<const FamilyContext*> recorded = find_context(state, *stored);
    if (!recorded) return std::unexpected(std::move(recorded.error()));
    const FamilyContext& context = **recorded;
    if (!context.scalar_scope) continue;
    const auto listed =
        std::ranges::find(document.connected_scopes, context.scalar_scope->scope_id, &ScopeRef::scope_id);
    const bool removed = listed == document.connected_scopes.end();
    if (!removed && listed->version_id == context.scalar_scope->version_id) continue;
    // Marked once, an item stays as it is until its bindings are reviewed.
    if (removed && item_marked_group_removed(*stored)) continue;

    FamilyContext followed = context;
    followed.id = new_uuid_text();
    followed.parent_id = context.id;
    if (!removed) followed.scalar_scope = *listed;
    Item item = *stored;
    item.id = new_uuid_text();
    item.parent_version_id = stored->id;
    item.context_version_id = followed.id;
    if (removed) item.interpretation_diagnostic = new_app_error(kRemovedGroupDiagnosticCode, removed_message);
    entry = ItemRef{item.item_id, item.id};
    change.items.push_back(std::move(item));
    written.push_back(std::move(followed));
  }
  return {};
}

// The generic (sorted-key) object {context, documentId (null without a
// current document), item, members (the group's members in group order, []
// without a group), profile, scalarContext (null without a group), scope
// (null without a group), sourceRevisionId}. `context` and `profile` are
// copied in as given. The group lookup's failures pass through; the group's
// missing context is invalid_request "The group context is unavailable.";
// the first member that does not resolve answers its failure. An item marked
// for its removed group depends on nothing of that group (every linked value
// is reported missing), so its snapshot names no group and looks none up: the
// removed version need not be loaded.
Result<nlohmann::json> write_linked_inputs_snapshot(const MathDocumentState& workspace, const Item& item,
                                                    nlohmann::json context,
                                                    const std::optional<ScopeRef>& linked_group,
                                                    nlohmann::json profile);
// The same with the item given as the snapshot is to hold it (the prepared
// text of its record, say) rather than as wire_write_item_value writes it.
Result<nlohmann::json> write_linked_inputs_snapshot(const MathDocumentState& workspace, const Item& item,
                                                    nlohmann::json written_item, nlohmann::json context,
                                                    const std::optional<ScopeRef>& linked_group,
                                                    nlohmann::json profile);

// The workspace a guide runs a captured result again in, rebuilt from such
// a snapshot alone: the item versions are the `members` in their order, then
// the `item`; the `scope` (null or absent: no group) and `scalarContext`
// (null or absent: none) are the only group and scalar context; there is no
// current document and no review batch; the draft is the empty version
// "captured" of the item's notebook, the notation "pt", and the source
// revision the snapshot's `sourceRevisionId` (the empty text when it holds no
// text). `context`, `documentId` and `profile` are left to the caller, which
// knows the family. invalid_data when a member is missing, of the wrong type
// or does not read as its record.
Result<MathDocumentState> read_linked_inputs_snapshot(const nlohmann::json& snapshot);

// The empty workspace of such a snapshot before its records are added: the
// notebook, the draft "captured", the notation "pt" and the snapshot's
// `sourceRevisionId` (the empty text when it holds no text).
MathDocumentState captured_snapshot_workspace(const std::string& notebook_id, const nlohmann::json& snapshot);

// A request's `contextId`, when present (null too), must be the text of
// the recorded context's id: invalid_request "The requested context differs
// from this immutable item." otherwise.
Result<void> check_requested_context_id(const ItemRequest& request, std::string_view context_id);

// The answer itself when its compact JSON text is at most kAnswerBytesMax
// bytes (measured without writing it); result_limit with `limit_message`
// beyond (each workspace words what to ask for instead); invalid_data when
// it nests too deep to be written.
Result<ItemOperationAnswer> check_operation_answer_size(ItemOperationAnswer answer,
                                                        std::string_view limit_message);

// Whether an operation's result is a partial one, stopped at a limit (its
// `status`, or its `total`'s, is "partial"): what it found is then the
// answer, and the budget that stopped it is not asked again.
bool linked_result_is_partial(const nlohmann::json& result);

// The longest path into an operation's result a selection may name: a path
// a few levels deep into the answer is a line, and the lookup stays bounded.
inline constexpr std::size_t kSelectedResultPathMaxBytes = 512;

// One operation of an item's family, as a selection runs it again.
using LinkedOperationRunner = Result<ItemOperationAnswer> (*)(const MathDocumentState& workspace,
                                                              const ItemRequest& request,
                                                              core::ComputationBudget& budget);

// How one family's question context names what a selection picks: the
// interpretation state it reports, the selection kind and id member of a
// value of the workspace's `values` (else the selection is an operation's),
// and the family's operation, which an operation selection runs again.
struct LinkedSelectionKind {
  std::string_view interpretation_state;
  std::string_view value_kind;
  std::string_view value_key;
  LinkedOperationRunner run;
};

// The question context of an item from its workspace `state`: {inputs,
// interpretationState, notation, specification, values} written from the
// state (null where it has none), and with a selection also `selection`
// unchanged and `selectedResult`. A value selection selects the state's
// value of its id (invalid_request "Choose an input." without a text id,
// "Choose an input of this item." when no value has it). Any other kind
// re-runs its `arguments` (an object, else "Supply the selected operation
// arguments."; naming `item`, `notebookId`, `profile` or `contextId`, even as
// null, is "A selection cannot replace its captured target.") on the
// request's item under a fresh budget, whose refusal fails the call, and
// selects the value its `resultPath` (a JSON Pointer; none or no text: the
// whole result; over 512 bytes "The selected result path is too long.")
// names in the `result` ("Choose a value within the selected result." when
// it names nothing); `operationResult` is then the whole `result`.
// Made in the source beside this header for the integer, counting and
// probability states.
template <typename Context, typename Specification, typename Values>
Result<nlohmann::json> write_linked_selection_context(const MathDocumentState& workspace,
                                                      const ItemRequest& request,
                                                      const LinkedItemState<Context, Specification, Values>& state,
                                                      const std::optional<nlohmann::json>& selection,
                                                      const LinkedSelectionKind& kind);

// Makes `item` (whose context became `context_id` in the fresh scope
// `scope_id`) a new, independent item: fresh version and item ids, the
// original as parent, appended to the document and selected; more than
// kDocumentItemsMax items is invalid_request "The branch exceeds the
// 100-item limit.". The family adds the context to the change.
Result<void> add_branched_item(Item item, const std::string& context_id, const std::string& scope_id,
                               Document& document, MathDocumentChange& change);

// Length of the creation time the store stamps on every evidence record
// ("2026-01-31T12:00:00.000Z"), counted when a step's evidence is measured.
inline constexpr std::size_t kStampedTimeBytes = 24;

// The evidence of one operation answer kept in Working: the answer with a
// fresh `id` and the notebook's id.
struct LinkedResultEvidence {
  ItemOperationAnswer answer;
  std::string id;
  std::string notebook_id;
};
LinkedResultEvidence linked_result_evidence(ItemOperationAnswer answer, const std::string& notebook_id);
// Nothing when that evidence, stamped by the store with a creation time of
// the stored length, is within kAnswerBytesMax bytes as compact text
// (measured without writing it); result_limit with `limit_message` beyond;
// invalid_data when it nests too deep to be written.
Result<void> check_linked_evidence_size(const LinkedResultEvidence& evidence, std::string_view limit_message);
// The evidence as it is stored: the answer's object with `id` and
// `notebookId`.
nlohmann::json write_linked_result_evidence(LinkedResultEvidence evidence);

// The working step keeping that evidence on the item: premises the item,
// conclusion {kind "result", value: the answer's result}, the context's id,
// `relation`, rule {id: the request's operation (null without one), version
// 1}, the request's explanation, and the evidence's id. The family adds its
// own evidence member ({arguments, inputs}).
Step linked_result_step(const ItemRequest& request, const Item& item, const std::string& context_id,
                        const LinkedResultEvidence& evidence, std::string relation);
// That family evidence member: {arguments: the request as received, inputs:
// the answer's inputs}.
nlohmann::json linked_result_family_evidence(const ItemRequest& request, const LinkedResultEvidence& evidence);
}  // namespace kelvra::app

/*
 * Turns one named notebook command into a prepared change, or an error with nothing to store. The
 * entry function at the end refuses a command made for another document version, then copies the
 * current document under a new id with the old one as its parent. The command's name picks a
 * record type, and that type picks the step function to run. The steps share one GroupEdit: they
 * read the workspace, append new records to the change and edit the document copy. The size limits
 * are tested after the step, on the edited copy, and the copy joins the change last.
 */
#include "app/foundation/connected/commands.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/document/ids.h"
#include "app/document/limits.h"
#include "app/foundation/command_records.h"
#include "app/foundation/connected/branches.h"
#include "app/foundation/connected/connected_runner.h"
#include "app/foundation/connected/context_inputs.h"
#include "app/foundation/connected/group_graph.h"
#include "app/foundation/connected/group_review.h"
#include "app/foundation/connected/systems.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/foundation/seeding.h"
#include "app/group_links/group_workspace.h"
#include "app/group_links/references.h"
#include "app/identity/connected.h"
#include "app/json/command_arguments.h"
#include "app/json/errors_json.h"
#include "core/budget.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"

namespace kelvra::app {
namespace {

// One command's view of its work: what it reads and what it fills.
struct GroupEdit {
  // The steps see the loaded workspace as const. New records go to change, while the lists of
  // current references are edited in document. All four references point at the caller's objects,
  // so an edit must not outlive the call it was built for.
  const MathDocumentState& workspace;
  const ConnectedGroupRequest& request;
  MathDocumentChange& change;
  Document& document;
};

using GroupCommand = Result<void> (*)(GroupEdit&);

// A new version of the group: the same group, its parent the old version.
Scope next_command_group_version(const Scope& group) {
  // The copy keeps scope_id, the members and context_version_id, so a caller sets just what
  // differs. The creation time is cleared because it belongs to the old version.
  Scope next = group;
  next.parent_id = group.id;
  next.id = new_uuid_text();
  next.created_at.clear();
  return next;
}

// Compares item ids and ignores the version: a reference to sq@0 counts as holding the item sq.
bool references_hold_item(const std::vector<ItemRef>& references, std::string_view item_id) {
  return std::ranges::any_of(references, [&](const ItemRef& reference) { return reference.item_id == item_id; });
}

// Taking away an item the context assumes, or that a current system of the
// group solves, would leave references that every later operation and
// branch trips over; the student removes it there first.
Result<void> refuse_item_in_use(const MathDocumentState& workspace, const Scope& group, const Document& document,
                                std::string_view item_id) {
  // The context found for this group version supplies the assumptions. A context that cannot be
  // found is an error, not an empty list of assumptions.
  auto context = find_connected_group_context(workspace, group);
  if (!context) return std::unexpected(std::move(context.error()));
  bool used = references_hold_item((*context)->assumptions, item_id);
  for (const System& system : workspace.systems) {
    // A hit must end the loop here, because the assignment below overwrites used: without the
    // break, a later system that does not use the item would undo the finding.
    if (used) break;
    // The workspace can hold several versions of a system. One counts as current when the document
    // lists exactly its system id together with its version id.
    const bool current = std::ranges::find(document.connected_systems, SystemRef{system.system_id, system.id}) !=
                         document.connected_systems.end();
    // The group is matched by scope_id, not by version, so a system saved against an earlier
    // version of the group still protects its equations.
    used = current && system.scope.scope_id == group.scope_id && references_hold_item(system.equations, item_id);
  }
  if (used) {
    return std::unexpected(
        invalid_request_error("This item is an assumption or an equation of the group. Remove it there first."));
  }
  return {};
}

// Takes an item out of the group and out of the document's list. All checks come before the first
// edit: the group must be current, the item must exist, it must be a member, and nothing may still
// use it. The item's own record is not touched.
Result<void> run_remove_math_item(GroupEdit& edit) {
  auto group = require_current_connected_group(edit.workspace, edit.request);
  if (!group) return std::unexpected(std::move(group.error()));
  auto item = find_document_item(edit.workspace, edit.request.item_naming);
  if (!item) return std::unexpected(std::move(item.error()));
  if (auto member = find_connected_group_member(edit.workspace, **group, item_ref_of_version(**item)); !member) {
    return std::unexpected(std::move(member.error()));
  }
  const std::string item_id = (*item)->item_id;
  if (auto in_use = refuse_item_in_use(edit.workspace, **group, edit.document, item_id); !in_use) return in_use;

  Scope next = next_command_group_version(**group);
  // Matches by item id, so all versions leave together: if the document lists both sq@1 and sq@0,
  // removing sq drops both.
  const auto names_item = [&](const ItemRef& reference) { return reference.item_id == item_id; };
  std::erase_if(next.members, names_item);
  std::erase_if(edit.document.items, names_item);
  // No context is passed, because a removal changes membership alone; next still names the context
  // copied from the old group version.
  commit_connected_group_version(edit.workspace, edit.change, edit.document, next, std::nullopt);
  return {};
}

// A given value stays the same when its symbol keeps an equal exact value,
// however it is written; its sources then were cited before.
bool keeps_given_value(const nlohmann::json& given, const nlohmann::json& old) {
  const std::string* symbol = core::json_text_member(given, "symbolId");
  const std::string* old_symbol = core::json_text_member(old, "symbolId");
  // Both ids must be readable text. Two unreadable ids do not count as equal, so such a value is
  // treated as changed and its sources are cited.
  return symbol != nullptr && old_symbol != nullptr && *symbol == *old_symbol &&
         same_given_value(core::json_member_or_null(given, "value"), core::json_member_or_null(old, "value"));
}

// Gives the group a new context version. The command's inputs are applied over a copy of the old
// context, the resulting pair is checked as a whole, and it is committed after that.
Result<void> run_set_connected_context(GroupEdit& edit) {
  auto group = require_current_connected_group(edit.workspace, edit.request);
  if (!group) return std::unexpected(std::move(group.error()));
  Scope next = next_command_group_version(**group);
  auto old_context = find_connected_group_context(edit.workspace, **group);
  if (!old_context) return std::unexpected(std::move(old_context.error()));
  Context context = **old_context;
  // The parent must be taken before the id is replaced on the next line, or the context would name
  // itself as its parent.
  context.parent_id = context.id;
  context.id = new_uuid_text();
  if (auto applied = apply_group_context_inputs(context, edit.request); !applied) return applied;
  // The link has to be set before the proposed workspace is built, since the checks below are
  // handed next and must find the new context through it.
  next.context_version_id = context.id;

  // The checks need the new group and context in place among the other records, so they run on a
  // separate workspace value and the loaded one stays as it was.
  const MathDocumentState proposed = add_proposed_connected_group(edit.workspace, edit.change, next, context);
  if (auto checked = check_group_context_relations(proposed, next, context); !checked) return checked;
  // The graph itself is dropped; what matters here is whether it can be built for the new version.
  if (auto graph = build_connected_group_graph(proposed, next); !graph)
    return std::unexpected(std::move(graph.error()));

  // Collects sources for new or changed values alone. With a = 3 stored, sending a = 3 adds no
  // list, and sending a = 5 adds one.
  for (const nlohmann::json& given : context.given_values) {
    const bool unchanged = std::ranges::any_of(
        (*old_context)->given_values, [&](const nlohmann::json& old) { return keeps_given_value(given, old); });
    if (unchanged) continue;
    const nlohmann::json& sources = core::json_member_or_null(given, "sources");
    if (!sources.is_array()) return std::unexpected(invalid_data_error());
    // One list is added per changed value, holding the elements of its sources array; an empty
    // array still adds an empty list.
    edit.change.accepted_source_lists.emplace_back(sources.begin(), sources.end());
  }
  commit_connected_group_version(edit.workspace, edit.change, edit.document, next, context);
  // The commit puts a selection of the group into the change. It is cleared afterwards so that
  // editing the context does not move the student's view; resetting it before the commit would
  // have no effect.
  edit.change.connected_selection.reset();
  return {};
}

// The operation request of a working step: the command's, checking the
// identity of its conclusion unless it names an operation of its own.
ConnectedOperationRequest working_step_request(const ConnectedGroupRequest& command) {
  ConnectedOperationRequest request = command;
  if (!command.operation) request.operation = core::json_object_of("id", "check_identity", "version", 1);
  // This test is separate from the one above: a command that names its own operation but sends
  // null arguments still gets its conclusion as the argument, or null when it has none.
  if (command.arguments->is_null()) {
    request.arguments = core::json_object_of("conclusion", command.conclusion.value_or(nlohmann::json()));
  }
  return request;
}

// Runs the operation and keeps its answer as two records, a step and the evidence it cites. The
// group gets no new version and the selection is left unset.
Result<void> run_append_working_step(GroupEdit& edit) {
  auto group = require_current_connected_group(edit.workspace, edit.request);
  if (!group) return std::unexpected(std::move(group.error()));
  const ConnectedOperationRequest request = working_step_request(edit.request);
  core::ComputationBudget budget = core::start_computation_budget();
  auto answered = run_connected_operation(edit.workspace, request, budget);
  if (!answered) return std::unexpected(std::move(answered.error()));
  // A refuted or unavailable result is evidence of what was tried; a
  // canceled one is nothing the student did, so it is answered, not kept.
  if (answered->outcome == ConnectedOutcome::canceled) {
    // The diagnostic is what the student is answered with, so a canceled result that carries none
    // is treated as invalid data before it is dereferenced.
    if (!answered->diagnostic) return std::unexpected(invalid_data_error());
    return std::unexpected(std::move(*answered->diagnostic));
  }

  // The id is made first because both records need it: the evidence as its own id, the step as its
  // citation.
  const std::string evidence_id = new_uuid_text();
  nlohmann::json evidence = wire_write_connected_operation_record_value(*answered);
  evidence["id"] = evidence_id;
  evidence["notebookId"] = edit.workspace.notebook_id;
  // An explicit null is a conclusion and is kept as null. The operation's result is used when the
  // command has no conclusion at all, and null when there is no result either.
  const std::optional<nlohmann::json>& conclusion = edit.request.conclusion;
  nlohmann::json step_conclusion = core::json_object_of(
      "kind", "result", "value",
      conclusion ? *conclusion : answered->result ? **answered->result : nlohmann::json());
  // Records the request as it was run, with the defaults filled in: a command that named no
  // operation is stored with check_identity. The scope pins the exact group version.
  nlohmann::json algebra = core::json_object_of(
      "arguments", request.arguments, "inputs", wire_write_connected_operation_inputs_value(answered->inputs),
      "operation", *request.operation, "scope", core::write_json_value(ScopeRef{(*group)->scope_id, (*group)->id}),
      "system", edit.request.system);

  Step step;
  step.id = new_uuid_text();
  step.notebook_id = edit.workspace.notebook_id;
  // This moves the closure out of the answer, so the evidence and the algebra value above, which
  // are both written from the answer, must be finished before it.
  step.premises = std::move(answered->inputs.closure);
  step.conclusion = std::move(step_conclusion);
  step.context_version_id = (*group)->context_version_id;
  step.relation = edit.request.relation.value_or("evaluates");
  if (edit.request.explanation) step.explanation = *edit.request.explanation;
  step.evidence_ids.push_back(evidence_id);
  step.algebra = std::move(algebra);

  // The id is copied into the document before the step is moved into the change on the next line.
  edit.document.working_step_ids.push_back(step.id);
  edit.change.steps.push_back(std::move(step));
  edit.change.evidence.push_back(std::move(evidence));
  return {};
}

// Connects reviewed items as a group. An absent confirmation counts as a refusal, and the review
// must succeed before the document or the change is edited.
Result<void> run_accept_connected_scope(GroupEdit& edit) {
  if (!edit.request.mapping_confirmed.value_or(false)) {
    return std::unexpected(invalid_request_error("Confirm the shared-symbol mapping before connecting."));
  }
  auto review = review_connected_group(edit.workspace, edit.request);
  if (!review) return std::unexpected(std::move(review.error()));
  // Assigned even when the request has no batch, which then clears the batch the document had.
  edit.document.review_batch_id = edit.request.batch_id;
  // An item the document already lists has its reference replaced in place, so it keeps its
  // position and is not listed twice; a new one goes to the end.
  for (const Item& item : review->change.items) {
    const ItemRef reference = item_ref_of_version(item);
    const auto listed = std::ranges::find_if(
        edit.document.items, [&](const ItemRef& entry) { return entry.item_id == reference.item_id; });
    if (listed != edit.document.items.end()) {
      *listed = reference;
    } else {
      edit.document.items.push_back(reference);
    }
  }
  // The items are moved out here, so the loop above, which reads them, has to come first.
  std::ranges::move(review->change.items, std::back_inserter(edit.change.items));
  edit.change.accepted_source_lists = std::move(review->change.accepted_source_lists);
  edit.change.selected_item_id = std::move(review->change.selected_item_id);
  commit_connected_group_version(edit.workspace, edit.change, edit.document, review->group, review->context);
  return {};
}

// The branch is given the same document copy as the other steps edit, so a group it adds counts
// towards the limits tested afterwards.
Result<void> run_branch_connected_scope(GroupEdit& edit) {
  return branch_connected_group(edit.workspace, edit.request, edit.change, edit.document);
}

Result<void> run_accept_connected_system(GroupEdit& edit) {
  auto system = build_connected_system_version(edit.workspace, edit.request);
  if (!system) return std::unexpected(std::move(system.error()));
  // Dropping the earlier reference first keeps one listed version per system. A new version of T
  // replaces T's entry and moves to the end; a system with a new id removes nothing.
  std::erase_if(edit.document.connected_systems,
                [&](const SystemRef& listed) { return listed.system_id == system->system_id; });
  edit.document.connected_systems.push_back(SystemRef{system->system_id, system->id});
  // Selects the system in its group, with no item. It reads the system's ids, so it must come
  // before the move below.
  edit.change.connected_selection =
      core::write_json_box(ConnectedSelection{std::nullopt, system->scope.scope_id, system->system_id});
  edit.change.systems.push_back(std::move(*system));
  return {};
}

// Takes the system off the document's current list and adds no system record. A reference that
// cannot be read is invalid data, while a readable one that is not listed is a request error.
Result<void> run_remove_connected_system(GroupEdit& edit) {
  auto reference = core::read_json_value<SystemRef>(edit.request.system);
  if (!reference) return std::unexpected(invalid_data_error());
  // Both ids must match: with T@1 listed, asking to remove T@0 erases nothing and is refused.
  if (std::erase(edit.document.connected_systems, *reference) == 0) {
    return std::unexpected(invalid_request_error("Choose a current system."));
  }
  return {};
}

// The group's commands, each read from its payload into the request its
// steps take.
struct ConnectedRemoveItemCommand {
  // These record types all hold the same field. The type alone tells which command was named, and
  // the visitor at the end chooses the step by it.
  ConnectedGroupRequest request;
};
struct ConnectedSetContextCommand {
  ConnectedGroupRequest request;
};
struct ConnectedWorkingStepCommand {
  ConnectedGroupRequest request;
};
struct ConnectedAcceptScopeCommand {
  ConnectedGroupRequest request;
};
struct ConnectedBranchScopeCommand {
  ConnectedGroupRequest request;
};
struct ConnectedAcceptSystemCommand {
  ConnectedGroupRequest request;
};
struct ConnectedRemoveSystemCommand {
  ConnectedGroupRequest request;
};
using ConnectedCommand =
    std::variant<ConnectedRemoveItemCommand, ConnectedSetContextCommand, ConnectedWorkingStepCommand,
                 ConnectedAcceptScopeCommand, ConnectedBranchScopeCommand, ConnectedAcceptSystemCommand,
                 ConnectedRemoveSystemCommand>;

// Every group command is its group request, read from the payload.
template <typename Record>
constexpr auto kReadGroupCommand = &read_payload_into<ConnectedCommand, Record, read_connected_group_request>;

// Maps a command name to the reader that makes its record. A new command needs a record type, a
// place in the variant, a row here and an arm in the visitor.
constexpr CommandRecordRow<ConnectedCommand> kConnectedCommandRows[] = {
    {"remove_math_item", kReadGroupCommand<ConnectedRemoveItemCommand>},
    {"set_algebra_context", kReadGroupCommand<ConnectedSetContextCommand>},
    {"append_working_step", kReadGroupCommand<ConnectedWorkingStepCommand>},
    {"accept_algebra_scope", kReadGroupCommand<ConnectedAcceptScopeCommand>},
    {"branch_algebra_scope", kReadGroupCommand<ConnectedBranchScopeCommand>},
    {"accept_algebra_system", kReadGroupCommand<ConnectedAcceptSystemCommand>},
    {"remove_algebra_system", kReadGroupCommand<ConnectedRemoveSystemCommand>},
};
static_assert(family_table_matches_document_commands(kConnectedCommandRows, DocumentFamily::connected),
              "a connected command of kDocumentCommandRows has no row here, or a row here names no connected command");

// The bounds are inclusive: with a maximum of 100, a document of 100 items passes and one of 101
// does not.
bool within_document_limits(const Document& document) {
  return document.items.size() <= kDocumentItemsMax && document.working_step_ids.size() <= kDocumentWorkingStepsMax &&
         document.connected_scopes.size() <= kDocumentGroupsMax &&
         document.connected_systems.size() <= kDocumentSystemsMax;
}

}  // namespace

Result<MathDocumentChange> apply_connected_group_command(MathDocumentState workspace, std::string_view name,
                                                       const DocumentCommand& command) {
  // Comes before anything else, so a command with an outdated base is answered as stale even if
  // its name is unknown too.
  if (!base_names_current_document(workspace, command.base_document_id)) {
    return std::unexpected(new_app_error("stale_document", "The document changed. Reopen this review."));
  }
  MathDocumentChange change;
  // Stays unset when the notebook has no document yet, and then the first document has no parent.
  if (workspace.document) change.base_document_id = workspace.document->id;
  auto ensured = ensure_math_document(workspace, change);
  if (!ensured) return std::unexpected(std::move(ensured.error()));
  Document document = std::move(*ensured);
  document.parent_id = change.base_document_id;
  document.id = new_uuid_text();

  const std::optional<ConnectedCommand> read =
      read_command_record<ConnectedCommand>(kConnectedCommandRows, name, command);
  if (!read) return std::unexpected(invalid_request_error("Unknown connected algebra edit."));
  // Binds a step to this call's change and document. A step that fails may leave them partly
  // edited, which does no harm because both are dropped with the error return.
  const auto run = [&](GroupCommand step, const ConnectedGroupRequest& request) {
    GroupEdit edit{workspace, request, change, document};
    return step(edit);
  };
  const Result<void> done = std::visit(
      CommandArms{
          [&](const ConnectedRemoveItemCommand& remove) { return run(run_remove_math_item, remove.request); },
          [&](const ConnectedSetContextCommand& set) { return run(run_set_connected_context, set.request); },
          [&](const ConnectedWorkingStepCommand& step) { return run(run_append_working_step, step.request); },
          [&](const ConnectedAcceptScopeCommand& accept) { return run(run_accept_connected_scope, accept.request); },
          [&](const ConnectedBranchScopeCommand& branch) { return run(run_branch_connected_scope, branch.request); },
          [&](const ConnectedAcceptSystemCommand& accept) { return run(run_accept_connected_system, accept.request); },
          [&](const ConnectedRemoveSystemCommand& remove) { return run(run_remove_connected_system, remove.request); },
      },
      *read);
  if (!done) return std::unexpected(std::move(done.error()));
  // Judges the result, not the starting point: removing a listed item from a document of 101 can
  // pass, while removing a system from it is refused.
  if (!within_document_limits(document)) {
    // The numbers in this text are written by hand and have to be changed together with the
    // maximums tested above.
    return std::unexpected(
        new_app_error("document_limit", "Use at most 100 items, 100 steps, eight groups and eight systems."));
  }
  change.document = std::move(document);
  return change;
}

}  // namespace kelvra::app

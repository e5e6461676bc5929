/*
 * Turns a named command payload into a document change without altering the state it is given. The
 * entry point at the end reads the payload into a variant, checks the base document, prepares a
 * new document version and hands over to one of four functions, which share state, change and
 * document through one struct of references. They add new records to the change and edit the
 * references in the working document; earlier versions are pointed to as parents, not overwritten.
 * The document joins the change only after the function succeeds, and an error drops both.
 */
#include "app/foundation/sequences/commands.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/document/ids.h"
#include "app/exact_inputs/request_inputs.h"
#include "app/foundation/command_records.h"
#include "app/foundation/family_routes.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/foundation/seeding.h"
#include "app/foundation/sequences/function_conversion.h"
#include "app/foundation/sequences/review.h"
#include "app/foundation/sequences/sequence_items.h"
#include "app/group_links/linked_inputs.h"
#include "app/group_links/references.h"
#include "app/json/document_command.h"
#include "app/json/item_request.h"
#include "app/json/sequences_review_request.h"
#include "core/json/codec_value.h"
#include "core/json/member.h"
#include "core/sequences/sequence_latex.h"
#include "core/wire/sequences_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// What every command works on: the state, the change being prepared and the
// new document version it ends with.
struct SequenceEdit {
  // All three are references to objects owned further up the call. Writing through `change` and
  // `document` can replace their whole contents, as branch_sequence_group does.
  const MathDocumentState& state;
  MathDocumentChange& change;
  Document& document;
};

// The base id for the nested group command, null when the state has no document.
json sequence_current_document_id(const MathDocumentState& state) {
  return state.document ? json(state.document->id) : json(nullptr);
}

// The sources of a proposal read from the draft: those of every item of the
// current review batch, in order, each once.
Result<std::vector<json>> sequence_draft_sources(const MathDocumentState& state,
                                                const std::optional<std::string>& base_draft) {
  // A request that gives no base draft counts as stale, not as malformed. The draft is compared
  // before the batch is looked at, so an outdated draft gives stale_draft even when there is no
  // batch.
  if (!base_draft || *base_draft != state.current_draft.id) {
    return std::unexpected(new_app_error("stale_draft", "The source draft changed. Review the current reading."));
  }
  if (!state.batch) return std::unexpected(invalid_request_error("Prepare the source reading."));
  std::vector<json> sources;
  for (const json& item : state.batch->items) {
    const json* listed = core::json_member(item, "sources");
    // Items without a sources array are passed over, so a batch may yield an empty list without an
    // error.
    if (listed == nullptr || !listed->is_array()) continue;
    for (const json& source : *listed) {
      // Sources are compared as whole JSON values and keep the order of their first appearance:
      // items listing [A, B] and then [B] give [A, B].
      if (std::ranges::find(sources, source) == sources.end()) sources.push_back(source);
    }
  }
  return sources;
}

// Refusals come in a fixed order: the confirmation, the reviewed proposal, the item to replace,
// the source function, the draft sources and last the item limit. Some records are already in the
// change when the limit is checked, which relies on the caller dropping the change on any error.
Result<void> accept_sequence(SequenceEdit& edit, const SequenceReviewRequest& review) {
  if (!review.mapping_confirmed.value_or(false)) {
    return std::unexpected(invalid_request_error("Confirm the sequence's indices, initial values and bindings."));
  }
  auto reviewed = sequences_review_item(edit.state, review);
  if (!reviewed) return std::unexpected(std::move(reviewed.error()));
  // This lookup and the next can succeed with a null pointer, which the code below takes as no
  // such item.
  auto replaced_found = find_given_item(edit.state, review.replace_item);
  if (!replaced_found) return std::unexpected(std::move(replaced_found.error()));
  const Item* replaced = *replaced_found;
  auto function_found = find_given_item(edit.state, review.source_function);
  if (!function_found) return std::unexpected(std::move(function_found.error()));
  const Item* function = *function_found;

  // The first origin that applies wins: the replaced item, the source function, the draft, then
  // the typed text. A replacement therefore keeps its earlier sources even when the request also
  // names a function or sets from_draft.
  std::vector<json> sources;
  if (replaced != nullptr) {
    sources = replaced->sources;
  } else if (function != nullptr) {
    sources = function->sources;
  } else if (review.from_draft.value_or(false)) {
    auto drafted = sequence_draft_sources(edit.state, review.base_draft_id);
    if (!drafted) return std::unexpected(std::move(drafted.error()));
    sources = std::move(*drafted);
  } else {
    // Typed text gets a draft version of its own, so that the item has a source to point to. The
    // text may be empty when the definition came in structured form. The id is copied into the
    // source before the draft is moved away.
    DraftVersion draft{new_uuid_text(), edit.state.notebook_id, std::nullopt, reviewed->text, input_origin::Typed{}};
    sources.push_back(json{{"draftVersionId", draft.id}, {"kind", "typed"}});
    edit.change.draft_versions.push_back(std::move(draft));
  }
  // Present when the specification came from a conversion. The evidence takes its id from the
  // conversion's domainCheckEvidenceId, so the conversion stored in the item's meaning leads to
  // this record.
  if (const auto& conversion = reviewed->specification.conversion) {
    edit.change.evidence.push_back(json{{"conversion", *conversion},
                                        {"id", core::json_member_or_null(*conversion, "domainCheckEvidenceId")},
                                        {"kind", "sequenceFunctionDomainCheck"},
                                        {"notebookId", edit.state.notebook_id}});
  }
  // Copied here because the same list is moved into the item below.
  edit.change.accepted_source_lists.push_back(sources);

  Item item;
  item.id = new_uuid_text();
  item.notebook_id = edit.state.notebook_id;
  // `item_id` names the item through all its versions, while `id` is new for each version.
  // Replacing version "s@1" of "s" keeps "s" and records "s@1" as the parent; without a
  // replacement both ids are new and there is no parent.
  item.item_id = replaced != nullptr ? replaced->item_id : new_uuid_text();
  if (replaced != nullptr) item.parent_version_id = replaced->id;
  // Without a text the item is shown by LaTeX made from its definition, such as a_{n}=k\cdot n.
  item.authored_text =
      reviewed->text.empty() ? core::sequences_definition_latex(reviewed->specification) : reviewed->text;
  item.sources = std::move(sources);
  item.scope_id = reviewed->context.scope_id;
  item.meaning = json{{"family", sequence_family_value()},
                      {"payload", core::wire_write_sequence_specification_value(reviewed->specification)}};
  // Scope and context ids are read here, before the context is moved into the change at the end.
  item.context_version_id = reviewed->context.id;

  // Dropping the old reference before counting lets a replacement fit a full document: with a
  // limit of 100, the list goes from 100 to 99 and back to 100. The new reference goes to the end,
  // not to the old position.
  if (replaced != nullptr) {
    std::erase_if(edit.document.items, [&](const ItemRef& listed) { return listed.item_id == item.item_id; });
  }
  if (edit.document.items.size() >= edit.state.items_max) {
    return std::unexpected(invalid_request_error("Keep at most 100 active mathematical items."));
  }
  // The reference and the selected id are both taken from the item before it is moved.
  edit.document.items.push_back(item_ref_of_version(item));
  edit.change.selected_item_id = item.item_id;
  edit.change.items.push_back(std::move(item));
  edit.change.sequence_contexts.push_back(std::move(reviewed->context));
  return {};
}

// Makes a new item version together with a new context version. The entries are applied to a copy
// of the context, so one bad entry discards the good ones before it and the recorded context stays
// as it was.
Result<void> set_sequence_parameters(SequenceEdit& edit, const ItemRequest& request) {
  auto found = find_document_item(edit.state, request);
  if (!found) return std::unexpected(std::move(found.error()));
  const Item& current = **found;
  const auto& seen_context = request.context_id;
  // The request must name both an item version that the document still lists and the context
  // recorded with it. An edit made against older parameters is refused, not merged.
  if (!refs_contain(current, edit.document.items) || !seen_context || !seen_context->value ||
      *seen_context->value != current.context_version_id.value_or("")) {
    return std::unexpected(new_app_error("stale_item", "Use the current sequence and its captured parameters."));
  }
  auto recorded = find_sequence_item_context(edit.state, current);
  if (!recorded) return std::unexpected(std::move(recorded.error()));
  SequenceContext context = **recorded;
  // Parameters that are not named keep their bindings, so an empty object is accepted and still
  // makes new versions.
  const std::optional<json>& values = request.values;
  if (!values || !values->is_object()) {
    return std::unexpected(invalid_request_error("Supply explicit local parameter values."));
  }
  // The generic object keeps its keys in byte order, which decides which of
  // several bad entries is reported.
  for (const auto& [key, value] : values->items()) {
    const auto parameter = std::ranges::find(context.parameters, key, &SequenceParameter::symbol_id);
    if (parameter == context.parameters.end()) {
      return std::unexpected(invalid_request_error("Choose a declared sequence parameter."));
    }
    // Such a parameter takes its value from a symbol of the shared group, and a local value would
    // cut that link.
    if (parameter->binding && std::holds_alternative<binding::Scalar>(*parameter->binding)) {
      return std::unexpected(invalid_request_error("Edit a linked value in its shared group."));
    }
    auto read = read_sequence_parameter_value(value);
    if (!read) return std::unexpected(std::move(read.error()));
    // An empty reading clears the binding: {"k": null} leaves k declared but unbound.
    parameter->binding = *read ? std::optional<SequenceBinding>(binding::ExactLocal{std::move(*read)}) : std::nullopt;
  }
  // The parent must take the old id before the new one overwrites it.
  context.parent_id = context.id;
  context.id = new_uuid_text();

  Item item = current;
  item.id = new_uuid_text();
  item.parent_version_id = current.id;
  item.context_version_id = context.id;
  // The reference is replaced where it stands, so the item keeps its position and the count stays
  // the same. That is why no item limit is checked here, unlike in accept_sequence.
  for (ItemRef& reference : edit.document.items) {
    if (reference.item_id == item.item_id) reference = item_ref_of_version(item);
  }
  edit.change.items.push_back(std::move(item));
  edit.change.sequence_contexts.push_back(std::move(context));
  return {};
}

// Branches the context's group with the connected group command and rebinds
// every parameter bound into it to the branched symbol of the same name.
// The group's edit becomes the command's, its document the working one.
Result<void> branch_sequence_group(SequenceEdit& edit, const ItemRequest& request, SequenceContext& context) {
  // The caller must have checked that the scope is set. It is copied because the context's own
  // scope is overwritten at the end, while the lookups in between need the original group.
  const ScopeRef linked = *context.scalar_scope;
  const std::optional<std::string>& title = request.title;
  const DocumentCommand branch =
      document_command_of_payload({{"baseDocumentId", sequence_current_document_id(edit.state)},
                                   {"scope", core::write_json_value(linked)},
                                   {"title", title ? *title : std::string(kSequenceBranchTitle)}});
  // The command runs on the unchanged state and answers with a complete change that has its own
  // document, not with additions to the one prepared here.
  auto answered = apply_family_command(DocumentFamily::connected, "branch_algebra_scope", branch, edit.state);
  if (!answered) return std::unexpected(std::move(answered.error()));
  // The new scope is recognised by its link back to the original group, not by its position in the
  // answer.
  const auto branched = std::ranges::find(answered->scopes, std::optional<ScopeRef>(linked), &Scope::branch_of);
  if (branched == answered->scopes.end() || !answered->document) {
    return std::unexpected(invalid_request_error("The shared group branch was not created."));
  }
  // The original group comes from the state and the branch from the answer. The old context is
  // needed to find the name behind a symbol id, the new one to find the id behind that name.
  auto group = resolve_connected_group_ref(edit.state, connected_group_naming_of(linked));
  if (!group) return std::unexpected(std::move(group.error()));
  auto group_context = find_connected_group_context(edit.state, **group);
  if (!group_context) return std::unexpected(std::move(group_context.error()));
  const auto branched_context = std::ranges::find(answered->contexts, branched->context_version_id, &Context::id);
  if (branched_context == answered->contexts.end()) {
    return std::unexpected(invalid_request_error("The branched context is unavailable."));
  }
  // For a parameter bound to "S:k", the old context gives the name "k" and the branched context
  // gives the id of its own "k", which becomes the binding. Unbound parameters and those with
  // another kind of binding stay as they are. The first symbol with the name is taken, so this
  // relies on names being unique within a context.
  for (SequenceParameter& parameter : context.parameters) {
    if (!parameter.binding) continue;
    auto* scalar = std::get_if<binding::Scalar>(&*parameter.binding);
    if (scalar == nullptr) continue;
    const auto original = std::ranges::find((*group_context)->symbols, scalar->symbol_id, &ContextSymbol::id);
    if (original == (*group_context)->symbols.end()) {
      return std::unexpected(invalid_request_error("The original binding is unavailable."));
    }
    const auto renamed = std::ranges::find(branched_context->symbols, original->name, &ContextSymbol::name);
    if (renamed == branched_context->symbols.end()) {
      return std::unexpected(invalid_request_error("The branch binding is unavailable."));
    }
    scalar->symbol_id = renamed->id;
  }
  context.scalar_scope = ScopeRef{branched->scope_id, branched->id};
  // Replaces the prepared document and change as a whole, so whatever was added to them earlier is
  // lost. The document is moved out first and its slot cleared, because the entry point fills that
  // slot again at the end.
  edit.document = std::move(*answered->document);
  answered->document.reset();
  edit.change = std::move(*answered);
  return {};
}

Result<void> branch_sequence(SequenceEdit& edit, const ItemRequest& request) {
  auto found = find_document_item(edit.state, request);
  if (!found) return std::unexpected(std::move(found.error()));
  auto recorded = find_sequence_item_context(edit.state, **found);
  if (!recorded) return std::unexpected(std::move(recorded.error()));
  Item item = **found;
  SequenceContext context = **recorded;
  // Must come before the item is added: the group branch replaces the working document and change,
  // and would drop an item already placed in them.
  if (context.scalar_scope) {
    if (auto branched = branch_sequence_group(edit, request, context); !branched) {
      return std::unexpected(std::move(branched.error()));
    }
  }
  // The copy starts a scope of its own, so its context has no parent. These ids must be final
  // before add_branched_item receives them.
  context.id = new_uuid_text();
  context.scope_id = new_uuid_text();
  context.parent_id.reset();

  if (auto added = add_branched_item(std::move(item), context.id, context.scope_id, edit.document, edit.change);
      !added) {
    return added;
  }
  // Moved only now, since the call above still reads the context's ids.
  edit.change.sequence_contexts.push_back(std::move(context));
  return {};
}

// The result of one sequence operation kept as a working step, its answer
// as the step's evidence, measured whole as the store writes it.
Result<void> append_sequence_working_step(SequenceEdit& edit, const ItemRequest& request) {
  // Checked before the operation runs, so a full document costs no computation.
  if (edit.document.working_step_ids.size() >= edit.state.working_steps_max) {
    return std::unexpected(invalid_request_error("Keep at most 100 active Working steps."));
  }
  auto found = find_document_item(edit.state, request);
  if (!found) return std::unexpected(std::move(found.error()));
  // Started right before the operation it is passed to, so the lookups above do not count against
  // it.
  core::ComputationBudget budget = core::start_computation_budget();
  auto answered = run_sequence_operation(edit.state, request, budget);
  if (!answered) return std::unexpected(std::move(answered.error()));
  LinkedResultEvidence kept = linked_result_evidence(std::move(*answered), edit.state.notebook_id);
  // Measured before anything is added to the document or the change; a result that is too large
  // leaves no step behind.
  if (auto measured = check_linked_evidence_size(kept, kSequenceResultLimitMessage); !measured) {
    return std::unexpected(std::move(measured.error()));
  }
  auto context = find_sequence_item_context(edit.state, **found);
  if (!context) return std::unexpected(std::move(context.error()));

  // The step is built while the evidence is still whole, because writing the evidence record below
  // moves it away.
  Step step = linked_result_step(request, **found, (*context)->id, kept, "sequenceResult");
  step.sequence = linked_result_family_evidence(request, kept);
  edit.document.working_step_ids.push_back(step.id);
  edit.change.steps.push_back(std::move(step));
  edit.change.evidence.push_back(write_linked_result_evidence(std::move(kept)));
  return {};
}

// The sequence commands, each read from its payload into the record its
// steps take.
struct AcceptSequenceCommand {
  SequenceReviewRequest review;
};
// This struct and the next two hold the same record type but stay distinct, so that std::visit can
// choose the function by the alternative.
struct SetSequenceParametersCommand {
  ItemRequest request;
};
struct BranchSequenceCommand {
  ItemRequest request;
};
struct SequenceWorkingStepCommand {
  ItemRequest request;
};
using SequencesCommand = std::variant<AcceptSequenceCommand, SetSequenceParametersCommand, BranchSequenceCommand,
                                      SequenceWorkingStepCommand>;

// The command's name picks the row, and the row's function reads the payload into its alternative.
// A new command needs a struct in the variant, a row here and an arm in the visit below.
constexpr CommandRecordRow<SequencesCommand> kSequenceCommandRows[] = {
    {"accept_sequence", &read_payload_into<SequencesCommand, AcceptSequenceCommand, read_sequence_review_request>},
    {"set_sequence_parameters", &read_item_request_into<SequencesCommand, SetSequenceParametersCommand>},
    {"branch_sequence", &read_item_request_into<SequencesCommand, BranchSequenceCommand>},
    {"append_working_step", &read_item_request_into<SequencesCommand, SequenceWorkingStepCommand>},
};
static_assert(family_table_matches_document_commands(kSequenceCommandRows, DocumentFamily::sequences),
              "a sequences command of kDocumentCommandRows has no row here, or a row here names no sequences command");

}  // namespace

Result<MathDocumentChange> sequences_apply_item_command(std::string_view name, const DocumentCommand& command,
                                                        const MathDocumentState& state) {
  // Read first but judged later: an unknown name leaves this empty, and that is reported only
  // after the base check. An unknown command on an outdated document is therefore refused as
  // stale_document.
  const std::optional<SequencesCommand> read =
      read_command_record<SequencesCommand>(kSequenceCommandRows, name, command);
  if (!base_names_current_document(state, command.base_document_id)) {
    return std::unexpected(new_app_error("stale_document", "Review the current document before applying this change."));
  }
  MathDocumentChange change;
  // Stays unset for a state without a document, and the new version then has no parent.
  if (state.document) change.base_document_id = state.document->id;
  auto ensured = ensure_math_document(state, change);
  if (!ensured) return std::unexpected(std::move(ensured.error()));
  Document document = std::move(*ensured);
  document.id = new_uuid_text();
  document.parent_id = change.base_document_id;

  if (!read) return std::unexpected(invalid_request_error("Unknown sequence edit."));
  // The document is kept outside the change while the command runs, because branching a group
  // replaces the change as a whole.
  SequenceEdit edit{state, change, document};
  const Result<void> done = std::visit(
      CommandArms{
          [&](const AcceptSequenceCommand& accept) { return accept_sequence(edit, accept.review); },
          [&](const SetSequenceParametersCommand& set) { return set_sequence_parameters(edit, set.request); },
          [&](const BranchSequenceCommand& branch) { return branch_sequence(edit, branch.request); },
          [&](const SequenceWorkingStepCommand& step) { return append_sequence_working_step(edit, step.request); },
      },
      *read);
  if (!done) return std::unexpected(std::move(done.error()));
  // Reached only on success; after a group branch it fills the slot that was cleared there.
  change.document = std::move(document);
  return change;
}

}  // namespace kelvra::app

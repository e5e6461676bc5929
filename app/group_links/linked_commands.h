#pragma once

// The commands every family of items linked to a shared algebra group
// applies alike, over the family's own context records: giving an item's
// local values anew, branching an item (with its group, when it has one)
// into an independent item, and keeping an operation's answer in Working. Each edits the command's working document
// and change; nothing is written.

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/document/ids.h"
#include "app/document/limits.h"
#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/foundation/item_refs.h"
#include "app/foundation/request_readers.h"
#include "app/foundation/seeding.h"
#include "app/group_links/linked_branch.h"
#include "app/group_links/linked_inputs.h"
#include "app/json/integers_json.h"
#include "app/json/item_request.h"
#include "app/json/review_request.h"
#include "app/store/document_change.h"
#include "core/budget.h"
#include "core/json/json_box.h"
#include "core/json/member_lookups.h"

namespace kelvra::app {

// How one family words its command of new local values.
struct LocalValuesWording {
  // The request's object of values, keyed by binding id.
  std::optional<core::JsonBox> ItemRequest::*values;
  std::string_view stale;       // stale_item: the item or its named context is not current
  std::string_view not_object;  // invalid_request: the values are no object
};

// Stores a reviewed item of a family linked to groups: the version the
// request's `replaceItem` names (none when it does not count; else the
// lookup's refusals), the sources `collect` (state, request, replaced
// version or null, change) gives it, which with the values role land on the
// typed values instead (give_values_their_sources) and are recorded either
// way, then the new version with `authored_text` and `meaning` recording
// `context`, listed and selected (list_accepted_item). The context joins
// `written`.
template <typename FamilyContext, typename Collect>
Result<void> store_reviewed_linked_item(const MathDocumentState& state, const ReviewRequest& request,
                                        FamilyContext context, std::string authored_text, core::JsonBox meaning,
                                        Collect collect, MathDocumentEdit& edit, std::vector<FamilyContext>& written) {
  Result<const Item*> replaced =
      request.replace_item ? find_document_item(state, *request.replace_item) : Result<const Item*>(nullptr);
  if (!replaced) return std::unexpected(std::move(replaced.error()));
  Result<std::vector<nlohmann::json>> sources = collect(state, request, *replaced, edit.change);
  if (!sources) return std::unexpected(std::move(sources.error()));
  const bool vouches_for_values = give_values_their_sources(request.source_role, context.bindings, *sources);
  edit.change.accepted_source_lists.push_back(*sources);

  Item item;
  item.authored_text = std::move(authored_text);
  // A copied value's or model's origin is its own record; the collected
  // sources are then none unless a replaced version brought its own.
  if (!vouches_for_values) item.sources = std::move(*sources);
  item.scope_id = context.scope_id;
  item.meaning = std::move(*meaning);
  item.context_version_id = context.id;
  if (auto listed = list_accepted_item(state, *replaced, std::move(item), edit); !listed) return listed;
  written.push_back(std::move(context));
  return {};
}

// The request's `item` gets a new version in place in `document`, with a new
// context version whose local bindings named in the values object take the
// values `read_value` reads (none for null or the empty text); their sources
// and copy records are dropped. Refusals in order: the item's lookup;
// stale_item `wording.stale` unless the document lists the version and the
// request's `contextId` is its context's id; the context's lookup;
// `wording.not_object`; then, member by member in byte order of the keys,
// "Choose a declared named input.", "Edit a linked value in its shared
// group." and the reader's refusal.
template <typename FamilyContext, typename Binding, typename FindContext, typename ReadValue>
Result<void> give_linked_local_values(const MathDocumentState& state, const ItemRequest& request,
                                      FindContext find_context, std::string Binding::*identity,
                                      ReadValue read_value, const LocalValuesWording& wording, Document& document,
                                      MathDocumentChange& change, std::vector<FamilyContext>& written) {
  auto found = find_document_item(state, request);
  if (!found) return std::unexpected(std::move(found.error()));
  const Item& current = **found;
  const bool names_its_context =
      request.context_id && request.context_id->value == current.context_version_id.value_or("");
  if (!refs_contain(current, document.items) || !names_its_context) {
    return std::unexpected(new_app_error("stale_item", wording.stale));
  }
  Result<const FamilyContext*> recorded = find_context(state, current);
  if (!recorded) return std::unexpected(std::move(recorded.error()));
  FamilyContext context = **recorded;
  const std::optional<core::JsonBox>& values = request.*wording.values;
  if (!values || !(*values)->is_object()) return std::unexpected(invalid_request_error(wording.not_object));
  // The generic object holds its keys in ascending byte order, which decides
  // which of several bad members is reported.
  for (const auto& [binding_id, value] : (*values)->items()) {
    const auto bound = std::ranges::find(context.bindings, binding_id, identity);
    if (bound == context.bindings.end()) {
      return std::unexpected(invalid_request_error("Choose a declared named input."));
    }
    if (std::holds_alternative<binding::Scalar>(bound->binding)) {
      return std::unexpected(invalid_request_error("Edit a linked value in its shared group."));
    }
    auto read = read_value(value);
    if (!read) return std::unexpected(std::move(read.error()));
    bound->sources.clear();
    bound->copied_from.reset();
    bound->binding = binding::Local{std::move(*read)};
  }
  context.parent_id = context.id;
  context.id = new_uuid_text();

  Item item = current;
  item.parent_version_id = current.id;
  item.id = new_uuid_text();
  item.context_version_id = context.id;
  item.created_at.clear();
  for (ItemRef& listed : document.items) {
    if (listed.item_id == item.item_id) listed = item_ref_of_version(item);
  }
  change.items.push_back(std::move(item));
  written.push_back(std::move(context));
  return {};
}

// The request's `item` becomes a new, independent item with a copy of its
// context under a new id and scope (no parent). A context linking a group
// takes a branch of the group along (the group command's change then
// replaces `change`, its document `document`) and its scalar bindings move
// to the branch's symbols of the same names. Refusals in order: the item's
// lookup; `not_current` when `document` does not list the version; the
// context's lookup; the group branch's refusals; "The branch exceeds the
// 100-item limit.". The new context joins the change's `written` list.
template <typename FamilyContext, typename FindContext>
Result<void> branch_linked_item(const MathDocumentState& state, const ItemRequest& request,
                                FindContext find_context, std::string_view not_current,
                                std::string_view default_title, Document& document, MathDocumentChange& change,
                                std::vector<FamilyContext> MathDocumentChange::*written) {
  auto found = find_document_item(state, request);
  if (!found) return std::unexpected(std::move(found.error()));
  if (!refs_contain(**found, document.items)) return std::unexpected(invalid_request_error(not_current));
  Result<const FamilyContext*> recorded = find_context(state, **found);
  if (!recorded) return std::unexpected(std::move(recorded.error()));
  FamilyContext context = **recorded;
  if (context.scalar_scope) {
    std::vector<ValueBinding*> bindings;
    for (auto& bound : context.bindings) bindings.push_back(&bound.binding);
    auto branch = branch_linked_group(state, request.title, *context.scalar_scope, default_title, bindings);
    if (!branch) return std::unexpected(std::move(branch.error()));
    context.scalar_scope = std::move(branch->scope);
    change = std::move(branch->change);
    document = std::move(branch->document);
  }
  context.parent_id.reset();
  context.id = new_uuid_text();
  context.scope_id = new_uuid_text();
  if (auto added = add_branched_item(**found, context.id, context.scope_id, document, change); !added) return added;
  (change.*written).push_back(std::move(context));
  return {};
}

// The answer of one operation on the request's `item`, run by `run` under a
// fresh budget, kept in Working: the evidence (the answer with a fresh id
// and the notebook's id) joins the change, and a step citing it, with
// `relation` and the family's `family_evidence` member {arguments: the
// request as received, inputs: the answer's inputs}, joins the change and the
// document's steps. Refusals in order: "Keep at most 100 active Working
// steps." when the document holds as many; the item's lookup; the
// operation's; result_limit with `limit_message` when the evidence stamped
// as stored passes kAnswerBytesMax bytes; the context's
// lookup.
template <typename Run, typename FindContext>
Result<void> append_linked_working_step(const MathDocumentState& state, const ItemRequest& request, Run run,
                                        FindContext find_context, std::string_view limit_message, std::string relation,
                                        std::optional<core::JsonBox> Step::*family_evidence, Document& document,
                                        MathDocumentChange& change) {
  if (document.working_step_ids.size() >= kDocumentWorkingStepsMax) {
    return std::unexpected(invalid_request_error("Keep at most 100 active Working steps."));
  }
  auto found = find_document_item(state, request);
  if (!found) return std::unexpected(std::move(found.error()));
  core::ComputationBudget budget = core::start_computation_budget();
  Result<ItemOperationAnswer> answered = run(state, request, budget);
  if (!answered) return std::unexpected(std::move(answered.error()));
  LinkedResultEvidence kept = linked_result_evidence(std::move(*answered), state.notebook_id);
  if (auto measured = check_linked_evidence_size(kept, limit_message); !measured) {
    return std::unexpected(std::move(measured.error()));
  }
  auto context = find_context(state, **found);
  if (!context) return std::unexpected(std::move(context.error()));

  Step step = linked_result_step(request, **found, (*context)->id, kept, std::move(relation));
  step.*family_evidence = linked_result_family_evidence(request, kept);
  document.working_step_ids.push_back(step.id);
  change.steps.push_back(std::move(step));
  change.evidence.push_back(write_linked_result_evidence(std::move(kept)));
  return {};
}

}  // namespace kelvra::app

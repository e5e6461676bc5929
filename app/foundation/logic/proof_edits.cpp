/*
 * Turns one requested action into a new version of a proof. edit_logic_proof copies the current
 * version, gives the copy a fresh id, looks up its context and reads the action, then visits the
 * apply_action overload for that action's type. The overloads work through a shared ProofEdit,
 * changing the copied proof and context in place and adding new items, contexts and models to the
 * document and the change. Only after the action succeeds are leftovers of the old version
 * detached and the new version listed, selected and recorded.
 */
#include "app/foundation/logic/proof_edits.h"

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "app/document/ids.h"
#include "app/foundation/logic/logic_contexts.h"
#include "app/foundation/logic/logic_items.h"
#include "app/foundation/logic/proof_edit_actions.h"
#include "app/foundation/logic/proof_line_edits.h"
#include "app/foundation/logic/proof_lines.h"
#include "app/foundation/logic/review_helpers.h"
#include "app/identity/logic.h"
#include "app/store/domains/logic_proof_records.h"
#include "core/json/member.h"
#include "core/logic/formula_checks.h"
#include "core/logic/model_evaluation.h"
#include "core/wire/logic_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// An argument keeps a few models beside it (countermodels found, models
// typed); more are saved in the notebook and attached when wanted.
constexpr std::size_t kArgumentModelsMax = 4;

// A line's entry id is its step id; a nested block's is the block's id.
const std::string& entry_id_of(const ProofEntry& entry) {
  // The reference returned points into the entry itself, so it must not be used once that entry
  // has been moved or erased.
  if (const auto* line = std::get_if<std::string>(&entry)) return *line;
  return std::get<ProofBlock>(entry).id;
}

// The mapping routine takes a LogicRequest, so the mapping is wrapped in one whose other fields
// keep their defaults.
Result<void> apply_action(ProofEdit& edit, const proof_edit::Rebase& rebase) {
  LogicRequest mapping;
  mapping.premise_mapping = *rebase.premise_mapping;
  return apply_premise_mapping(edit.state, edit.proof, edit.document, edit.change, edit.context, mapping);
}

// Appends an empty block to the end of the chosen parent. The block is built completely before it
// is pushed, so a refused parameter or assumption leaves the parent's entries as they were.
Result<void> apply_action(ProofEdit& edit, const proof_edit::OpenBlock& open) {
  auto parent = find_block_scope(edit.proof.root, open.block_id);
  if (!parent) return std::unexpected(invalid_request_error("Select a parent block."));
  if (open.kind == core::logic::BlockKind::Root) return std::unexpected(invalid_request_error("A proof has one root."));
  ProofBlock block;
  block.id = new_uuid_text();
  block.kind = open.kind;
  if (open.parameter) {
    if (!core::logic::logic_is_identifier(*open.parameter)) {
      return std::unexpected(invalid_request_error("Give the local object a valid identifier."));
    }
    block.parameter = core::logic::ProofParameter{new_uuid_text(), *open.parameter};
    // The name enters the scope before the assumption is read, so an existential block on d can
    // assume P(d). If the scope already had an object of that name, the new one takes its place.
    parent->scope.insert_or_assign(*open.parameter, block.parameter->id);
  }
  // An arbitrary block gets no assumption item, even when the request carries one.
  if (open.kind != core::logic::BlockKind::Arbitrary) {
    auto item = make_logic_line_item(edit.state, edit.context, read_logic_line(open.assumption), parent->scope,
                                     edit.change, false);
    if (!item) return std::unexpected(std::move(item.error()));
    block.assumption = add_new_item_version(edit.document, edit.change, std::move(*item));
  }
  parent->block->entries.push_back(ProofEntry{std::move(block)});
  return {};
}

Result<void> apply_action(ProofEdit& edit, const proof_edit::LineEdit& line) { return edit_proof_line(edit, line); }

// Looks only at the direct entries of the named block: a line inside a nested block must be
// removed through that block's own id. Removing a block takes its whole content with it.
Result<void> apply_action(ProofEdit& edit, const proof_edit::RemoveEntry& remove) {
  ProofBlock* block = find_proof_block(edit.proof.root, remove.block_id);
  if (block == nullptr) return std::unexpected(invalid_request_error("Choose the containing block."));
  const auto removed =
      std::erase_if(block->entries, [&](const ProofEntry& entry) { return entry_id_of(entry) == remove.entry_id; });
  if (removed == 0) return std::unexpected(invalid_request_error("The entry is absent from this block."));
  // A goal that named the removed line would point at nothing, so it is cleared and has to be
  // chosen again.
  if (edit.proof.goal_step_id == remove.entry_id) edit.proof.goal_step_id.reset();
  return {};
}

// The search starts from the root's own entries, and a line inside a nested block is refused,
// since it rests on that block's assumption or local object.
Result<void> apply_action(ProofEdit& edit, const proof_edit::ChooseGoal& choose) {
  if (!proof_entries_contain_line(edit.proof.root.entries, choose.step_id)) {
    return std::unexpected(invalid_request_error("Choose a root-level line as the goal derivation."));
  }
  edit.proof.goal_step_id = choose.step_id;
  return {};
}

// Rearranges the direct entries of one block; nested blocks move as units with their inner order
// untouched.
Result<void> apply_action(ProofEdit& edit, const proof_edit::ReorderBlock& reorder) {
  ProofBlock* block = find_proof_block(edit.proof.root, reorder.block_id);
  if (block == nullptr) return std::unexpected(invalid_request_error("Choose a block."));
  const std::set<std::string_view> distinct(reorder.order.begin(), reorder.order.end());
  // With entry ids unique in a block, these three tests make the order a permutation. For entries
  // s1, s2, s3, the order s1, s2, s2 fails on distinct ids (2 against 3), and s1, s2, s0 fails
  // because s3 is not contained.
  const bool every_entry_once =
      reorder.order.size() == block->entries.size() && distinct.size() == reorder.order.size() &&
      std::ranges::all_of(block->entries, [&](const ProofEntry& entry) { return distinct.contains(entry_id_of(entry)); });
  if (!every_entry_once) return std::unexpected(invalid_request_error("Include every entry once."));
  std::vector<ProofEntry> arranged;
  arranged.reserve(block->entries.size());
  for (const std::string& id : reorder.order) {
    // The check above is what allows the result to be dereferenced without comparing it with
    // end().
    auto found = std::ranges::find_if(block->entries, [&](const ProofEntry& entry) { return entry_id_of(entry) == id; });
    arranged.push_back(std::move(*found));
  }
  block->entries = std::move(arranged);
  return {};
}

// Premises and goals stand outside all blocks, so they are read with an empty scope and cannot
// mention a block's local object.
Result<ItemRef> add_argument_formula(ProofEdit& edit, const json& line) {
  auto item = make_logic_line_item(edit.state, edit.context, read_logic_line(line), {}, edit.change, false);
  if (!item) return std::unexpected(std::move(item.error()));
  return add_new_item_version(edit.document, edit.change, std::move(*item));
}

Result<void> add_model(ProofEdit& edit, const core::Interpretation& interpretation) {
  // The signature is that of the context in force now, which is the new one when the same action
  // has just replaced it.
  if (auto valid = core::logic::logic_validate_interpretation(edit.context.signature, interpretation); !valid) {
    return std::unexpected(math_error_to_app_error(valid.error()));
  }
  if (edit.proof.models.size() >= kArgumentModelsMax) {
    return std::unexpected(invalid_request_error("Retain at most four interpretations."));
  }
  json model = core::json_object_of("id", new_uuid_text(), "notebookId", edit.state.notebook_id, "modelId",
                                    new_uuid_text(), "parentVersionId", nullptr, "contextVersionId", edit.context.id,
                                    "interpretation", core::wire_write_interpretation_value(interpretation));
  // The ref copies both ids out of the model, so it has to be built before the model is moved into
  // the change.
  edit.proof.models.push_back(core::json_object_of("modelId", model["modelId"], "versionId", model["id"]));
  edit.change.logic_models.push_back(std::move(model));
  return {};
}

// The order of the parts matters: the signature comes first because the premises, the goal and the
// interpretation are then read or checked against it. A part absent from the action is left as it
// was.
Result<void> apply_action(ProofEdit& edit, const proof_edit::SetArgument& set) {
  if (set.signature) {
    auto context = new_logic_context(edit.state.notebook_id, *set.signature);
    if (!context) return std::unexpected(std::move(context.error()));
    // The parent id must be taken while edit.context is still the old context, a few lines before
    // it is overwritten.
    context->parent_id = edit.context.id;
    edit.proof.context_version_id = context->id;
    // The kept models interpret the previous signature, so they go. An interpretation sent in the
    // same action is added afterwards and becomes the only model.
    edit.proof.models.clear();
    edit.context = *context;
    edit.change.logic_contexts.push_back(std::move(*context));
  }
  if (set.premises) {
    if (set.premises->size() > kLogicArgumentPremisesMax) {
      return std::unexpected(invalid_request_error("Use at most 16 premises."));
    }
    edit.proof.premises.clear();
    for (const json& premise : *set.premises) {
      auto reference = add_argument_formula(edit, premise);
      if (!reference) return std::unexpected(std::move(reference.error()));
      edit.proof.premises.push_back(std::move(*reference));
    }
  }
  if (set.goal) {
    // An absent goal keeps the current one, while an explicit null clears it.
    if ((*set.goal)->is_null()) {
      edit.proof.goal.reset();
    } else {
      auto reference = add_argument_formula(edit, *set.goal);
      if (!reference) return std::unexpected(std::move(reference.error()));
      edit.proof.goal = std::move(*reference);
    }
  }
  if (set.interpretation) return add_model(edit, *set.interpretation);
  return {};
}

// Only the ref is added here; unlike add_model, no model record goes into the change.
Result<void> apply_action(ProofEdit& edit, const proof_edit::AttachModel& attach) {
  if (edit.proof.models.size() >= kArgumentModelsMax) {
    return std::unexpected(invalid_request_error("Retain at most four models on an argument."));
  }
  edit.proof.models.push_back(attach.model_ref);
  return {};
}

// A ref that is not on the list is no error: the models stay the same and a new version is still
// made.
Result<void> apply_action(ProofEdit& edit, const proof_edit::DetachModel& detach) {
  edit.proof.models = remove_equal_model_refs(std::move(edit.proof.models), detach.model_ref);
  return {};
}

}  // namespace

// An error can arise after document and change have taken in part of the edit, so a caller may use
// them only on success.
Result<void> edit_logic_proof(const MathDocumentState& state, const LogicRequest& request, Document& document,
                              MathDocumentChange& change) {
  auto resolved = resolve_proof_ref(state, request);
  if (!resolved) return std::unexpected(std::move(resolved.error()));
  const Proof& old_version = **resolved;
  Proof proof = old_version;
  proof.parent_version_id = old_version.id;
  proof.id = new_uuid_text();
  const LogicContext* recorded = find_named_entry(state.logic_contexts, proof.context_version_id);
  if (recorded == nullptr) return std::unexpected(invalid_request_error("The proof's signature is unavailable."));
  // A copy, because a new signature overwrites the context during the edit while the loaded state
  // stays constant.
  LogicContext context = *recorded;
  auto action = read_proof_edit_action(request.action);
  if (!action) return std::unexpected(std::move(action.error()));

  ProofEdit edit{state, proof, context, document, change};
  auto applied = std::visit([&](const auto& kind) { return apply_action(edit, kind); }, *action);
  if (!applied) return applied;

  // This needs both the old version and the finished new one, so it has to follow the action.
  detach_proof_from_document(state.steps, document, old_version, &proof, change.steps);
  // Matching on the proof id, which versions share, drops the old version's ref; the new one then
  // goes last.
  std::erase_if(document.proofs, [&](const ProofRef& reference) { return reference.proof_id == proof.proof_id; });
  document.proofs.push_back(proof_ref_of(proof));
  change.selected_proof_id = proof.proof_id;
  change.proof_versions.push_back(std::move(proof));
  return {};
}

}  // namespace kelvra::app

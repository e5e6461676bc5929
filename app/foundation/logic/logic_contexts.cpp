/*
 * Builds logic contexts and connects stored proof versions with the document and the kernel. A
 * confirmed signature becomes a context, which serves either a batch review or a formula read
 * again. A proof version is resolved from a request's reference and can be expanded into kernel
 * input by following its ids through the loaded state. Detaching compares an old proof version
 * with its successor and prunes the document in place. The other functions leave the given state
 * unchanged.
 */
#include "app/foundation/logic/logic_contexts.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "app/document/ids.h"
#include "app/foundation/logic/logic_items.h"
#include "app/foundation/logic/proof_lines.h"
#include "app/foundation/logic/review_helpers.h"
#include "app/foundation/segmentation_answer.h"
#include "app/identity/logic.h"
#include "app/store/domains/logic_proof_records.h"
#include "app/store/record_readers.h"
#include "core/json/member.h"
#include "core/logic/formula_checks.h"

namespace kelvra::app {

namespace {

constexpr std::string_view kLogicSegmentation = "Confirm formulas, their shared signature, and premise or goal roles.";

// A proof's premises and its goal, in this order.
std::vector<ItemRef> premises_and_goal(const Proof& proof) {
  // A proof may have no goal yet; then the list is just the premises.
  std::vector<ItemRef> refs = proof.premises;
  if (proof.goal) refs.push_back(*proof.goal);
  return refs;
}

}  // namespace

// The signature is checked in full before any id is made. Each call draws new ids, so the same
// signature given twice yields two distinct contexts. The parent is left unset for a caller that
// replaces an earlier context to fill in.
Result<LogicContext> new_logic_context(std::string_view notebook_id, const nlohmann::json& signature) {
  if (!signature.is_array()) return std::unexpected(invalid_data_error());
  auto symbols = read_signature_symbols(signature);
  if (!symbols) return std::unexpected(std::move(symbols.error()));
  if (auto checked = core::logic::logic_check_signature(*symbols); !checked) {
    return std::unexpected(math_error_to_app_error(checked.error()));
  }
  LogicContext context;
  context.kind = "logic";
  context.id = new_uuid_text();
  context.notebook_id = notebook_id;
  context.scope_id = new_uuid_text();
  context.profile = core::json_object_of("id", kLogicProfileId, "version", 1);
  context.domain = core::json_object_of("kind", "objects", "nonempty", true);
  context.signature = std::move(*symbols);
  context.correspondence = core::json_object_of("id", kLogicCorrespondenceId, "version", 1);
  return context;
}

Result<nlohmann::json> segment_logic_batch(const Batch& batch, const LogicRequest& request) {
  // One context is made before any row is read, so all rows share the same signature, and a bad
  // signature refuses the whole batch instead of marking single lines.
  auto context = new_logic_context(batch.notebook_id, request.signature);
  if (!context) return std::unexpected(std::move(context.error()));
  std::vector<nlohmann::json> choices;
  // Choices that are absent or not an array count as none given, not as an error.
  if (const std::optional<nlohmann::json>& given = request.choices; given && given->is_array()) {
    choices.assign(given->begin(), given->end());
  }
  const auto read_row = [&](std::size_t position, const nlohmann::json& proposal, const nlohmann::json& choice) {
    return review_proposed_logic_item(position, read_proposed_logic_line(proposal, choice), *context);
  };
  return batch_review_answer(batch, choices, read_row, kLogicSegmentation);
}

Result<core::logic::ProofInput> load_item_logic_context(const MathDocumentState& state, const Proof& proof) {
  const LogicContext* context = find_named_entry(state.logic_contexts, proof.context_version_id);
  if (context == nullptr) return std::unexpected(invalid_request_error("The recorded logic context is unavailable."));
  core::logic::ProofInput input;
  input.signature = context->signature;
  auto premises = logic_premise_formulas(proof.premises, state);
  if (!premises) return std::unexpected(std::move(premises.error()));
  // Premises are keyed by version id, so if an id came twice the later formula would replace the
  // earlier one.
  for (auto& [version_id, formula] : *premises) input.premises.insert_or_assign(version_id, std::move(formula));
  if (proof.goal) {
    auto goal = read_referenced_logic_formula(state, *proof.goal);
    if (!goal) return std::unexpected(std::move(goal.error()));
    input.goal = std::move(*goal);
  }
  auto root = logic_build_proof_block(state, proof.root);
  if (!root) return std::unexpected(std::move(root.error()));
  input.root = std::move(*root);
  input.goal_step_id = proof.goal_step_id;
  return input;
}

Result<const Proof*> resolve_proof_ref(const MathDocumentState& state, const LogicRequest& request) {
  auto reference = parse_record_value<ProofRef>(request.proof_ref);
  if (!reference) return std::unexpected(std::move(reference.error()));
  // Membership in the current document is tested before the loaded versions, so an older version
  // that is still loaded answers stale_proof. The returned pointer refers into
  // state.proof_versions and lasts only as long as that list is unchanged.
  if (!state.document || std::ranges::find(state.document->proofs, *reference) == state.document->proofs.end()) {
    return std::unexpected(new_app_error("stale_proof", "The proof changed. Reopen the current version."));
  }
  for (const Proof& proof : state.proof_versions) {
    if (proof.proof_id == reference->proof_id && proof.id == reference->version_id) return &proof;
  }
  return std::unexpected(invalid_request_error("Select a proof in this notebook."));
}

void detach_proof_from_document(std::span<const Step> steps, Document& document, const Proof& old_version,
                                const Proof* new_version, std::span<const Step> pending) {
  std::vector<std::string> kept_ids;
  // Without a new version this stays empty, so all of the old proof's steps count as removed. If
  // the old lines are s1, s2, s3 and the new ones s1, s4, s3, only s2 is removed.
  if (new_version != nullptr) kept_ids = collect_proof_step_ids(new_version->root);
  std::set<std::string, std::less<>> removed_ids;
  for (std::string& id : collect_proof_step_ids(old_version.root)) {
    if (std::ranges::find(kept_ids, id) == kept_ids.end()) removed_ids.insert(std::move(id));
  }
  std::erase_if(document.working_step_ids, [&](const std::string& id) { return removed_ids.contains(id); });

  std::vector<ItemRef> removed_refs =
      item_refs_not_in(collect_proof_item_refs(old_version.root),
                       new_version != nullptr ? collect_proof_item_refs(new_version->root) : std::vector<ItemRef>());
  for (const Step& step : steps) {
    // Only steps that left the proof give up their conclusion item; a conclusion without a
    // readable reference adds nothing.
    if (!removed_ids.contains(step.id)) continue;
    if (auto reference = parse_record_value<ItemRef>(core::json_member_or_null(step.conclusion, "ref"))) {
      removed_refs.push_back(std::move(*reference));
    }
  }
  // If s2 is replaced by s4 with the same conclusion item, the loop above has listed that item
  // through s2. Finding it again through s4 takes it off the list, so the document keeps it.
  if (new_version != nullptr && !removed_refs.empty()) {
    std::vector<ItemRef> still_concluded;
    for (const std::string& id : kept_ids) {
      // A line's new step may exist only in the pending change, so that list is searched first. An
      // id found in neither list is skipped and protects no item.
      const Step* step = find_named_entry(pending, id);
      if (step == nullptr) step = find_named_entry(steps, id);
      if (step == nullptr) continue;
      if (auto reference = parse_record_value<ItemRef>(core::json_member_or_null(step->conclusion, "ref"))) {
        still_concluded.push_back(std::move(*reference));
      }
    }
    removed_refs = item_refs_not_in(removed_refs, still_concluded);
  }
  if (new_version != nullptr) {
    // Going from premises p, q with goal g to premise p with goal g drops only q.
    for (ItemRef& dropped : item_refs_not_in(premises_and_goal(old_version), premises_and_goal(*new_version))) {
      removed_refs.push_back(std::move(dropped));
    }
  }
  // Erasing by value removes repeated entries too, and a listed reference the document does not
  // hold has no effect.
  std::erase_if(document.items, [&](const ItemRef& item) {
    return std::ranges::find(removed_refs, item) != removed_refs.end();
  });
}

}  // namespace kelvra::app

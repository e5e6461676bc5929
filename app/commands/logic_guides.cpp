/*
 * Freezes a stored proof as the anchor of a guide, and later turns a checked case back into an
 * edit of that proof. The `proofRef` written into the anchor's snapshot ties the two halves
 * together: capture stores it, and application reads it back to see whether the document still
 * lists that version. Both halves load the notebook's logic review first and let go of the store
 * before going on. Application then computes the edit on a blocking worker and takes the store a
 * second time to record it.
 */
#include "app/commands/logic_guides.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/logic/commands.h"
#include "app/foundation/logic/logic_contexts.h"
#include "app/guides/guide_family.h"
#include "app/identity/logic.h"
#include "app/json/guide_json.h"
#include "app/json/logic_json.h"
#include "app/json/question_context_json.h"
#include "app/service/computation.h"
#include "app/service/service_helpers.h"
#include "app/store/command_applier.h"
#include "app/store/domains/logic.h"
#include "app/store/domains/logic_proof_records.h"
#include "app/store/record_readers.h"
#include "core/json/member.h"
#include "core/wire/proof_json.h"

namespace kelvra::app {

namespace {

// The payload's own question context whenever it gives one, whatever it
// holds; else the proof itself.
nlohmann::json logic_question_context(const nlohmann::json& payload, const ProofRef& reference) {
  if (const nlohmann::json* given = core::json_member(payload, "questionContext")) return *given;
  return core::json_object_of("kind", "logicProof", "proofRef", wire_write_proof_ref_value(reference));
}

}  // namespace

Task<Result<std::optional<nlohmann::json>>> capture_logic_guide(ServiceHandle service, const nlohmann::json& args,
                                                                const OpenNotebookView& view) {
  const nlohmann::json& payload = core::json_member_or_null(args, "payload");
  if (!core::json_member_or_null(payload, "proofRef").is_object()) co_return std::nullopt;
  auto review = with_store_reading(*service, [&](NotebookStore& store) {
    return store_load_logic_item_review(store.connection, read_review_load_request(args));
  });
  if (!review) co_return std::unexpected(std::move(review.error()));
  // Refers into `review`, as does the context found below, so `review` has to stay unmoved until
  // the anchor is built.
  const MathDocumentState& state = review->state;
  auto found = find_proof_version(core::json_member_or_null(payload, "proofRef"), state.proof_versions);
  if (!found) {
    // Only not_found gets the guide's own words; an error with another code is passed on as it
    // came.
    if (found.error().code != "not_found") co_return std::unexpected(std::move(found.error()));
    co_return std::unexpected(new_app_error("not_found", "Open the captured proof."));
  }
  const Proof* proof = &**found;
  const ProofRef reference = proof_ref_of(*proof);
  // Looked up by the version the proof itself names, so the anchor freezes the signature the proof
  // was written in even if the notebook has others.
  const LogicContext* context = find_named_entry(state.logic_contexts, proof->context_version_id);
  if (context == nullptr) co_return std::unexpected(new_app_error("not_found", "This signature is unavailable."));
  auto kernel = load_item_logic_context(state, *proof);
  if (!kernel) co_return std::unexpected(std::move(kernel.error()));

  GuideAnchor anchor;
  anchor.profile = ProfileId{std::string(kLogicProfileId), 1};
  // The anchor carries the proof's version id here, although the context returned below gives null
  // as its mathematicalRevisionId.
  anchor.math_revision_id = proof->id;
  anchor.source_revision_id = view.source_revision.id;
  anchor.snapshot = core::json_object_of("context", wire_write_logic_context_value(*context), "kernel",
                                         core::wire_write_proof_input_value(*kernel), "proof",
                                         wire_write_proof_value(*proof), "proofRef",
                                         wire_write_proof_ref_value(reference));
  // The proof version is no math revision: the guide's math id stays null.
  co_return core::json_object_of("guideAnchor", wire_write_guide_anchor_value(anchor), "mathematicalRevisionId",
                                 nullptr, "questionContext", logic_question_context(payload, reference));
}

// The checks run in a fixed order: a guide whose proof has moved on is answered with stale_guide
// before its cases are looked at, so an unknown case id is reported only while the proof is
// current.
Task<CommandAnswer> apply_logic_guided_case(ServiceHandle service, std::string name, nlohmann::json args,
                                            nlohmann::json attempt) {
  auto review = with_store_reading(*service, [&](NotebookStore& store) {
    return store_load_logic_item_review(store.connection, read_review_load_request(args));
  });
  if (!review) co_return std::unexpected(std::move(review.error()));

  // A member missing at either level comes out as null instead of throwing, which leaves the
  // refusal to the reading of the reference.
  const nlohmann::json& snapshot = core::json_member_or_null(core::json_member_or_null(attempt, "anchor"), "snapshot");
  auto reference = parse_record_value<ProofRef>(core::json_member_or_null(snapshot, "proofRef"));
  if (!reference) co_return std::unexpected(std::move(reference.error()));
  const std::optional<Document>& current = review->state.document;
  // The whole reference is compared, not just the proof's id: an edit keeps `proofId` but gives a
  // new `versionId`, and that alone makes the guide stale. A notebook with no document counts as
  // stale too.
  if (!current || std::ranges::find(current->proofs, *reference) == current->proofs.end()) {
    co_return std::unexpected(
        new_app_error("stale_guide", "Review the current proof before applying an earlier guide case."));
  }

  auto result = wire_read_resolved_guide_value(core::json_member_or_null(attempt, "result"));
  if (!result) co_return std::unexpected(invalid_data_error());
  const std::string* case_id = core::json_text_member(core::json_member_or_null(args, "payload"), "caseId");
  // A `caseId` that is absent or not text ends in the same refusal as an id the guide does not
  // have.
  const GuideCase* chosen = case_id == nullptr ? nullptr : find_guide_case(result->cases, *case_id);
  if (chosen == nullptr) co_return std::unexpected(new_app_error("not_found", "Choose a saved guide case."));

  // The case's premises, goal and interpretation are the argument's own
  // edit, checked again against the proof as it is now.
  nlohmann::json action = core::json_member_or_null(chosen->snapshot, "values");
  // A case without an object of values becomes an action with no fields, and whether that is
  // acceptable is left to the edit.
  if (!action.is_object()) action = nlohmann::json::object();
  // Set after the values are copied, so a `kind` among them is overwritten and cannot select
  // another action.
  action["kind"] = "setArgument";
  nlohmann::json command = core::json_object_of(
      "payload", core::json_object_of("action", std::move(action), "baseDocumentId", current->id, "proofRef",
                                      wire_write_proof_ref_value(*reference)));
  // Moves the state out of `review`. `current` refers into that state, so the command above has to
  // be complete, with its `baseDocumentId`, before this line.
  auto edit = [state = std::move(review->state), command = std::move(command)]() mutable {
    return edit_logic_document("edit_logic_proof", command, std::move(state));
  };
  auto change = co_await run_blocking_computation(*service, std::move(edit));
  if (!change) co_return std::unexpected(std::move(change.error()));
  auto prepared = std::make_shared<const MathDocumentChange>(std::move(*change));
  // The store was free while the edit was computed and is taken again only to record it. The
  // change was computed as edit_logic_proof but is applied under the name and arguments the
  // command came with.
  co_return with_store(*service, [&](NotebookStore& store) {
    return store_apply_command(store, name, read_received_mutation(std::move(args)), prepared);
  });
}

}  // namespace kelvra::app

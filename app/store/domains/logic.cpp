/*
 * Keeps the logic domain's models, contexts, proof versions, checks and evidence as JSON records
 * of a notebook, and gathers the records that reviews, lists and questions need. Writing has two
 * paths: store_write_logic_changes inserts a change's records without a transaction of its own,
 * while store_record_logic_command opens one, stores what a command computed together with its
 * receipt, and commits. Loading fills a MathDocumentState, into which a context, line, item or
 * proof version goes once by id; a requested proof is then looked up in that state, not read
 * again.
 */
#include "app/store/domains/logic.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>

#include "app/document/ids.h"
#include "app/document/item_family_ids.h"
#include "app/identity/logic.h"
#include "app/json/command_arguments.h"
#include "app/store/domain_record_inserts.h"
#include "app/store/domains/investigation_contexts.h"
#include "app/store/domains/logic_proof_records.h"
#include "app/store/item_grounding.h"
#include "app/store/math_document_store.h"
#include "app/store/notebook_state.h"
#include "app/store/receipts.h"
#include "app/store/record_readers.h"
#include "app/store/store_error.h"
#include "app/store/view_common.h"
#include "app/store/view_states.h"
#include "core/json/codec.h"
#include "core/json/member.h"
#include "core/wire/proof_json.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// Stored in each evidence record as its method and in each proof check as its checkerVersion, so
// records written under one value can be told from those written after it changes.
constexpr std::string_view kCheckerVersion = "logic-classical-v1.1";

// Keyset pages: the newest rows, or the rows below a cursor. One row more
// than a page tells whether an older page exists.
constexpr std::string_view kSelectNewestModels =
    "SELECT rowid,data FROM logic_models WHERE notebook_id=?1 ORDER BY rowid DESC LIMIT 51";
// The bound is strict, so the model the cursor names is not shown twice, and models saved between
// two reads do not shift the older pages.
constexpr std::string_view kSelectModelsBelow =
    "SELECT rowid,data FROM logic_models WHERE notebook_id=?1 AND rowid<?2 ORDER BY rowid DESC LIMIT 51";
// Checks of one proof version pile up as rows of their own; the highest rowid is the latest, so
// checking again needs no update or delete of the earlier ones.
constexpr std::string_view kSelectLatestCheck =
    "SELECT data FROM logic_checks WHERE notebook_id=?1 AND json_extract(data,'$.proof.versionId')=?2 "
    "ORDER BY rowid DESC LIMIT 1";

// Returns a copy, which can go into a new record while the holder is changed or moved afterwards.
// A missing key and a null value give the same null.
json copy_or_null(const json& holder, std::string_view key) { return core::json_member_or_null(holder, key); }

bool is_logic_family_item(const Item& item) { return item_has_family_id(item, kLogicFamilyId); }

// Whether the records already hold one with this id.
template <typename Records>
bool holds_record(const Records& records, std::string_view id) {
  return std::ranges::any_of(records, [&](const auto& held) { return held.id == id; });
}

Result<void> add_logic_context(StoreConnection& connection, MathDocumentState& state, const std::string& id) {
  // Several items and proofs may name one context; it is read and kept once, however often it is
  // asked for.
  if (holds_record(state.logic_contexts, id)) return {};
  auto context = store_read_logic_context(connection, state.notebook_id, id);
  if (!context) return std::unexpected(std::move(context.error()));
  state.logic_contexts.push_back(std::move(*context));
  return {};
}

// The proof version of the state whose ids are the reference's.
Result<const Proof*> find_loaded_proof(const MathDocumentState& state, const ProofRef& ref) {
  for (const Proof& proof : state.proof_versions) {
    // Both ids must agree: a loaded version id paired with another proof's id counts as
    // unavailable. The pointer returned leads into the state's vector and holds only while that
    // vector is unchanged.
    if (proof.proof_id == ref.proof_id && proof.id == ref.version_id) return &proof;
  }
  return std::unexpected(invalid_request_error("This proof is unavailable."));
}

Result<ProofRef> read_proof_ref_member(const ReviewLoadRequest& request) {
  // An absent proofRef is handed to the parser as JSON null, so absence and an explicit null get
  // the same answer.
  return parse_record_value<ProofRef>(request.proof_ref ? **request.proof_ref : core::json_null());
}

// The notebookId of a read, which must name an existing notebook.
Result<std::string> read_notebook_member(StoreConnection& connection, const std::optional<std::string>& given) {
  auto notebook_id = require_text_member(given, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  // Read only to learn that the notebook exists; its refusal is passed on and the record itself is
  // dropped.
  if (auto notebook = store_read_notebook(connection, *notebook_id); !notebook) {
    return std::unexpected(std::move(notebook.error()));
  }
  return notebook_id;
}

// The review a request names and the proof version of its `proofRef` in it.
Result<LogicRequestedProof> load_requested_proof(StoreConnection& connection, const ReviewLoadRequest& request) {
  auto review = store_load_logic_item_review(connection, request);
  if (!review) return std::unexpected(std::move(review.error()));
  auto ref = read_proof_ref_member(request);
  if (!ref) return std::unexpected(std::move(ref.error()));
  auto found = find_loaded_proof(review->state, *ref);
  if (!found) return std::unexpected(std::move(found.error()));
  // Copied before the review is moved, since `found` points into the review's state. The answer
  // then holds the state and the proof independently of each other.
  Proof proof = **found;
  return LogicRequestedProof{std::move(*review), std::move(*ref), std::move(proof)};
}

Result<json> latest_check_or_null(StoreConnection& connection, std::string_view notebook_id, const ProofRef& ref) {
  auto check = store_read_latest_logic_check(connection, notebook_id, ref);
  if (!check) return std::unexpected(std::move(check.error()));
  return check->has_value() ? std::move(**check) : json();
}

// Whether the current document still lists this proof version and every
// premise and the goal are grounded in it.
Result<bool> proof_dependencies_current(StoreConnection& connection, std::string_view notebook_id,
                                        const Proof& proof) {
  auto head = store_read_document_head(connection, notebook_id);
  if (!head) return std::unexpected(std::move(head.error()));
  // A notebook without a document head lists no proof, so the answer is false and not a refusal.
  if (!*head) return false;
  auto document = store_read_shared_math_document(connection, "math_documents", notebook_id, **head);
  if (!document) return std::unexpected(std::move(document.error()));
  // The document must list this very version. A proof it now lists only in a newer version is not
  // current, even if all its premises are still grounded.
  if (std::ranges::find((*document)->proofs, proof_ref_of(proof)) == (*document)->proofs.end()) return false;
  // Only the premises and the goal are asked about; items cited by lines inside the proof do not
  // affect the answer. The first reference that is not grounded settles it.
  std::vector<ItemRef> refs = proof.premises;
  if (proof.goal) refs.push_back(*proof.goal);
  for (const ItemRef& ref : refs) {
    auto grounded = store_item_ref_is_grounded(connection, notebook_id, **document, ref);
    if (!grounded) return std::unexpected(std::move(grounded.error()));
    if (!*grounded) return false;
  }
  return true;
}

Result<LogicModelPage> list_models(StoreConnection& connection, const std::string& notebook_id,
                                   const std::optional<std::uint64_t>& cursor) {
  // A cursor is the rowid of the last model of the page before; anything
  // but a positive integer starts at the newest model.
  std::optional<std::int64_t> below;
  if (cursor && *cursor > 0) {
    // Capped before the cast, because a larger unsigned value would turn negative and match no
    // positive rowid. A cursor of 9223372036854775808 becomes 9223372036854775807, which simply
    // reads from the newest model down.
    below = static_cast<std::int64_t>(
        std::min<std::uint64_t>(*cursor, static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())));
  }
  auto query = store_prepare(connection, below ? kSelectModelsBelow : kSelectNewestModels);
  if (!query) return std::unexpected(storage_error_to_app_error(std::move(query.error())));
  SqlParams params{notebook_id};
  // The second value is bound only for the statement that has a second placeholder, so this
  // condition must stay the same as the one that chose the statement.
  if (below) params.emplace_back(*below);
  auto rows = store_query_all<std::int64_t, std::string>(*query, params);
  if (!rows) return std::unexpected(storage_error_to_app_error(std::move(rows.error())));

  std::vector<std::string> texts;
  texts.reserve(rows->size());
  for (auto& row : *rows) texts.push_back(std::move(std::get<1>(row)));
  // The texts were moved out of the rows, but the rowids stay there for the cursor below. The
  // extra row is passed along too and dropped by the page size.
  auto models = strip_logic_model_interpretation(texts, kLogicModelPageSize);
  if (!models) return std::unexpected(std::move(models.error()));
  LogicModelPage page{{std::make_move_iterator(models->begin()), std::make_move_iterator(models->end())},
                      std::nullopt};
  // The cursor is the last model shown, not the extra row. With rowids 80 down to 30 read (51
  // rows) and a page of 50, the page ends at 31 and the cursor is 31; the next read, below 31,
  // starts at 30. With 50 rows or fewer there is no cursor.
  if (rows->size() > kLogicModelPageSize) page.next_cursor = std::get<0>((*rows)[kLogicModelPageSize - 1]);
  return page;
}

// A model record as the logic starter saves it: a fresh identity, no parent.
json new_model_record(std::string_view notebook_id, json context_version_id, json interpretation) {
  return json::object({{"contextVersionId", std::move(context_version_id)},
                       {"id", new_uuid_text()},
                       {"interpretation", std::move(interpretation)},
                       {"modelId", new_uuid_text()},
                       {"notebookId", notebook_id},
                       {"parentVersionId", nullptr}});
}

// Meant for records made by new_model_record: `at` throws when a member is missing, and those
// records have both.
json model_ref_of(const json& model) {
  return json::object({{"modelId", model.at("modelId")}, {"versionId", model.at("id")}});
}

Result<void> insert_logic_text(StoreConnection& connection, std::string_view table, std::string_view notebook_id,
                               std::string_view id, const core::JsonResult<std::string>& text) {
  // Takes the writer's result unopened, so a context or proof that cannot be written as JSON is
  // refused as invalid_data before any insert.
  if (!text) return std::unexpected(invalid_data_error());
  return store_insert_logic_record_text(connection, table, notebook_id, id, *text);
}

// The models a proof version cites must be stored for the proof's own
// context.
Result<void> check_cited_models(StoreConnection& connection, std::string_view notebook_id, const Proof& proof) {
  for (const json& cited : proof.models) {
    auto version_id = require_text_field(cited, "versionId");
    if (!version_id) return std::unexpected(std::move(version_id.error()));
    auto stored = store_read_record_json(connection, "logic_models", notebook_id, *version_id);
    if (!stored) return std::unexpected(std::move(stored.error()));
    const std::string* context = core::json_text_member(*stored, "contextVersionId");
    // That the cited version exists is not enough: it must also be a version of the cited model
    // and have been saved for the same context version as the proof.
    if (copy_or_null(*stored, "modelId") != copy_or_null(cited, "modelId") || context == nullptr ||
        *context != proof.context_version_id) {
      return std::unexpected(invalid_request_error("Use a model of this proof's exact signature."));
    }
  }
  return {};
}

}  // namespace

// ---------------------------------------------------------------------------
// Writing.

Result<void> store_write_logic_changes(StoreConnection& connection, std::string_view notebook_id,
                                       const MathDocumentChange& change) {
  // Models go first because the check of a proof's cited models reads them back from the table; a
  // proof citing a model of the same change would otherwise be refused. The first failure ends the
  // call, and what was inserted before it is left to the caller to undo.
  for (const json& model : change.logic_models) {
    auto id = require_text_field(model, "id");
    if (!id) return std::unexpected(std::move(id.error()));
    if (auto saved = store_insert_capped_record(connection, "logic_models", notebook_id, *id, model); !saved) {
      return saved;
    }
  }
  for (const LogicContext& context : change.logic_contexts) {
    if (auto saved = insert_logic_text(connection, "math_contexts", notebook_id, context.id,
                                       wire_write_logic_context_json(context));
        !saved) {
      return saved;
    }
  }
  for (const Proof& proof : change.proof_versions) {
    if (auto checked = check_cited_models(connection, notebook_id, proof); !checked) return checked;
    if (auto saved =
            insert_logic_text(connection, "logic_proof_versions", notebook_id, proof.id, wire_write_proof_json(proof));
        !saved) {
      return saved;
    }
  }
  // Only a change that selects a proof touches the view state; otherwise the stored selection
  // stays. It comes last, so the view is not pointed at a proof whose insert failed.
  if (change.selected_proof_id) {
    return store_save_logic_view(
        connection, notebook_id,
        json::object({{"selection", json::object({{"kind", "proof"}, {"proofId", *change.selected_proof_id}})}}));
  }
  return {};
}

Result<json> store_record_logic_command(StoreConnection& connection, std::string_view command,
                                        const LogicOperationRequest& received, json answer) {
  // Asked before anything is written: a command that already has its receipt gets the stored
  // answer back, and no second model, evidence or check is made for it.
  auto replayed = replay_command_receipt(connection, command, received);
  if (!replayed) return std::unexpected(std::move(replayed.error()));
  if (*replayed) return std::move(**replayed);
  // The records keep the command's members as it sent them.
  auto notebook_id = require_text_member(received.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  auto command_id = require_text_member(received.command_id, "commandId");
  if (!command_id) return std::unexpected(std::move(command_id.error()));
  // Members are set on the answer by key further down, which works on an object only.
  if (!answer.is_object()) return std::unexpected(invalid_data_error());

  // The records and the receipt share this transaction, and every refusal below returns before the
  // commit. A receipt is therefore not committed without the records its answer cites.
  auto transaction = store_begin(connection);
  if (!transaction) return std::unexpected(storage_error_to_app_error(std::move(transaction.error())));
  if (auto notebook = store_read_notebook(connection, *notebook_id); !notebook) {
    return std::unexpected(std::move(notebook.error()));
  }

  // A model the computation found is kept, and the answer cites it.
  std::optional<json> found_model_ref;
  if (const auto result = answer.find("result"); result != answer.end() && result->is_object()) {
    // A result that is no object, or whose model is missing or null, found nothing to keep. The
    // model is saved under the context the answer names, not the one the request named.
    if (const json& model = core::json_member_or_null(*result, "model"); !model.is_null()) {
      json record = new_model_record(*notebook_id, copy_or_null(answer, "contextVersionId"), model);
      if (auto saved = store_insert_capped_record(connection, "logic_models", *notebook_id,
                                                  record.at("id").get_ref<const std::string&>(), record);
          !saved) {
        return std::unexpected(std::move(saved.error()));
      }
      // Kept outside the answer as well, because the answer may be replaced as a whole below; the
      // reference is put on its top level at the end.
      found_model_ref = model_ref_of(record);
      (*result)["modelRef"] = *found_model_ref;
    }
  }

  if (command == "save_logic_model") {
    // Saved on a proof, the model belongs to the proof's context, which the
    // computation resolved when the request named none.
    json context = received.context_version_id;
    if (context.is_null()) context = copy_or_null(answer, "contextVersionId");
    // A request without an interpretation is stored with a null one, not refused here.
    json record = new_model_record(*notebook_id, std::move(context), received.interpretation.value_or(json()));
    if (auto saved = store_insert_capped_record(connection, "logic_models", *notebook_id,
                                                record.at("id").get_ref<const std::string&>(), record);
        !saved) {
      return std::unexpected(std::move(saved.error()));
    }
    // For this command the answer is the saved record itself, and neither evidence nor a check is
    // written.
    answer = std::move(record);
  } else {
    // Made ahead of the record because a proof check lists this id among its evidence.
    const std::string evidence_id = new_uuid_text();
    auto created_at = store_now_timestamp(connection);
    if (!created_at) return std::unexpected(std::move(created_at.error()));
    // This refers into the answer and not to a copy, so a modelRef added to the result above is
    // carried into the evidence and the check as well.
    const json& result = core::json_member_or_null(answer, "result");
    const std::optional<json>& proof_ref = received.proof_ref;
    const std::optional<json>& item = received.item;
    const std::optional<json>& operation = received.operation;
    // The input is the request's proofRef if it has one, else its item, else null: a request with
    // both is recorded under the proof. A request that names no operation is recorded as
    // check_proof, version 1.
    json evidence = json::object(
        {{"contextVersionId", copy_or_null(answer, "contextVersionId")},
         {"createdAt", *created_at},
         {"diagnostic", copy_or_null(answer, "diagnostic")},
         {"id", evidence_id},
         {"inputVersions", proof_ref ? *proof_ref : item ? *item : json()},
         {"method", kCheckerVersion},
         {"notebookId", *notebook_id},
         {"operation", operation ? *operation : json::object({{"id", "check_proof"}, {"version", 1}})},
         {"outcome", copy_or_null(answer, "outcome")},
         {"profile", json::object({{"id", kLogicProfileId}, {"version", 1}})},
         {"result", result}});
    if (auto saved = store_insert_capped_record(connection, "math_evidence", *notebook_id, evidence_id, evidence);
        !saved) {
      return std::unexpected(std::move(saved.error()));
    }
    if (command == "check_logic_proof") {
      auto checked_at = store_now_timestamp(connection);
      if (!checked_at) return std::unexpected(std::move(checked_at.error()));
      // The result's own outcome takes precedence for the check; the answer's stands in when the
      // result has none or is no object. The evidence above records the answer's outcome in either
      // case.
      const json* result_outcome = result.is_object() ? core::json_member(result, "outcome") : nullptr;
      const std::string check_id = new_uuid_text();
      json check = json::object(
          {{"checkerVersion", kCheckerVersion},
           {"createdAt", *checked_at},
           {"dependencyVersions", copy_or_null(answer, "dependencyVersions")},
           {"diagnostic", copy_or_null(answer, "diagnostic")},
           {"evidenceIds", json::array({evidence_id})},
           {"goalStepId", result.is_object() ? copy_or_null(result, "goalStepId") : json()},
           {"id", check_id},
           {"notebookId", *notebook_id},
           {"outcome", result_outcome != nullptr ? *result_outcome : copy_or_null(answer, "outcome")},
           {"proof", received.proof_ref.value_or(json())},
           {"result", result}});
      if (auto saved = store_insert_capped_record(connection, "logic_checks", *notebook_id, check_id, check);
          !saved) {
        return std::unexpected(std::move(saved.error()));
      }
      // Moved into the answer only after the insert, which still needed it. The caller thus gets
      // the stored check, id and time included, without reading it back.
      answer["check"] = std::move(check);
    }
    answer["evidence"] = std::move(evidence);
  }
  // Set after both branches, since saving a model replaced the whole answer and would have lost
  // anything put on it earlier.
  answer["notebookId"] = *notebook_id;
  if (found_model_ref) answer["modelRef"] = std::move(*found_model_ref);

  // The hash covers the command's name and the request as received, not the answer, whose fresh
  // ids and times would differ from run to run.
  auto hash = hash_command_payload(command, received);
  if (!hash) return std::unexpected(std::move(hash.error()));
  // The receipt holds the answer as it stands here, so every change to the answer must come before
  // this step; a replay would otherwise return something other than the first call did.
  if (auto stored = store_insert_command_receipt(connection, *command_id, *notebook_id, *hash, answer); !stored) {
    return std::unexpected(std::move(stored.error()));
  }
  if (auto committed = store_commit(std::move(*transaction)); !committed) {
    return std::unexpected(storage_error_to_app_error(std::move(committed.error())));
  }
  return answer;
}

// ---------------------------------------------------------------------------
// Loading a review.

Result<void> store_collect_logic_proof(StoreConnection& connection, MathDocumentState& state, Proof proof) {
  // A proof version already in the state is skipped together with its context, lines and items: it
  // was added as the last step of an earlier collection, so they are already there.
  if (holds_record(state.proof_versions, proof.id)) return {};
  if (auto context = add_logic_context(connection, state, proof.context_version_id); !context) return context;

  std::vector<ItemRef> cited = proof_head_refs(proof);
  for (const std::string& line_id : collect_proof_step_ids(proof.root)) {
    auto step = store_read_shared_working_step(connection, "math_steps", state.notebook_id, line_id);
    if (!step) return std::unexpected(std::move(step.error()));
    const json* logic = (*step)->logic ? &**(*step)->logic : nullptr;
    const std::string* owner = logic != nullptr ? core::json_text_member(*logic, "proofId") : nullptr;
    // A line that has no logic member, or whose logic names no proof, is refused just like one
    // that names another proof.
    if (owner == nullptr || *owner != proof.proof_id) {
      return std::unexpected(invalid_request_error("This line belongs to another proof."));
    }
    // References are gathered even from a line the state already holds, since the items it cites
    // may not have been loaded with it.
    append_line_refs(**step, cited);
    if (!holds_record(state.steps, line_id)) state.steps.push_back(**step);
  }
  for (const ItemRef& ref : cited) {
    auto item = store_read_shared_math_item(connection, "math_items", state.notebook_id, ref.version_id);
    if (!item) return std::unexpected(std::move(item.error()));
    // The item is found by its version id alone, so the item id beside it has to be compared
    // separately.
    if ((*item)->item_id != ref.item_id) {
      return std::unexpected(invalid_request_error("This formula reference names another item."));
    }
    // The premises, the goal and several lines may cite the same version; it is kept once.
    if (!holds_record(state.items, (*item)->id)) state.items.push_back(std::move(*item));
  }
  // Added last, so a proof version in the state means that everything it rests on was loaded. A
  // refusal on the way may leave some lines or items behind, but not the proof.
  state.proof_versions.push_back(std::move(proof));
  return {};
}

Result<void> store_resolve_logic_proof_refs(StoreConnection& connection, MathDocumentState& state,
                                            const std::optional<core::JsonGiven<ProofRef>>& requested) {
  // Only the items listed before any proof is collected: a proof's own
  // items bring no context beyond the proof's.
  const std::size_t listed = state.items.size();
  for (std::size_t index = 0; index < listed; ++index) {
    const Item& item = state.items[index];
    if (!is_logic_family_item(item) || !item.context_version_id) continue;
    if (auto context = add_logic_context(connection, state, *item.context_version_id); !context) return context;
  }
  if (state.document) {
    // A copy, so the loop does not depend on a part of the state that is being filled while it
    // runs.
    const std::vector<ProofRef> proofs = state.document->proofs;
    for (const ProofRef& ref : proofs) {
      auto proof = store_read_logic_proof(connection, state.notebook_id, ref.version_id);
      if (!proof) return std::unexpected(std::move(proof.error()));
      if (auto collected = store_collect_logic_proof(connection, state, std::move(*proof)); !collected) {
        return collected;
      }
    }
  }
  if (!core::json_given_not_null(requested)) return {};
  // Three cases are told apart: a proofRef that is absent or null asks for nothing more, one that
  // was given but could not be read is invalid_data, and a readable one is collected.
  if (!requested->value) return std::unexpected(invalid_data_error());
  const ProofRef* ref = &*requested->value;
  auto proof = store_read_logic_proof(connection, state.notebook_id, ref->version_id);
  if (!proof) return std::unexpected(std::move(proof.error()));
  if (proof->proof_id != ref->proof_id) {
    return std::unexpected(invalid_request_error("The proof identity does not match its version."));
  }
  // If the document lists the requested version too, it is already in the state and this adds
  // nothing.
  return store_collect_logic_proof(connection, state, std::move(*proof));
}

Result<bool> store_is_logic_item(StoreConnection& connection, const ItemVersionArguments& ids) {
  return store_names_item_of_family(connection, ids, kLogicFamilyId);
}

Result<ItemReviewInput> store_load_logic_item_review(StoreConnection& connection, const ReviewLoadRequest& request) {
  auto review = store_load_item_review(connection, request);
  if (!review) return review;
  // The proofs must be in the state before the review is returned: load_requested_proof looks up
  // the requested version there and has no other place to find it.
  if (auto resolved = store_resolve_logic_proof_refs(connection, review->state, request.payload.proof_ref);
      !resolved) {
    return std::unexpected(std::move(resolved.error()));
  }
  return review;
}

// ---------------------------------------------------------------------------
// Reading.

Result<LogicModelPage> store_list_logic_models(StoreConnection& connection, const LogicModelPageRequest& request) {
  auto notebook_id = read_notebook_member(connection, request.notebook_id);
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  return list_models(connection, *notebook_id, request.cursor);
}

Result<json> store_read_logic_model(StoreConnection& connection, const ItemVersionArguments& ids) {
  auto notebook_id = read_notebook_member(connection, ids.notebook_id);
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  auto version_id = require_text_member(ids.version_id, "versionId");
  if (!version_id) return std::unexpected(std::move(version_id.error()));
  return store_read_record_json(connection, "logic_models", *notebook_id, *version_id);
}

Result<LogicProofRecords> store_read_logic_proof_records(StoreConnection& connection,
                                                         const ReviewLoadRequest& request) {
  auto notebook_id = read_notebook_member(connection, request.ids.notebook_id);
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  auto loaded = load_requested_proof(connection, request);
  if (!loaded) return std::unexpected(std::move(loaded.error()));
  // Judged by the notebook's stored head document and not by the review's state, so it tells
  // whether the proof still stands in what is stored now.
  auto current = proof_dependencies_current(connection, *notebook_id, loaded->proof);
  if (!current) return std::unexpected(std::move(current.error()));
  auto check = store_read_latest_logic_check(connection, *notebook_id, loaded->ref);
  if (!check) return std::unexpected(std::move(check.error()));
  auto view = store_read_logic_view(connection, *notebook_id);
  if (!view) return std::unexpected(std::move(view.error()));
  return LogicProofRecords{std::move(*loaded), *current, std::move(*check), std::move(*view)};
}

Result<std::optional<json>> store_read_latest_logic_check(StoreConnection& connection, std::string_view notebook_id,
                                                          const ProofRef& proof) {
  auto row = store_query_row_if_any<std::string>(connection, kSelectLatestCheck, {notebook_id, proof.version_id});
  if (!row) return std::unexpected(storage_error_to_app_error(std::move(row.error())));
  // A proof version that was never checked gives an empty optional, which keeps it apart from a
  // failed read.
  if (!*row) return std::optional<json>();
  auto check = parse_stored_json(std::get<0>(**row));
  if (!check) return std::unexpected(std::move(check.error()));
  return std::optional<json>(std::move(*check));
}

Result<LogicItemRecords> store_read_logic_item_records(StoreConnection& connection, const ReviewLoadRequest& request) {
  auto notebook_id = require_text_member(request.ids.notebook_id, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  auto version_id = require_text_member(request.ids.version_id, "versionId");
  if (!version_id) return std::unexpected(std::move(version_id.error()));
  auto read = store_read_shared_math_item(connection, "math_items", *notebook_id, *version_id);
  if (!read) return std::unexpected(std::move(read.error()));
  const Item& item = **read;
  if (!item.context_version_id) return std::unexpected(invalid_request_error("The formula has no context."));
  auto context = store_read_logic_context(connection, *notebook_id, *item.context_version_id);
  if (!context) return std::unexpected(std::move(context.error()));
  LogicItemRecords records{item, std::move(*context), std::nullopt};
  // Without a proofRef the records stay at the item and its context; with one the whole review is
  // loaded, and its refusal fails the entire read.
  if (request.proof_ref) {
    auto loaded = load_requested_proof(connection, request);
    if (!loaded) return std::unexpected(std::move(loaded.error()));
    records.proof = std::move(*loaded);
  }
  return records;
}

// Collects the assumptions in force at a block, from the outermost inwards. An empty optional
// means the target is not in this block; an empty list means it was found with nothing assumed. If
// the root assumes p and holds blocks A (assuming q) and B (assuming r), the target B gives p, r:
// A's q was read, but A's call found no target and its list is dropped.
Result<std::optional<std::vector<std::shared_ptr<const Item>>>> store_collect_open_assumptions(
    StoreConnection& connection, std::string_view notebook_id, const ProofBlock& block,
    std::string_view target_block_id) {
  using Open = std::vector<std::shared_ptr<const Item>>;
  Open open;
  // Added before the target is compared, so a block's own assumption counts as open inside that
  // block.
  if (block.assumption) {
    auto item = store_read_shared_math_item(connection, "math_items", notebook_id, block.assumption->version_id);
    if (!item) return std::unexpected(std::move(item.error()));
    open.push_back(std::move(*item));
  }
  if (block.id == target_block_id) return std::optional<Open>(std::move(open));
  for (const ProofEntry& entry : block.entries) {
    const auto* nested = std::get_if<ProofBlock>(&entry);
    if (nested == nullptr) continue;
    auto inner = store_collect_open_assumptions(connection, notebook_id, *nested, target_block_id);
    if (!inner) return inner;
    if (*inner) {
      // The inner list goes after this block's own assumption, which keeps the order from outside
      // inwards, and the search ends without looking at later siblings.
      open.insert(open.end(), std::make_move_iterator((*inner)->begin()), std::make_move_iterator((*inner)->end()));
      return std::optional<Open>(std::move(open));
    }
  }
  return std::optional<Open>();
}

Result<LogicQuestionRecords> store_read_logic_question(StoreConnection& connection, std::string_view notebook_id,
                                                       const ProofRef& ref,
                                                       const std::optional<std::string>& step_id) {
  auto proof = store_read_logic_proof(connection, notebook_id, ref.version_id);
  if (!proof) return std::unexpected(std::move(proof.error()));
  if (proof->proof_id != ref.proof_id) {
    return std::unexpected(invalid_request_error("This proof identity differs from its version."));
  }
  auto context = store_read_logic_context(connection, notebook_id, proof->context_version_id);
  if (!context) return std::unexpected(std::move(context.error()));
  auto premises = store_read_items_by_ref(connection, notebook_id, proof->premises);
  if (!premises) return std::unexpected(std::move(premises.error()));
  std::shared_ptr<const Item> goal;
  if (proof->goal) {
    auto item = store_read_shared_math_item(connection, "math_items", notebook_id, proof->goal->version_id);
    if (!item) return std::unexpected(std::move(item.error()));
    goal = std::move(*item);
  }

  std::optional<LogicQuestionLine> line;
  if (step_id) {
    // Lines are stored per notebook, so reading the id alone would also find another proof's line;
    // being in this version's tree is what ties it to the question.
    if (!proof_tree_contains_line(proof->root, *step_id)) {
      return std::unexpected(invalid_request_error("This line does not belong to the captured proof version."));
    }
    auto step = store_read_shared_working_step(connection, "math_steps", notebook_id, *step_id);
    if (!step) return std::unexpected(std::move(step.error()));
    const json& logic = (*step)->logic ? **(*step)->logic : core::json_null();
    const std::string* block_id = core::json_text_member(logic, "blockId");
    auto open = store_collect_open_assumptions(connection, notebook_id, proof->root,
                                               block_id != nullptr ? std::string_view(*block_id) : "");
    if (!open) return std::unexpected(std::move(open.error()));
    const std::string* concluded =
        core::json_text_member(core::json_member_or_null((*step)->conclusion, "ref"), "versionId");
    // An explained line must have a conclusion that names an item version; without one the whole
    // question is refused, even though the proof itself was read.
    if (concluded == nullptr) return std::unexpected(invalid_request_error("Missing versionId."));
    auto item = store_read_shared_math_item(connection, "math_items", notebook_id, *concluded);
    if (!item) return std::unexpected(std::move(item.error()));
    line = LogicQuestionLine{.step = std::move(*step), .conclusion = std::move(*item), .open_assumptions = {}};
    // When no block of the tree matches, the line keeps its empty list and the question is still
    // answered.
    if (*open) line->open_assumptions = std::move(**open);
  }
  auto check = latest_check_or_null(connection, notebook_id, ref);
  if (!check) return std::unexpected(std::move(check.error()));
  return LogicQuestionRecords{.proof = std::move(*proof),
                              .context = std::move(*context),
                              .premises = std::move(*premises),
                              .goal = std::move(goal),
                              .check = std::move(*check),
                              .line = std::move(line)};
}

Result<std::vector<json>> strip_logic_model_interpretation(const std::vector<std::string>& texts,
                                                           std::size_t page_size) {
  std::vector<json> models;
  // Texts beyond the page are not even parsed, so a damaged extra row does not spoil the page
  // before it.
  for (std::size_t index = 0; index < texts.size() && index < page_size; ++index) {
    auto model = parse_stored_json(texts[index]);
    if (!model) return std::unexpected(std::move(model.error()));
    // Checked before the erase, which throws on a value such as text or a number. One bad record
    // refuses the whole page.
    if (!model->is_object()) return std::unexpected(invalid_data_error());
    // The list goes without interpretations; store_read_logic_model returns a single model with
    // its own.
    model->erase("interpretation");
    models.push_back(std::move(*model));
  }
  return models;
}

}  // namespace kelvra::app

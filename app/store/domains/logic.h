#pragma once

// The stored records of the logic workspace: proof versions, the models they
// were checked against, evidence and checks of logic computations, and the
// records the reads of a proof version or a logic item are answered from
// (the answers themselves are built in app/foundation/logic/reads.h, after
// the store is let go). A proof version holds no formula
// itself: its premises, goal and block assumptions name math item versions,
// its lines are working steps named by id and its signature is a logic
// context version. Every record is appended once and never changed.
//
// The loaders add to a loaded state only what is not there yet (the first
// copy of every record stays), and a failed load leaves a state the caller
// discards. Apart from store_record_logic_command, which records one
// computation in a transaction of its own, nothing here commits: every write
// runs inside the caller's transaction.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/logic_json.h"
#include "app/json/logic_model_page_request.h"
#include "app/json/logic_operation_request.h"
#include "app/json/question_context_json.h"
#include "app/json/received_command.h"
#include "app/json/review_load_request.h"
#include "app/store/document_change.h"
#include "app/store/item_review_store.h"
#include "app/store/sql.h"
#include "core/json/argument_codecs.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// One page of list_logic_models holds at most this many models; one row more
// is read only to tell whether an older page exists.
inline constexpr std::size_t kLogicModelPageSize = 50;

// ---------------------------------------------------------------------------
// Writing.

// Writes the change's logic part, in this order: its model records
// (objects, each with a text `id`), its logic contexts, its proof versions,
// then the proof the logic view selects. Each model a proof cites must be
// stored (this change's own models count) with the cited modelId and the
// proof's exact context: else invalid_request "Use a model of this proof's
// exact signature.". Each record text is at most 262,144 bytes (result_limit
// "This logic record exceeds 256 KiB."). The selection is checked against
// the current document, so it runs after the document head moved. The first
// failure is returned; the caller rolls back.
Result<void> store_write_logic_changes(StoreConnection& connection, std::string_view notebook_id,
                                       const MathDocumentChange& change);

// Records the computed answer of check_logic_proof or save_logic_model with
// the command's receipt, in one deferred transaction of its own, and answers
// what goes back to the front end. A command id already recorded with these
// arguments answers the first answer and writes nothing; with other
// arguments it is command_conflict. A model the check found is stored and
// cited as `modelRef`; save_logic_model answers the model it stored; any
// other command stores its evidence and, for check_logic_proof, a check
// record citing it. A failure leaves nothing behind.
Result<nlohmann::json> store_record_logic_command(StoreConnection& connection, std::string_view command,
                                                  const LogicOperationRequest& received, nlohmann::json answer);

// ---------------------------------------------------------------------------
// Loading a review.

// Adds to the state the logic contexts of its logic items, every proof
// version the current document lists (each with what it cites) and the
// version `requested` names (none or null: none). A requested value that
// is not a ProofRef is invalid_data; a version of another proof
// invalid_request "The proof identity does not match its version.".
Result<void> store_resolve_logic_proof_refs(StoreConnection& connection, MathDocumentState& state,
                                            const std::optional<core::JsonGiven<ProofRef>>& requested);

// Adds one proof version with its context, its line steps and every item
// version it cites (premises, goal, block assumptions, each line's
// conclusion and premises). A line step whose logic.proofId is not the
// proof's is invalid_request "This line belongs to another proof."; an item
// version of another item than the reference's "This formula reference
// names another item.".
Result<void> store_collect_logic_proof(StoreConnection& connection, MathDocumentState& state, Proof proof);

// Whether the item version `versionId` of notebook `notebookId` has the
// family id "logic-v1" (its version is not looked at).
Result<bool> store_is_logic_item(StoreConnection& connection, const ItemVersionArguments& ids);

// The review of a request as store_load_item_review loads it, with the proof
// version named by `proofRef` of its payload.
Result<ItemReviewInput> store_load_logic_item_review(StoreConnection& connection, const ReviewLoadRequest& request);

// ---------------------------------------------------------------------------
// Reading.

// One page of list_logic_models: the models as stored, newest first, without
// their `interpretation`, and the rowid of the page's last model when an
// older page exists.
struct LogicModelPage {
  std::vector<core::JsonBox> models;
  std::optional<std::int64_t> next_cursor;
};

// The proof version the `proofRef` of a request's arguments names, with the review it was
// loaded in (store_load_logic_item_review of the request).
struct LogicRequestedProof {
  ItemReviewInput review;
  ProofRef ref;
  Proof proof;
};

// What read_logic_proof shows of a proof version: the version in its review
// (its context, line steps and cited items), whether its dependencies are
// current (the current document lists it and grounds every premise and the
// goal), its newest check record (none without one) and the logic view
// state.
struct LogicProofRecords {
  LogicRequestedProof requested;
  bool dependencies_current = false;
  std::optional<core::JsonBox> check;
  core::JsonBox view_state;
};

// One logic item with its context, and the proof the request's `proofRef`
// member names (none without the member).
struct LogicItemRecords {
  Item item;
  LogicContext context;
  std::optional<LogicRequestedProof> proof;
};

// One page of the notebook's models (`notebookId`); `cursor` is the rowid
// the page starts below, anything but a positive integer the newest model.
Result<LogicModelPage> store_list_logic_models(StoreConnection& connection, const LogicModelPageRequest& request);

// The model version `versionId` of notebook `notebookId`, as stored.
Result<nlohmann::json> store_read_logic_model(StoreConnection& connection, const ItemVersionArguments& ids);

// The records of the proof read of `proofRef` in notebook `notebookId`. A
// `proofRef` that does not read is invalid_data; a version the review did
// not load is invalid_request "This proof is unavailable.".
Result<LogicProofRecords> store_read_logic_proof_records(StoreConnection& connection, const ReviewLoadRequest& request);

// The newest check record of the proof version (by its versionId alone), or
// none.
Result<std::optional<nlohmann::json>> store_read_latest_logic_check(StoreConnection& connection,
                                                                    std::string_view notebook_id,
                                                                    const ProofRef& proof);

// The logic item `versionId` of notebook `notebookId` with its context (an
// item without one is invalid_request "The formula has no context."), and
// with a `proofRef` member the proof it names, loaded as
// store_read_logic_proof_records loads it.
Result<LogicItemRecords> store_read_logic_item_records(StoreConnection& connection, const ReviewLoadRequest& request);

// The stored records a question about a proof version, or about one of its
// lines, is answered from: the version (which must carry the reference's
// proofId), its context, premises, goal and newest check, and for a line,
// which must be one of the version's, its step, the item it concludes and
// the assumptions open at it. The facts are built from them by
// logic_question_facts (app/foundation/logic/reads.h). Reads only.
struct LogicQuestionLine {
  std::shared_ptr<const Step> step;
  std::shared_ptr<const Item> conclusion;
  std::vector<std::shared_ptr<const Item>> open_assumptions;  // outermost first
};
struct LogicQuestionRecords {
  Proof proof;
  LogicContext context;
  std::vector<std::shared_ptr<const Item>> premises;
  std::shared_ptr<const Item> goal;  // null when the proof has none
  core::JsonBox check;               // the newest check record, or null
  std::optional<LogicQuestionLine> line;
};
Result<LogicQuestionRecords> store_read_logic_question(StoreConnection& connection, std::string_view notebook_id,
                                                       const ProofRef& proof,
                                                       const std::optional<std::string>& step_id);

// The assumption items of the blocks from `block` down to the block
// `target_block_id`, outermost first; none when no block under `block` has
// that id. A block without an assumption adds nothing.
Result<std::optional<std::vector<std::shared_ptr<const Item>>>> store_collect_open_assumptions(
    StoreConnection& connection, std::string_view notebook_id, const ProofBlock& block,
    std::string_view target_block_id);

// The stored texts of a page of models as values without their
// `interpretation`: at most `page_size` of them. A text that is not a JSON
// object is invalid_data.
Result<std::vector<nlohmann::json>> strip_logic_model_interpretation(const std::vector<std::string>& texts,
                                                                     std::size_t page_size);

}  // namespace kelvra::app

#pragma once

// A logic proof is checked against its context: the LogicContext version
// that records the signature its formulas share. Here a context is made from
// a confirmed signature, a batch of proposed logic lines is answered for
// review, a stored proof version becomes the kernel's proof input, a
// request's proof reference is resolved (and found stale), and a proof
// version is taken out of the document with what only it used.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/logic_request.h"
#include "app/json/batch_json.h"
#include "app/json/logic_json.h"
#include "app/json/math_document_json.h"
#include "core/logic/proof.h"

namespace kelvra::app {

// The first record of the list whose `id` is the text, or null.
template <typename Records>
const typename Records::value_type* find_named_entry(const Records& records, std::string_view id) {
  for (const auto& record : records) {
    if (record.id == id) return &record;
  }
  return nullptr;
}

// A new context of kind "logic" over the signature (a list of symbols,
// else invalid_data; a signature the engine refuses answers its error), with
// a fresh id and scope id, the profile {id "logic-classical-v1", version 1},
// the domain {kind "objects", nonempty true} and the correspondence
// {id "mu-pfl-logic-bridge-v1", version 1}.
Result<LogicContext> new_logic_context(std::string_view notebook_id, const nlohmann::json& signature);

// The review answer of a batch of proposed logic lines, read in a new
// context over the request's `signature` with the request's `choices` laid
// over the lines by position: batchId, baseDocumentId, draftVersionId, items
// (one row each, a line that does not read with its diagnostic), draftText
// (the lines' own texts joined by line feeds) and segmentation. Nothing is
// stored: the context exists only in the answer.
Result<nlohmann::json> segment_logic_batch(const Batch& batch, const LogicRequest& request);

// The kernel's input of a stored proof version: its context's signature
// ("The recorded logic context is unavailable." without it), its premises
// by version id, its goal, its root block and goal step. The first failure
// is answered.
Result<core::logic::ProofInput> load_item_logic_context(const MathDocumentState& state, const Proof& proof);

// The proof version the request's `proofRef` names: it must read
// (invalid_data), be a current proof of the document (stale_proof "The
// proof changed. Reopen the current version.") and be loaded
// (invalid_request "Select a proof in this notebook.").
Result<const Proof*> resolve_proof_ref(const MathDocumentState& state, const LogicRequest& request);

// Takes out of the document what the old proof version used and the new
// one (none when the proof is removed) no longer does: the step ids of its
// lines, and from the items its assumption items, its lines' conclusion
// items (of the steps in `steps`) and, when replaced, the premises and goal
// the new version dropped. A removed proof's premises and goal stay. A
// conclusion item that a line of the new version still concludes with (a
// line copied onto a new step when what it rests on moved) stays too; the
// new version's lines are looked up among `pending` before `steps`.
void detach_proof_from_document(std::span<const Step> steps, Document& document, const Proof& old_version,
                                const Proof* new_version, std::span<const Step> pending = {});

}  // namespace kelvra::app

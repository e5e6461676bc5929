#pragma once

// edit_logic_proof: one action applied to the current version of a proof,
// which makes the proof's next version. The action may rebase the lines
// onto new premise versions, open, remove or reorder blocks and lines,
// choose the goal line, change the argument's signature, premises, goal and
// models, or write a line (proof_line_edits.h). The edited proof then takes
// what only its old version used out of the document, moves to the end of
// the document's proofs and is selected.

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/logic_request.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"

namespace kelvra::app {

// The request is {proofRef, action}. The proof version must be a current
// one of the document (`resolve_proof_ref`) and its context loaded
// (invalid_request "The proof's signature is unavailable."); the action is
// read whole (`read_proof_edit_action`) before it is applied.
Result<void> edit_logic_proof(const MathDocumentState& state, const LogicRequest& request, Document& document,
                              MathDocumentChange& change);

}  // namespace kelvra::app

#pragma once

// A stored proof does not hold its lines: its blocks name working steps of
// the math document by id, and each step says what its line says (the
// conclusion item, the rule, and in its `logic` evidence the citations,
// subproofs and arguments). Here a stored block becomes the kernel's block,
// and the lines of a proof are retained as new working steps when what they
// rest on changes: new premise versions (a rebase) or a revised line.

#include <map>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/logic_request.h"
#include "app/json/logic_json.h"
#include "app/json/math_document_json.h"
#include "app/json/question_context_json.h"
#include "app/store/document_change.h"
#include "core/logic/proof.h"

namespace kelvra::app {

// The kernel's block of a stored block, entries in order. A line's step
// must be in the state ("A proof line is unavailable.") with logic evidence
// ("This line has no logical scope."), its citations must read, and its
// subproofs must be a list of subproofs (invalid_data, an absent list
// included). A line whose conclusion item is missing or unread has no
// formula: the kernel rejects it and checks the rest. The rule id counts
// only under the profile "logic-classical-v1"; its version is a whole
// number capped at 255, else 0. After the entries, a block's assumption item
// must be found and read. The first fault ends the call.
Result<core::logic::Block> logic_build_proof_block(const MathDocumentState& state, const ProofBlock& block);

// Which lines of a proof get a new working step.
enum class RetainedLines {
  // Every line: the proof moves onto new premise versions.
  All,
  // Only the lines resting on a line that already moved: those whose step
  // citation or subproof conclusion names a step id of the mapping (which
  // arrives holding the revised line, old id → new id). Each copy joins the
  // mapping, so the lines resting on it follow in turn, and its premises
  // are resolved again from its rewritten citations.
  Dependents,
};

// Copies the proof's retained lines, entries in document order. Each copy
// gets a fresh id, the context's id as its context version and no evidence
// ids; in its logic evidence, premise citations of a mapped version cite
// the mapped item, and step citations and subproof conclusions of a mapped
// step name its copy; with every line, `premises` entries of a mapped
// version are replaced too. The old id leaves the document's working steps,
// the new id is appended there and written into the tree in its place, the
// copy is appended to the change's steps and old → new to `step_ids`.
// Steps are looked up among the change's steps before the state's; one in
// neither is invalid_request "A retained step is missing.". The goal step
// follows its line; with every line retained a goal line that was not is
// cleared. A failure leaves what was processed before it changed; the edit
// that called fails whole.
Result<void> logic_retain_proof_steps(Proof& proof, const MathDocumentState& state, Document& document,
                                      MathDocumentChange& change, const LogicContext& context,
                                      const std::map<std::string, ItemRef>& premise_mapping,
                                      std::map<std::string, std::string>& step_ids, RetainedLines lines);

// The rebase of a proof onto the request's `premiseMapping` ([{from, to}],
// each an item reference; a later `from` version replaces an earlier one):
// not a list is invalid_request "Confirm the old-to-new premise mapping.";
// a reference that does not read is invalid_data; a `from` not in the state
// is not_found; a `to` that is not one of the proof's premises is
// invalid_request "Map to an exact current premise.". Then every line is
// retained under the mapping and the goal step follows its line.
Result<void> apply_premise_mapping(const MathDocumentState& state, Proof& proof, Document& document,
                                   MathDocumentChange& change, const LogicContext& context,
                                   const LogicRequest& request);

}  // namespace kelvra::app

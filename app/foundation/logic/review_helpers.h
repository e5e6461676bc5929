#pragma once

// The per-element work of reviewing logic lines and reading proofs: one row
// of a batch review, the citations of a line as the front end sends them and
// as a guide case proposes them, the premise formulas of a proof, and a list edit of item references.

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/logic_json.h"
#include "app/json/logic_review_line.h"
#include "app/json/question_context_json.h"
#include "core/json/json_box.h"
#include "core/logic/formula.h"
#include "core/logic/proof.h"

namespace kelvra::app {

// One row of a logic batch review for the line proposed at `position`,
// keys sorted. Its text is read over the context's signature under the
// line's scope. A row that reads:
//   index, text, meaning, notation (LaTeX), context, sources, diagnostic null;
// one that does not: index, text, meaning null, context, sources, and the
// reading error as diagnostic {code, message}. Never fails: one bad line
// must not sink the batch.
nlohmann::json review_proposed_logic_item(std::size_t position, ProposedLogicLine line, const LogicContext& context);

// A stored review's proposals laid beside the student's choices by
// position, as many as the shorter list holds: each proposal copied, its
// `text` replaced (or added) by the choice's text when it gives one, with the
// choice's mode.
std::vector<std::pair<nlohmann::json, std::string>> logic_pair_proposals_with_choices(
    std::span<const nlohmann::json> proposals, std::span<const LogicRowChoice> choices);

// The kernel's citations of a line's citation objects, in order: "premise"
// takes the `versionId` of its `itemRef`, "assumption" its `blockId`,
// "step" its `stepId` (each a required text: invalid_request "Missing
// <name>."); any other kind, or one that is no text, is invalid_request
// "Unknown citation kind.". The first failure is answered.
Result<std::vector<core::logic::Citation>> read_line_citations(std::span<const nlohmann::json> citations);

// The kernel's citations of a guide case's proposed line, in order: a
// "premise" names its premise by the `versionId` of its `itemRef`, which
// must be a text (invalid_guide_format "Cite an exact premise version.");
// any other citation is read whole as a stored citation, and one that does
// not read is invalid_data. The first failure is answered.
Result<std::vector<core::logic::Citation>> logic_guide_read_citations(std::span<const nlohmann::json> citations);

// (premise version id, formula) for each premise in order, each found in the
// state and read as a logic item; the first failure is answered.
Result<std::vector<std::pair<std::string, core::logic::Formula>>> logic_premise_formulas(
    const std::vector<ItemRef>& premises, const MathDocumentState& state);

// The candidates, in order, that equal no present reference (both ids).
std::vector<ItemRef> item_refs_not_in(const std::vector<ItemRef>& candidates, const std::vector<ItemRef>& present);

// The models of a proof without every value equal, as JSON, to the model
// reference (null removes the nulls); the rest keep their order.
std::vector<core::JsonBox> remove_equal_model_refs(std::vector<core::JsonBox> models,
                                                   const nlohmann::json& model_ref);

}  // namespace kelvra::app

#pragma once

// What the probability workspace and the tutor are shown of one probability
// item: the item with its recorded context and specification, the
// specification's name in LaTeX, the input values, what a result depends
// on, and a selected run, input or operation result for a question; and the
// few words on each operation's arguments a guide's model reads. Reads only;
// each computation runs under a two-second budget of its own, never the
// caller's. Failures of the item's mathematics travel inside the workspace,
// so it can still show the item.

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/item_request.h"
#include "app/json/linked_item_state.h"

namespace kelvra::app {

// What a question about a probability item is told it is looking at.
inline constexpr std::string_view kAcceptedProbabilityState = "accepted-probability";

// The workspace of the request's item (`item`, optional
// `contextVersionId`): its capability (views "model", "space", "events",
// "distribution", "trials", "working", "connections"), context, whether the
// current document lists it, captured inputs, the item, notation (the name
// as \text{...}), specification and input values. The blocking diagnostic
// is the input values' refusal (the values are then {}), else the item's
// interpretation diagnostic; with one, the status is "unavailable". A
// specification that does not read gives only the capability (its failure,
// "unavailable"), context, item and notation (the authored text). The item
// and context lookups' and the captured context's refusals fail the call.
Result<ProbabilityItemState> probability_item_workspace(const MathDocumentState& workspace, const ItemRequest& request);

// The question context of the request's item: {inputs, interpretationState
// "accepted-probability", notation, specification, values} copied from the
// workspace (null where it has none), and with a selection also `selection`
// unchanged and what it selects. A "trial" selection names a saved run of
// this item version and context (invalid_request "Choose a run from the
// captured model.", "Wait for the saved terminal run." while pending):
// `selectedRun` and `modelResults`, the model's own answer for each of the
// run's measurements. An "input" selection selects the value of its
// `inputId` ("Choose an input.", "Choose an input of this item."). Any other
// kind re-runs its `arguments` on the request's item and selects what its
// `resultPath` (a JSON Pointer) names in the result, with `operationResult`
// the whole result.
Result<nlohmann::json> probability_selection_question_context(const MathDocumentState& workspace,
                                                              const ItemRequest& request,
                                                              const std::optional<nlohmann::json>& selection);

// Argument name -> a few words, for one operation name matched whole, byte
// for byte; any other name (the claim check among them) gets `claim`.
nlohmann::json probability_operation_argument_hints(std::string_view operation);

}  // namespace kelvra::app

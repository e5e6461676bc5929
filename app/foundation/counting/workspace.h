#pragma once

// What the counting workspace and the tutor are shown of one counting item:
// the item with its recorded context and specification, the specification's
// name in LaTeX, the parameter values, what a result depends on, and a
// selected parameter or operation result for a question; and the few words
// on each operation's arguments a guide's model reads. Reads only; each
// computation runs under a two-second budget of its own, never the caller's.
// Failures of the item's mathematics travel inside the workspace, so it can
// still show the item.

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/item_request.h"
#include "app/json/linked_item_state.h"

namespace kelvra::app {

// What a question about a counting item is told it is looking at.
inline constexpr std::string_view kAcceptedCountingState = "accepted-counting";

// The workspace of the request's item (`item`, optional
// `contextVersionId`): its capability (views "model", "outcomes",
// "reasoning", "working", "connections"), context, whether the current
// document lists it, captured inputs, the item, notation (the name as
// \text{...}), specification and parameter values. The blocking diagnostic
// is the parameter values' refusal (the values are then {}), else the
// item's interpretation diagnostic; with one, the status is "unavailable".
// A specification that does not read gives only the capability (its
// failure, "unavailable"), context, item and notation (the authored text).
// The item and context lookups' and the captured context's refusals fail
// the call.
Result<CountingItemState> counting_item_workspace(const MathDocumentState& workspace, const ItemRequest& request);

// The question context of the request's item: {inputs, interpretationState
// "accepted-counting", notation, specification, values} copied from the
// workspace (null where it has none), and with a selection also `selection`
// unchanged and `selectedResult`. A selection of kind "parameter" selects
// the value of its `parameterId` (invalid_request "Choose an input." without
// a text id, "Choose an input of this item." when no value has it); any
// other kind re-runs its `arguments` on the request's item and selects what
// its `resultPath` names in the result, with `operationResult` the whole
// result (the refusals of the integer workspace's operation selection).
Result<nlohmann::json> counting_selection_question_context(const MathDocumentState& workspace,
                                                           const ItemRequest& request,
                                                           const std::optional<nlohmann::json>& selection);

// Argument name -> a few words, for one operation name matched whole, byte
// for byte: the tree, count, outcome and order-group operations name their
// node `nodeId`; any other name (the claim check among them) gets `claim`.
nlohmann::json counting_operation_argument_hints(std::string_view operation);

}  // namespace kelvra::app

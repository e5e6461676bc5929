#pragma once

// What the integer workspace and the tutor are shown of one integer item:
// the item with its recorded context, the investigation and its inputs in
// LaTeX, the input values, what a result depends on, and a selected input or
// operation result for a question. Reads only; each call runs under a
// two-second budget of its own, never the caller's. Failures of the item's
// mathematics travel inside the state, so the workspace can still show the
// item.

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/item_request.h"
#include "app/json/linked_item_state.h"

namespace kelvra::app {

// What a question about an integer item is told it is looking at.
inline constexpr std::string_view kAcceptedIntegersState = "accepted-integers";

// The state of the request's item (`item`, optional `contextVersionId`):
// its capability (views "numbers", "factors", "euclid", "remainders",
// "working", "connections"), context, whether the current document lists
// it, captured inputs, the item, notation, specification and input values.
// The blocking diagnostic is the item's interpretation diagnostic
// (missing_dependency too) when the values resolve, else the resolution's
// refusal (and the values are {}); with one, the status is "unavailable".
// An investigation that does not read gives only the capability (its
// failure, "unavailable"), context, item and notation (the authored text).
// The item and context lookups' and the snapshot's refusals fail the call.
Result<IntegerItemState> read_integer_item_state(const MathDocumentState& workspace, const ItemRequest& request);

// The question context of the request's item: {inputs, interpretationState
// "accepted-integers", notation, specification, values} copied from the
// state (null where the state has none), and with a selection also
// `selection` unchanged and `selectedResult`. A selection of kind "input"
// selects the state's value entry of its `inputId` (invalid_request "Choose
// an input." without a text id, "Choose an input of this item." when no
// entry has it). Any other kind re-runs its `arguments` (an object, else
// "Supply the selected operation arguments."; naming `item`, `notebookId`,
// `profile` or `contextId`, even as null, is "A selection cannot replace its
// captured target.") on the request's item under a fresh budget, whose
// refusal fails the call, and selects the value its `resultPath` (a JSON
// Pointer; none or no text: the whole result; over 512 bytes "The selected
// result path is too long.") names in the `result` ("Choose a value within
// the selected result." when it names nothing); `operationResult` is then
// the whole `result`.
Result<nlohmann::json> read_integer_selection_context(const MathDocumentState& workspace, const ItemRequest& request,
                                                      const std::optional<nlohmann::json>& selection);

}  // namespace kelvra::app

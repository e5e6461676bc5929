#pragma once

// What the sequence workspace and the tutor are shown of one sequence item:
// the item with its recorded context, the definition and its notation, the
// parameter values, whether every term has a value, what a result depends
// on, and a selected term or sum computed for a question. Reads only; each
// call runs under a two-second budget of its own, never the caller's, so a
// view is never cut short by the request that asked for it. Failures of the
// mathematics travel inside the answer, so the workspace can still show the
// item; only lookups that find nothing fail the call.

#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/item_request.h"
#include "app/json/sequences_item_json.h"

namespace kelvra::app {

// What a question about a sequence item is told it is looking at.
inline constexpr std::string_view kAcceptedSequenceState = "accepted-sequence";

// The state of the request's item (`item`, optional `contextVersionId`).
// The blocking diagnostic is the item's interpretation diagnostic when the
// values resolve, else the resolution's refusal (and the values are none);
// with one, the capability is "unavailable" and the totality's outcome
// "unavailable" with its message as the detail. A definition that does not
// read gives only the capability (its diagnostic the reader's refusal), the
// context, the item and its authored text as the notation. The item and
// context lookups' and the snapshot's refusals fail the call.
Result<SequenceItemState> read_sequence_item_state(const MathDocumentState& workspace, const ItemRequest& request);

// The question context of the request's item: {inputs, interpretationState
// "accepted-sequence", notation, specification, totality, values} copied from
// the state (null where the state has none), and with a selection (a JSON
// object tagged "term" {index}, "range" {from, count} or "prefix" {count},
// an absent member read as null) also `selection` unchanged and
// `selectedResult`: the operation's `result`, or {diagnostic, status
// "unavailable"} when it is refused. A prefix starts at the definition's
// first index. invalid_request "Choose a sequence term, range or prefix." for
// any other kind; the state's refusals pass through.
Result<nlohmann::json> read_sequence_selection_context(const MathDocumentState& workspace, const ItemRequest& request,
                                                       const std::optional<nlohmann::json>& selection);

}  // namespace kelvra::app

#pragma once

// One operation of the counting engine on a counting item in its recorded
// context, with long results in pages. Every cursor an answer hands out is
// bound to the view it pages through (the item version, its context, the
// operation, the node and the prefix) by a fingerprint, so a cursor sent
// back for another view, or after an edit, is refused rather than read as
// an offset into something else.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/finite_items/finite_items.h"
#include "app/json/counting_json.h"
#include "app/json/item_request.h"
#include "app/json/math_document_json.h"
#include "core/budget.h"
#include "core/counting/specification.h"

namespace kelvra::app {

// What a counting answer past 256 KiB (compact text) is refused with.
inline constexpr std::string_view kCountingResultLimitMessage =
    "The counting result exceeds 256 KiB. Choose a smaller window.";

// The lower-case hexadecimal SHA-256 of the compact sorted-key text of
// {context, item (its reference), nodeId, operation, prefix, version 1},
// `nodeId` and `prefix` taken from the request (null when absent).
// `written_context` is the context as wire_write_counting_context_value
// writes it. invalid_data when the object cannot be written.
Result<std::string> counting_view_fingerprint(const Item& item, const nlohmann::json& written_context,
                                              std::string_view operation, const ItemRequest& request);

// The counting items' readers, values and engine on the road of every
// finite model.
const FiniteItemFamily<CountingContext, core::CountingSpecification>& counting_item_family();

// One counting operation on the request's item, answered as its record (the
// request, its inputs: the captured context, the operation, the counting
// profile and the engine's result); a `nextCursor` object of the result
// carries the view's `fingerprint`. A `cursor` (null: none) must carry that
// fingerprint, and its `offset` (null when it has none) replaces the
// request's. Refusals in order: the item lookup; the item's interpretation
// diagnostic unless it is missing_dependency; the specification; the
// context; the parameter values' profile check; a `contextId` present (null
// too) and not the context's id as text (invalid_request "The requested
// context differs from this immutable item."); "Missing operation."; the
// fingerprint; a cursor of another view (invalid_request "This cursor
// belongs to another captured counting view."); the engine's failures with
// their code and message; the budget checked once more unless the result or
// its total is partial; the captured context; result_limit past 262,144
// bytes.
Result<ItemOperationAnswer> run_counting_operation(const MathDocumentState& workspace, const ItemRequest& request,
                                                   core::ComputationBudget& budget);
// The same operation given the request's captured context, as
// load_counting_item_context answered it (with its text), which the answer
// then holds.
Result<ItemOperationAnswer> run_counting_operation_on_inputs(const MathDocumentState& workspace,
                                                             const ItemRequest& request, InvestigationInputs inputs,
                                                             core::ComputationBudget& budget);

// Whether the request's work is small before it starts: the count of an item
// whose specification reads and has no condition, so that the engine counts
// it by its rules alone (a product of at most core::kCountingChoiceLimit
// binomial-like factors of at most core::kCountingArrangementLengthLimit
// steps, capped at core::kCountingCountCapBits bits), and whose context
// links no group (none to evaluate). False for anything the operation would
// refuse, which then refuses in its own words.
bool counting_operation_runs_short(const MathDocumentState& workspace, const ItemRequest& request);
// The same count whose parameters are all typed: it reads nothing of the
// notebook but its item and the item's context (no group, no other item),
// and runs short.
bool counting_operation_reads_item_alone(const MathDocumentState& workspace, const ItemRequest& request);

}  // namespace kelvra::app

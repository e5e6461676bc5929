#pragma once

// One operation of the probability engine on a probability item in its
// recorded context, with long results in pages. Every cursor an answer
// hands out is bound to the view it pages through (the context version and
// the request without its paging members) by a fingerprint, so a cursor
// sent back for another view, or after an edit, is refused rather than read
// as an offset into something else.

#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/finite_items/finite_items.h"
#include "app/json/item_request.h"
#include "app/json/probability_context_json.h"
#include "core/budget.h"
#include "core/probability/specification.h"
#include "core/probability/values.h"

namespace kelvra::app {

// What a probability answer past 256 KiB (compact text) is refused with.
inline constexpr std::string_view kProbabilityResultLimitMessage =
    "The probability result exceeds 256 KiB. Choose a smaller window.";

// The lower-case hexadecimal SHA-256 of the compact sorted-key text of
// {context, request (without requestId, cursor and offset), version 1},
// `written_context` being the context as
// wire_write_probability_context_value writes it. invalid_data when the
// object cannot be written.
Result<std::string> probability_view_fingerprint(const nlohmann::json& written_context, const ItemRequest& request);

// The probability items' readers, values and engine on the road of every
// finite model.
const FiniteItemFamily<ProbabilityContext, core::ProbabilitySpecification, core::ProbabilityInputs>&
probability_item_family();

// One probability operation on the request's item, answered as its record
// (the request, its inputs: the captured context, the operation, the
// probability profile and the engine's result); a `nextCursor` object of
// the result carries the view's `fingerprint`. A `cursor` (null: none) must
// carry that fingerprint, and its `offset` (null when it has none) replaces
// the request's. Refusals in order: the item lookup; the item's
// interpretation diagnostic unless it is missing_dependency; the
// specification; the context; the input values' profile check; a
// `contextId` present (null too) and not the context's id as text
// (invalid_request "The requested context differs from this immutable
// item."); "Missing operation."; the fingerprint; a cursor of another view
// (invalid_request "This cursor belongs to another captured probability
// view."); the engine's failures with their code and message; the budget
// checked once more unless the result or its total is partial; the
// captured context; result_limit past 262,144 bytes.
Result<ItemOperationAnswer> run_probability_operation(const MathDocumentState& workspace,
                                                      const ItemRequest& request, core::ComputationBudget& budget);
// The same operation given the request's captured context, as
// load_probability_item_context answered it (with its text), which the
// answer then holds.
Result<ItemOperationAnswer> run_probability_operation_on_inputs(const MathDocumentState& workspace,
                                                                const ItemRequest& request,
                                                                InvestigationInputs inputs,
                                                                core::ComputationBudget& budget);

}  // namespace kelvra::app

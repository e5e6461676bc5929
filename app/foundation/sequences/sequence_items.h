#pragma once

// The bridge between a stored sequence item and the sequences engine: the
// definition its interpretation holds, the context recorded beside it, the
// exact values of its parameters (typed, or a letter of a linked algebra
// group), what a result depends on, and one operation or formula check run
// under the answer's size limit. Nothing here writes. (Whether an item is a
// sequence item at all is `is_sequence_family_item`, app/foundation/item_families.h.)

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/item_operation_answer.h"
#include "app/json/item_request.h"
#include "app/json/math_document_json.h"
#include "app/json/sequences_json.h"
#include "core/budget.h"
#include "core/sequences/sequence_evaluator.h"
#include "core/sequences/sequence_specification.h"

namespace kelvra::app {

// The operation that checks a proposed formula rather than evaluating terms.
inline constexpr std::string_view kCheckSequenceFormulaOperation = "check_sequence_formula";

// The stored family and execution profile, compared whole and type-strictly.
nlohmann::json sequence_family_value();
nlohmann::json sequence_profile_value();

// The validated definition of an item. invalid_request "Review the
// sequence's meaning." without a meaning; family_unavailable "This sequence
// needs a compatible family reader." unless the family is exactly
// {"id": "sequence-v1", "version": 1}; invalid_data for a payload that does
// not read; the engine's validation failure with its code and message.
Result<core::SequenceSpecification> read_sequence_item_specification(const Item& item);

// The first sequence context with the item's context version id, notebook
// and scope. invalid_request "This sequence's recorded context is
// unavailable." when there is none or the item records no context.
Result<const SequenceContext*> find_sequence_item_context(const MathDocumentState& workspace, const Item& item);

// The parameters' exact values, in stored order (a later parameter with the
// same symbol id replaces an earlier one). A parameter without binding, or
// bound to a letter the group does not value (or with no group linked), gets
// none. Refusals: profile_unavailable "This sequence needs a compatible
// execution profile."; the group evaluation's failure; exact_value_required
// "<name> needs an exact rational value for sequence calculation." for a
// letter valued by a measurement, used by the definition or not.
Result<core::ParameterValues> resolve_sequence_parameter_values(const MathDocumentState& workspace,
                                                                const SequenceContext& context,
                                                                core::ComputationBudget& budget);

// What a result for the request's item depends on (write_linked_inputs_snapshot
// with the sequence profile). The item lookup's and the context lookup's
// refusals first, then the linked group's.
Result<nlohmann::json> load_sequence_item_context(const MathDocumentState& workspace, const ItemRequest& request);

// One sequence operation on the request's item, answered as its record: the
// request, its inputs (the snapshot), the operation, the sequence profile and
// the engine's result.
// Refusals in order: the item lookup; any interpretation diagnostic of the
// item; the definition; the context; the parameter values; "Missing
// operation."; the engine's failures ("check_sequence_formula" goes to the
// claim checker, every other name to the term operations); the budget checked
// once more; the snapshot; result_limit "The sequence result exceeds 256 KiB.
// Choose a smaller window." when the answer's compact text passes 262,144
// bytes.
inline constexpr std::string_view kSequenceResultLimitMessage =
    "The sequence result exceeds 256 KiB. Choose a smaller window.";
Result<ItemOperationAnswer> run_sequence_operation(const MathDocumentState& workspace, const ItemRequest& request,
                                                   core::ComputationBudget& budget);

}  // namespace kelvra::app

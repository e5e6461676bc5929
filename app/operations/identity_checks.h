#pragma once

// check_identity: whether a line written after an item follows from it in
// the item's context. A statement is equivalent to the item, implied by it,
// or a structured result of an earlier operation (an exact value, an
// expression in a form, a solution set) is right for it; a stated rule (add
// or multiply both sides) is checked last. Only exact means decide:
// identical polynomials, proportional equations, equal solution sets or an
// exact counterexample; anything else is said to be unsettled.

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/math_document_json.h"
#include "app/json/operation_arguments.h"
#include "app/operations/operation_record.h"
#include "app/scalar_items/evaluation.h"
#include "core/json/json_box.h"
#include "core/notation.h"

namespace kelvra::app {

// Writes the findings into `record`. An unreadable, foreign or unsettled
// conclusion is an answer with a diagnostic, not an error; errors are
// refused requests, the item's own meaning, the arithmetic and the
// expansion counter.
Result<void> check_identity_operation(const Item& item, const Context& context, const ScalarEvaluation& evaluation,
                                      const IdentityArguments& arguments, OperationRecord& record,
                                      std::uint64_t& counter, const core::Notation& notation);

// The structured conclusions: {kind "scalar", exact}, {kind "expression",
// meaning, form} and {kind "solutions", domain, targetSymbolId, set,
// values}. False, with nothing written, for a conclusion of any other kind.
Result<bool> check_structured_conclusion(const Item& item, const Context& context, const ScalarEvaluation& evaluation,
                                         const nlohmann::json& conclusion, OperationRecord& record,
                                         std::uint64_t& counter);

}  // namespace kelvra::app

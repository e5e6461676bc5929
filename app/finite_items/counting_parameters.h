#pragma once

// The values the parameters of a counting item take from its context: a
// typed nonnegative integer, or a letter of the linked algebra group that
// must hold one. A parameter without a usable value answers why inside the
// result, so the engine (and the workspace) can say what is missing.

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/counting_json.h"
#include "core/budget.h"
#include "core/counting/model.h"

namespace kelvra::app {

// Parameter id -> its value record ({status "exact", value: decimal text
// without leading zeros}, or {diagnostic {code, message}, status
// "missingInput" | "incompatibleInput"}), as a sorted-key object; a later
// binding of one parameter replaces an earlier one. A typed value is read by
// the engine's nonnegative integer reader ("This input has no value."
// without one). A linked value checks, in order: an item recording this
// context marked for its removed group ("The linked shared group was
// removed."), the group's refusal (its own message), no linked group ("The
// linked scope is absent."), the letter unset ("The linked value is
// unset."), a value that is not an exact whole number ("The linked value is
// not an exact nonnegative integer.", a negative one the reader's refusal).
// The group is evaluated once, its letters looked up by symbol id. Fails
// only with invalid_request "This counting profile needs a compatible
// reader." for a context of another profile.
Result<core::CountingParameterValues> evaluate_counting_inputs(const MathDocumentState& workspace,
                                                               const CountingContext& context,
                                                               core::ComputationBudget& budget);

}  // namespace kelvra::app

#pragma once

// The values the inputs of a probability item take from its context: a
// typed exact rational, or a letter of the linked algebra group that must
// hold one. An input without a usable value answers why inside the result,
// so the engine refuses only the operations that need it.

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/probability_context_json.h"
#include "core/budget.h"
#include "core/probability/values.h"

namespace kelvra::app {

// Each input read once, with its status ({status "exact", value: the
// canonical text}, or {diagnostic {code, message}, status "missingInput" |
// "incompatibleInput"}), in input order; a later binding of one input
// replaces an earlier one. A typed value is read by the engine's value reader ("This input has
// no value." without one). A linked value checks, in order: an item
// recording this context marked for its removed group ("The linked shared
// group was removed."), the group's refusal (its own message), no linked
// group ("The linked scope is absent."), the letter unset ("The linked value
// is unset."), a value that is not an exact rational
// (exact_rational_required "The linked value is not an exact rational.").
// The group is evaluated once, its letters found through the group
// context's symbols. Fails only with invalid_request "This probability
// profile needs a compatible reader." for a context of another profile.
Result<core::ProbabilityInputs> evaluate_probability_input_values(const MathDocumentState& workspace,
                                                                 const ProbabilityContext& context,
                                                                 core::ComputationBudget& budget);
// The same inputs as their statuses object, for an answer or a caller that
// takes the statuses whole.
Result<nlohmann::json> evaluate_probability_inputs(const MathDocumentState& workspace,
                                                   const ProbabilityContext& context,
                                                   core::ComputationBudget& budget);

}  // namespace kelvra::app

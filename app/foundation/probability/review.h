#pragma once

// The review of a proposed probability item: the specification it would
// store, the context version accepting it would record (a binding for every
// declared input, typed or bound to a symbol of the shared group, one of
// them possibly copied out of another item's calculation, the model
// possibly copied from another item) and the authored text, checked against
// the loaded notebook and the model's limits; and the preview of that
// review with the first page of its law. Nothing is written.

#include <cstddef>
#include <string>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/probability_context_json.h"
#include "app/json/review_request.h"
#include "core/probability/specification.h"

namespace kelvra::app {

// Largest review payload, measured as compact JSON: a specification of a
// few hundred outcomes with their bindings.
inline constexpr std::size_t kProbabilityReviewMaxBytes = 131'072;

// The request's members: `specification` (required, read by the engine from
// the arguments as received), `replaceItem`,
// `scopeRef`, `bindings` (probability bindings; absent is none, null is
// invalid_data), `sourceValue` {item, operationArguments, resultValuePath,
// inputId}, `sourceData`, `sourceModel` {item} and `text`; a null member is
// absent. The first refusal answers, in this order: "Keep a Probability
// review within 128 KiB."; invalid_data for a specification that does not
// read (a law of null included); the engine's check of it; the replaced item
// (its lookup, "Review the current Probability version.", "The recorded
// Probability context is unavailable."); the shared group (invalid_data,
// "Select a current shared group."); invalid_data for bindings that do not
// read; "Supply exactly one binding for each parameter." unless one for
// each declared input; each binding in order ("Choose declared parameter
// identities.", "Source references are captured through the reviewed
// original.", "Copy a value through its captured operation.", "Select a
// shared group for this binding.", the group's lookup, "Choose a symbol of
// this shared group.", the engine's value reader); the copied value's
// refusals and "Choose the receiving parameter."; for a model estimated
// from data, the data family's proposal (its refusals) and "Review the
// empirical model with its captured exact frequencies; edit the independent
// model after acceptance." unless the specification and the bindings are
// that proposal's exactly; else the copied model's source (its lookup and captured context, counting or
// probability); "The captured Probability context exceeds 256 KiB."; the
// input values' refusal; the engine's limit check of the model.
//
// The new context derives from the data it was estimated from, else the
// copied model, else the state's pending derivation, else the replaced
// context's derivation.
Result<ReviewedProbabilityItem> review_probability_item(const MathDocumentState& state, const ReviewRequest& request);

// The review shown before it is accepted, its law page the engine's
// "probability_law" of the first 256 outcomes, under a budget of its own.
// `request` is the payload itself; its `baseDocumentId`, when present (null
// included), must be the current document's id, or null without one:
// stale_document "Review the current notebook.". Then the review's refusals
// and the law page's engine error.
Result<ProbabilityReviewAnswer> review_probability_command(const MathDocumentState& state,
                                                           const ReviewRequest& request);

}  // namespace kelvra::app

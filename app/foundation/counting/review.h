#pragma once

// The review of a proposed counting item: the specification it would store,
// the context version accepting it would record (a binding for every
// parameter, typed or bound to a symbol of the shared group, one of them
// possibly copied out of another item's calculation) and the authored text,
// checked against the loaded notebook; and the preview of that review with
// the values its parameters would take. Nothing is written.

#include <cstddef>
#include <string>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/group_links/linked_review.h"
#include "app/json/counting_json.h"
#include "app/json/review_request.h"
#include "core/counting/specification.h"

namespace kelvra::app {

// Largest review payload, measured as compact JSON: a specification of a
// few dozen choices with its bindings.
inline constexpr std::size_t kCountingReviewMaxBytes = 32'768;
// Largest stored context version, measured as its stored text.
inline constexpr std::size_t kCountingContextMaxBytes = kReviewedContextMaxBytes;

// What a review answers and an accepted proposal stores.
struct ReviewedCountingItem {
  core::CountingSpecification specification;
  CountingContext context;  // a new version: fresh id, the replaced context as parent
  std::string authored_text;  // the payload's `text` when a text, else empty
};

// The request's members: `specification` (required, read by the engine from
// the arguments as received), `replaceItem`,
// `scopeRef`, `bindings` (counting bindings; absent is none, null is
// invalid_data), `sourceValue` {item, operationArguments, resultValuePath,
// parameterId}, `sourceModel` {item, nodeId} and `text`; a null member is
// absent. The first refusal answers, in this order: "Keep a Counting review
// within 32 KiB."; invalid_data for a specification that does not read; the
// engine's check of it; the replaced item (its lookup, "Review the current
// Counting version.", "The recorded Counting context is unavailable."); the
// shared group (invalid_data, "Select a current shared group."); invalid_data
// for bindings that do not read; "Supply exactly one binding for each
// parameter."; each binding in order ("Choose declared parameter
// identities.", "Source references are captured through the reviewed
// original.", "Copy a value through its captured operation.", "Select a
// shared group for this binding.", the group's lookup, "Choose a symbol of
// this shared group.", the engine's integer reader); the copied value's
// refusals and "Choose the receiving parameter."; the grouped model (the
// item's lookup and specification, "Missing nodeId.", "Choose an
// unconstrained draw to forget its order.", its captured context); "The
// captured Counting context exceeds 256 KiB.".
Result<ReviewedCountingItem> review_counting_item(const MathDocumentState& state, const ReviewRequest& request);

// The review shown before it is accepted, the values worked out under a
// budget of their own. `request` is the payload itself; its
// `baseDocumentId`, when present (null included), must be the current
// document's id, or null without one: stale_document "Review the current
// notebook.". Then the review's refusals.
Result<CountingReviewAnswer> review_counting_command(const MathDocumentState& state, const ReviewRequest& request);

}  // namespace kelvra::app

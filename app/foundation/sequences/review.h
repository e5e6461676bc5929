#pragma once

// The review of a proposed sequence item: its name, index and index domain,
// where its definition comes from (a function item converted, a structured
// specification, or typed text), the item it replaces, the shared group its
// parameters may draw on and how each parameter gets its value. The preview
// and the accept command run the same review, so what was previewed is
// what is stored. Nothing here writes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/sequences_item_json.h"
#include "app/json/sequences_json.h"
#include "app/json/sequences_review_request.h"
#include "core/sequences/sequence_specification.h"

namespace kelvra::app {

// More parameter entries than a definition may use parameters are refused
// before any entry is read.
inline constexpr std::size_t kSequenceParameterEntriesMax = 16;
// Terms a preview shows: the first line of a table, enough to see a pattern.
inline constexpr std::int64_t kSequencePreviewTerms = 6;

// What accepting the proposal would store: the validated specification (with
// its conversion record when the review converted a function), the new
// context version (fresh id; the replaced item's scope id and context as
// parent, or a fresh scope id) and the authored text.
struct SequenceReview {
  core::SequenceSpecification specification;
  SequenceContext context;
  std::string text;
};

// The request's members (read into the record at the command's edge),
// checked in this order, the first refusal ending the
// review: first, last, name, index, replaceItem, scopeRef, text, the
// definition's source (sourceFunction, else specification, else mode with
// the text), a sent specification's agreement with the reviewed fields, the
// definition's validation, then the parameter entries. The parameters of the
// context are the definition's, in byte order, each bound by its entry, else
// by a value of the source (the typed text's or the function's group), else
// by the replaced context's parameter of that name, else unbound.
Result<SequenceReview> sequences_review_item(const MathDocumentState& workspace,
                                             const SequenceReviewRequest& request);

// The review shown before accepting: its preview the first six terms (fewer
// when the sequence ends sooner, or {diagnostic}) and its totality (outcome
// "unavailable" with the refusal as its detail when the parameters do not
// resolve). A `baseDocumentId` member must name the current document (null:
// none), else stale_document "Review the current document.". Once the review
// passed, the mathematics never fails the preview.
Result<SequenceReviewAnswer> preview_sequence_review(const MathDocumentState& workspace,
                                                    const SequenceReviewRequest& request);

}  // namespace kelvra::app

#pragma once

// The review of a proposed integer item: the investigation it would store,
// the context version accepting it would record and the authored text,
// checked against the loaded notebook; and the preview of that review with
// the values its inputs would take. The rows are given explicitly, read
// from the authored text ("a = 12, b = 18", one row a line or comma, an
// aligned LaTeX block too), or filled with one value copied out of another
// item's calculation. Nothing is written.

#include <cstddef>
#include <string>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/integers_json.h"
#include "app/json/integers_review_request.h"

namespace kelvra::app {

// Longest authored text a review reads: a proposal is a handful of lines.
inline constexpr std::size_t kIntegerReviewTextMaxBytes = 32'768;

// What a review answers and an accepted proposal stores.
struct IntegerReview {
  IntegerSpecification specification;
  IntegerContext context;  // a new version: fresh id, the replaced context as parent
  std::string text;        // the authored text as read (empty unless a text)
};

// The request's members (read into the record at the command's edge): `text`, `replaceItem`, `scopeRef`, `inputs` (rows
// {name, id?, scalarSymbolId?, value?}; absent: read from the text),
// `sourceValue` {item, operationArguments, resultValuePath} and `name`
// (trimmed; "Numbers" unless a text). The first refusal answers, in this
// order: the text's size; the replaced item (its lookup, stale_item "Review
// the current Numbers item." when the document does not list it, its
// context, its investigation); the shared group (invalid_data, stale_scope
// "Select the current shared group.", its lookup); "Supply named input
// rows."; the copied value; "Supply one to sixteen named inputs."; each row
// in order; the investigation's validation. A row keeps the identity of the
// replaced input with its `id`, or with its name when it has no `id` at all;
// an input whose binding is unchanged keeps its sources and copy record.
Result<IntegerReview> integers_review_item(const MathDocumentState& workspace, const IntegerReviewRequest& request);

// The review shown before it is accepted, the values resolved under a
// budget of its own. A request's `baseDocumentId`, when present, must be the
// current document's id (null without one): stale_document "Review the
// current notebook.". Then the review's refusals.
Result<IntegerReviewAnswer> preview_integer_review(const MathDocumentState& workspace,
                                                   const IntegerReviewRequest& request);

}  // namespace kelvra::app

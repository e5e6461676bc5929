#pragma once

// The review of a proposed dataset: the specification that would be
// captured, the rows as they would be typed, how many there are and the
// quality of all of them. The rows come from a saved trial run, from the
// captured rows of an existing data item read again under a changed
// specification, or from a table (a staged import, the draft or typed
// text). Nothing is stored; accepting the proposal builds the rows again
// from the same request.

#include <cstddef>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/data_answers.h"
#include "app/json/data_request.h"
#include "app/store/item_review_store.h"
#include "core/budget.h"
#include "core/data/records.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// Most rows, and most bytes of their compact JSON, a review shows; the row
// count and the quality still describe every row.
inline constexpr std::size_t kDataReviewExcerptRowLimit = 100;
inline constexpr std::size_t kDataReviewExcerptByteLimit = 131'072;

// A proposal: the specification and the typed rows in order; a proposal of
// a trial run also carries the run's trial source, null otherwise, so that
// accepting it need not replay the trials again.
struct DataReviewRows {
  core::data::DataSpecification specification;
  std::vector<core::data::Row> rows;
  core::JsonBox trial_source;
};

// The proposal of `request`, by the first source that applies: a text
// `runId` (the trial run), a non-null `replaceItem` (the item's captured
// rows re-read cell by cell under the request's `specification`, which may
// rename, re-type or drop captured columns but add none: "Structural review
// keeps captured column identities; append observations through their
// mapping."; a cell withdrawn as "sourceRemoved" stays so), else the table
// source under the request's `specification`, or the parsed table's
// default one when that is absent or null. `is_canceled` is handed to the
// table reader.
Result<DataReviewRows> build_data_review_rows(const ItemReviewInput& input, const DataRequest& request,
                                              const core::OutsideCancelHook& is_canceled);

// The review answer: the current document and draft, data_quality over all
// rows, their count, the first rows (at most kDataReviewExcerptRowLimit and
// kDataReviewExcerptByteLimit bytes of row JSON) and the specification; its
// reply echoes the request's importId. Refusals in order: "Table review
// was canceled." when canceled; with `fromDraft`, stale_draft unless
// `baseDraftId` is the current draft's id; stale_document "Review the
// current notebook." unless `baseDocumentId` (null when absent) is the
// current document's id (null without one); the proposal's refusal; a
// second look at the cancel flag; the quality's engine error.
Result<DataReviewAnswer> review_data_proposal(const ItemReviewInput& input, const DataRequest& request,
                                              const core::OutsideCancelHook& is_canceled);

}  // namespace kelvra::app

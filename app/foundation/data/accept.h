#pragma once

// Accepting a reviewed dataset proposal: the confirmations it needs, where
// its rows came from, and which sources the item, the dataset version, the
// rows and the cells carry. The proposal itself is rebuilt from the same
// request the review answered.

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/data_request.h"
#include "app/json/math_document_json.h"
#include "app/store/document_change.h"
#include "app/store/item_review_store.h"
#include "core/data/records.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// What an acceptance hands on to be written as the next dataset version.
struct AcceptedDataset {
  core::data::DataSpecification specification;
  std::vector<core::data::Row> rows;
  std::vector<core::JsonBox> version_sources;
};

// The request's proposal accepted for `item` (null: a new item), whose
// working source list is `item_sources`. Refusals in order: "Confirm the
// column meanings and observation unit." unless `mappingConfirmed` is true;
// the proposal's; "State what one row represents." for a blank observation
// unit; with `fromDraft`, stale_draft "Review the current source reading."
// unless `baseDraftId` is the current draft's id; then the source's.
//
// With `fromDraft` the working sources become those of the review batch's
// items, and a copy joins the change's accepted source lists. A trial run
// (`runId`) gives the version its trial source and every row a fresh id; a
// new item seals the table into `change` and numbers its rows by record
// (from 1, from 0 when `header` is false), the asset in every origin; a new
// version of an item keeps the captured version's sources and the rows as
// built. Unless `sourceRole` is "definition", a new item's cells take the
// working sources and the item keeps none.
Result<AcceptedDataset> accept_data(const ItemReviewInput& input, const DataRequest& request, const Item* item,
                                    std::vector<nlohmann::json>& item_sources, MathDocumentChange& change);

}  // namespace kelvra::app

#pragma once

// Answers of the data workspace's reads that need a loaded review input
// rather than a stored record: where the value of one reviewed cell came
// from.

#include "app/errors.h"
#include "app/json/data_request.h"
#include "app/store/item_review_store.h"
#include "core/data/records.h"

namespace kelvra::app {

// read_data_cell_origin: the cell of `args.rowId` and `args.columnId` in the
// captured rows of the data item `args.item`, whose JSON form (rawText,
// value, origin, requiredSources) the command's arm writes. Refusals in
// order: the item lookup's; the data context's ("The captured dataset
// context is unavailable.") and the captured rows'; "Choose a dataset row."
// (a missing or non-text `rowId` matches no row); "Missing columnId.";
// "Choose a reviewed column.".
Result<core::data::Cell> read_data_cell_origin(const ItemReviewInput& input, const DataRequest& request);

}  // namespace kelvra::app

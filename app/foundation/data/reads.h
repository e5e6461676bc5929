#pragma once

// Answers of the data workspace's reads that need a loaded review input
// rather than a stored record: where the value of one reviewed cell came
// from.

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/data_request.h"
#include "app/store/item_review_store.h"

namespace kelvra::app {

// read_data_cell_origin: the cell of `args.rowId` and `args.columnId` in the
// captured rows of the data item `args.item`, as its JSON form (rawText,
// value, origin, requiredSources). Refusals in order: the item lookup's; the
// data context's ("The captured dataset context is unavailable.") and the
// captured rows'; "Choose a dataset row." (a missing or non-text `rowId`
// matches no row); "Missing columnId."; "Choose a reviewed column.".
Result<nlohmann::json> read_data_cell_origin(const ItemReviewInput& input, const DataRequest& request);

}  // namespace kelvra::app

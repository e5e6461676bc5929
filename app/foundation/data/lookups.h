#pragma once

// Small lookups of what a data item captured, for the data item review and
// the empirical model, with the rules of captured.h: the item's data context
// is the first of the workspace's notebook with the item's
// `contextVersionId` (invalid_request "The captured dataset context is
// unavailable."), its version the first of that notebook with the context's
// `datasetVersionId` (invalid_request "The captured dataset is
// unavailable."). The rows are not read.

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/document/math_document_state.h"
#include "app/errors.h"
#include "app/json/data_json.h"
#include "app/json/math_document_json.h"

namespace kelvra::app {

// The dataset version the item's data context captured.
Result<const DataVersion*> find_item_dataset_version(const MathDocumentState& workspace, const Item& item);

// A copy of the item's data context's inactive value sources; a context
// whose version is gone still answers.
Result<std::vector<core::JsonBox>> read_item_inactive_value_sources(const MathDocumentState& workspace,
                                                                     const Item& item);

// invalid_request "Invalid empirical value.": a frequency or value of an
// empirical model that is not an exact data number (the reading failure
// itself is dropped).
AppError invalid_empirical_value_error();

}  // namespace kelvra::app

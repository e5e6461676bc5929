#pragma once

// The data workspace's requests on the service: the reads of its view, its
// uploads and its cells, and the review of a table. The review of a table
// (review_data) is a tracked request that never waits: a notebook reviews
// one table at a time, and with no computation permit free at once the
// review is refused and the front end keeps the student's input. The table
// is read and typed on a blocking worker, outside every store transaction.

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/service/command_runner.h"
#include "app/store/item_review_store.h"
#include "app/store/sql.h"
#include "core/budget.h"

namespace kelvra::app {

// The second half of the key a notebook's one table review is registered
// under, beside its request key: "<notebookId>:data-import-parser".
inline constexpr std::string_view kDataReviewKeySuffix = ":data-import-parser";

// The two steps of a table review: the snapshot it reads, loaded under the
// store guard, and the review on the blocking worker, which stops when
// `canceled` answers true.
struct DataTableReview {
  std::function<Result<ItemReviewInput>(StoreConnection&, const nlohmann::json& args)> load;
  std::function<Result<nlohmann::json>(const ItemReviewInput&, const nlohmann::json& args,
                                       const core::OutsideCancelHook& canceled)>
      review;
};

// The table review frame: the snapshot first (its refusal wins), then
// `notebookId` (a text) and `requestId` (a fresh UUID when it is not a
// text); the request key and the notebook's review key are registered
// together under one cancel flag (computation_busy while either is), a
// permit is taken without waiting, and the review's answer is the reply.
// Both keys are gone again on every path.
Task<CommandAnswer> run_data_review(ServiceHandle service, nlohmann::json args, const DataTableReview& steps);

// review_data: the table review frame over the data item review input and
// the proposal of the table the arguments name.
Task<CommandAnswer> review_data_arm(ServiceHandle service, std::string name, nlohmann::json args);

// read_data_view, read_data_import, read_data_original and
// read_data_cell_origin: under the store lock, once `notebookId` names a
// notebook ("This notebook is unavailable."), the store's read for the
// command's name (a cell's origin from the item's captured rows, loaded
// for it); another name is invalid_request "Unknown data read.".
Task<CommandAnswer> read_data_record_arm(ServiceHandle service, std::string name, nlohmann::json args);

// prepare_trial_data: a saved trial run proposed as a dataset, from the
// review input loaded for it, under a permit taken without waiting.
Task<CommandAnswer> prepare_trial_data_arm(ServiceHandle service, std::string name, nlohmann::json args);

// prepare_empirical_probability: a probability model proposed from a data
// item's captured column (read_empirical_probability_request), from the
// review input loaded for it, under a permit taken without waiting.
Task<CommandAnswer> prepare_empirical_probability_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app

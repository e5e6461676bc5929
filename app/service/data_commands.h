#pragma once

// The data workspace's requests on the service: the review of a table and
// the proposals made from a trial run or a captured column (the reads of
// its view, its uploads and its cells are the store's, in
// app/commands/data_arms). The review of a table
// (review_data) is a tracked request that never waits: a notebook reviews
// one table at a time, and with no computation permit free at once the
// review is refused and the front end keeps the student's input. The table
// is read and typed on a blocking worker, outside every store transaction.

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/json/data_request.h"
#include "app/json/domain_computation_request.h"
#include "app/json/item_request.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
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
  std::function<Result<ItemReviewInput>(StoreConnection&, const DataReviewRequest&)> load;
  std::function<Result<nlohmann::json>(const ItemReviewInput&, const DataReviewRequest&,
                                       const core::OutsideCancelHook& canceled)>
      review;
};

// The table review frame: the snapshot first (its refusal wins), then
// `notebookId` (a text) and `requestId` (a fresh UUID when it is not a
// text); the request key and the notebook's review key are registered
// together under one cancel flag (computation_busy while either is), a
// permit is taken without waiting, and the review's answer is the reply.
// Both keys are gone again on every path.
Task<CommandAnswer> run_data_review(ServiceHandle service, DataReviewRequest request, const DataTableReview& steps);

// review_data: the table review frame over the data item review input and
// the proposal of the table the request names.
Task<CommandAnswer> review_data(ServiceHandle service, DataReviewRequest request);

// prepare_trial_data: a saved trial run proposed as a dataset (the
// request's `payload` when it has one), from the review input loaded for
// it, under a permit taken without waiting.
Task<CommandAnswer> prepare_trial_data(ServiceHandle service, TrialDataRequest request);

// prepare_empirical_probability: a probability model proposed from a data
// item's captured column, from the review input loaded for it, under a
// permit taken without waiting.
Task<CommandAnswer> prepare_empirical_probability(ServiceHandle service, EmpiricalProbabilityRequest request);

}  // namespace kelvra::app

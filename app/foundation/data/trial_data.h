#pragma once

// A saved run of simulated trials proposed as a dataset: one observation per
// completed trial, with its index and the value of each measured event and
// variable. The trials are generated again from the run's recipe and the
// probability engine checks them against the saved result, so the data are
// exactly what the run drew. The student may rename the proposal's columns
// but not change what they hold.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"
#include "app/foundation/data/review.h"
#include "app/json/data_request.h"
#include "app/store/item_review_store.h"
#include "core/data/records.h"
#include "core/json/json_box.h"

namespace kelvra::app {

// The columns of a proposal: the trial index, then one per measurement.
inline constexpr std::string_view kTrialIndexColumnId = "trial-index";
inline constexpr std::string_view kTrialMeasurementColumnPrefix = "measurement-";

struct TrialDataProposal {
  core::JsonBox origins;                          // the reconstructed trials, in order
  std::vector<std::vector<std::string>> records;  // per trial: its index, then one field per measurement
  std::string source_id;                          // "trial:" and the run id
  core::data::DataSpecification specification;
  core::JsonBox trial_source;  // {contextId, model, recipe, runId, sampler}
};

// The proposal of the run the request names by `runId` among the input's
// saved runs. Refusals in order: "Choose a saved run in this notebook.";
// "Choose a saved completed trial prefix." unless the run is "complete",
// "canceled" or "workLimit"; the probability item's, its context's, its
// specification's and its inputs' refusals; the replay's (a trial that
// differs from the saved result included); "Missing run measurements.";
// then a measurement without a text `kind` or `id` while a trial is read.
Result<TrialDataProposal> build_trial_data_proposal(const ItemReviewInput& input, const DataRequest& request);

// The answer of prepare_trial_data (keys sorted): {origins, records,
// sourceId, specification, trialSource}.
nlohmann::json write_trial_data_proposal(const TrialDataProposal& proposal);

// The proposal's typed rows under the request's `specification` (the
// proposal's own when absent or null), which must keep the "simulated"
// origin and the proposal's column ids and kinds in order. Each row i made
// from trial i has the origin {kind "trial", source, trial} and its cells'
// origins gain the trial source and the trial's index; the proposal's
// trial source is handed on with them.
Result<DataReviewRows> build_trial_data_rows(const ItemReviewInput& input, const DataRequest& request);

}  // namespace kelvra::app

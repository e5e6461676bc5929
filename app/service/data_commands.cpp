/*
 * Answers the data commands in two stages: the input is read from the store first, then the
 * calculation runs as a separate job that owns what it reads. The two prepare commands hand their
 * job to run_blocking_computation. A table review goes through run_data_review, which also
 * registers the request, allows one review per notebook at a time and takes a computation permit.
 */
#include "app/service/data_commands.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/document/ids.h"
#include "app/foundation/data/empirical_model.h"
#include "app/foundation/data/review.h"
#include "app/foundation/data/trial_data.h"
#include "app/json/command_arguments.h"
#include "app/json/data_answers.h"
#include "app/json/data_request.h"
#include "app/service/computation.h"
#include "app/service/domain_computations.h"
#include "app/service/service_helpers.h"
#include "app/store/domains/data.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

// Shares its code with the refusal for a missing permit, so only the message tells a caller that
// this notebook's own review is in the way.
AppError data_review_running_error() {
  return new_app_error("computation_busy", "This notebook is already reviewing a table.");
}

// Both keys under one hold of the table, so two reviews of one notebook are
// never registered together.
Result<ComputationRegistration> register_data_review(NotebookService& service, std::string request_key,
                                                     std::string review_key) {
  auto table = service.computations.lock();
  if (!table) return std::unexpected(computation_tracking_unavailable_error());
  // The review key is the same for all reviews of a notebook, the request key differs by request
  // id. A review "r2" started while "r1" runs is therefore stopped by the review key; a request id
  // already in use is stopped by the other.
  if ((*table)->contains(review_key) || (*table)->contains(request_key)) {
    return std::unexpected(data_review_running_error());
  }
  // One flag stands under both keys, so raising it through either one cancels the same review.
  core::CancelFlag flag = core::make_cancel_flag();
  (*table)->emplace(request_key, flag);
  (*table)->emplace(review_key, flag);
  // The keys are moved only here, after both entries have been made from them.
  return ComputationRegistration(service, {std::move(request_key), std::move(review_key)}, std::move(flag));
}

}  // namespace

Task<CommandAnswer> review_data(ServiceHandle service, DataReviewRequest request) {
  // Static because run_data_review takes the steps by reference and may be suspended while it uses
  // them. The lambdas capture nothing, so all calls can share the one table.
  static const DataTableReview kDataTableReview{
      .load = [](StoreConnection& connection,
                 const DataReviewRequest& request) { return store_load_data_item_review(connection, request.load); },
      .review = [](const ItemReviewInput& input, const DataReviewRequest& request,
                   const core::OutsideCancelHook& canceled) -> Result<json> {
        auto reviewed = review_data_proposal(input, request.proposal, canceled);
        if (!reviewed) return std::unexpected(std::move(reviewed.error()));
        return write_data_review_answer(*reviewed, request.proposal);
      }};
  co_return co_await run_data_review(std::move(service), std::move(request), kDataTableReview);
}

Task<CommandAnswer> prepare_trial_data(ServiceHandle service, TrialDataRequest request) {
  // The lambda may capture the request by reference, since the loaded result is in hand before the
  // coroutine first suspends.
  auto loaded = with_store_reading(
      *service, [&](NotebookStore& store) { return store_load_data_item_review(store.connection, request.load); });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  // Input and proposal are moved into the job, so it does not depend on this coroutine's variables
  // while it runs.
  auto answer = [input = std::move(*loaded), proposal = std::move(request.proposal)]() -> CommandAnswer {
    auto built = build_trial_data_proposal(input, proposal);
    if (!built) return std::unexpected(std::move(built.error()));
    return write_trial_data_proposal(*built);
  };
  co_return co_await run_blocking_computation(*service, std::move(answer));
}

Task<CommandAnswer> prepare_empirical_probability(ServiceHandle service, EmpiricalProbabilityRequest read) {
  auto loaded = with_store_reading(
      *service, [&](NotebookStore& store) { return store_load_data_item_review(store.connection, read.load); });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  auto answer = [input = std::move(*loaded), request = std::move(read.model)]() -> CommandAnswer {
    // The model is built from the state of the loaded input alone, unlike the trial data, which is
    // built from the whole input.
    auto built = build_empirical_model(input.state, request);
    if (!built) return std::unexpected(std::move(built.error()));
    return write_empirical_model_answer(*built);
  };
  co_return co_await run_blocking_computation(*service, std::move(answer));
}

// `steps` has to outlive the whole run, as it is held by reference. Loading, registering and
// taking the permit come in that order, and a failure in any of them returns before a job is
// started.
Task<CommandAnswer> run_data_review(ServiceHandle service, DataReviewRequest request, const DataTableReview& steps) {
  auto snapshot =
      with_store_reading(*service, [&](NotebookStore& store) { return steps.load(store.connection, request); });
  if (!snapshot) co_return std::unexpected(std::move(snapshot.error()));
  auto notebook_id = require_text_member(request.computation.notebook_id, "notebookId");
  if (!notebook_id) co_return std::unexpected(std::move(notebook_id.error()));
  // A request without an id gets a fresh one, so its request key does not clash with another's.
  // The id is copied because the request itself is moved into the job below.
  const std::string request_id = request.computation.request_id ? *request.computation.request_id : new_uuid_text();
  auto registered =
      register_data_review(*service, *notebook_id + ":" + request_id, *notebook_id + std::string(kDataReviewKeySuffix));
  if (!registered) co_return std::unexpected(std::move(registered.error()));
  // Kept in an optional so that it can be ended at a chosen point, before the coroutine returns.
  std::optional<ComputationRegistration> registration(std::move(*registered));

  // Does not wait: with no permit free the caller gets the busy error, and the registration goes
  // with the early return.
  auto permit = service->computation_permits->try_acquire();
  if (!permit) co_return std::unexpected(computation_busy_error());
  // The permit travels with the job and returns on the blocking thread when
  // the review ends, also when nobody awaits it any more.
  auto job = [review = steps.review, state = std::move(*snapshot), request = std::move(request),
              canceled = request_flag_test(registration->flag()), permit = std::move(*permit)]() mutable {
    return review(state, request, canceled);
  };
  auto outcome = co_await run_service_job(*service, std::move(job));
  // Ended before the outcome is looked at, so that success and failure both release the notebook
  // for its next review.
  registration.reset();
  // Two layers of failure meet here. An empty outcome means that the job itself did not finish; an
  // error from the review is inside the outcome and is passed on unchanged.
  if (!outcome) co_return std::unexpected(computation_error());
  co_return std::move(*outcome);
}

}  // namespace kelvra::app

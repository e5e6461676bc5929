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
#include "app/json/data_request.h"
#include "app/json/review_load_request.h"
#include "app/service/computation.h"
#include "app/service/domain_computations.h"
#include "app/service/service_helpers.h"
#include "app/store/domains/data.h"
#include "core/json/member.h"

namespace kelvra::app {

namespace {

using nlohmann::json;

AppError data_review_running_error() {
  return new_app_error("computation_busy", "This notebook is already reviewing a table.");
}

// Both keys under one hold of the table, so two reviews of one notebook are
// never registered together.
Result<ComputationRegistration> register_data_review(NotebookService& service, std::string request_key,
                                                     std::string review_key) {
  auto table = service.computations.lock();
  if (!table) return std::unexpected(computation_tracking_unavailable_error());
  if ((*table)->contains(review_key) || (*table)->contains(request_key)) {
    return std::unexpected(data_review_running_error());
  }
  core::CancelFlag flag = core::make_cancel_flag();
  (*table)->emplace(request_key, flag);
  (*table)->emplace(review_key, flag);
  return ComputationRegistration(service, {std::move(request_key), std::move(review_key)}, std::move(flag));
}

}  // namespace

Task<CommandAnswer> review_data(ServiceHandle service, DomainComputationRequest request) {
  static const DataTableReview kDataTableReview{
      .load = [](StoreConnection& connection,
                 const DomainComputationRequest& request) {
        return store_load_data_item_review(connection, read_review_load_request(request.item.received()));
      },
      .review = [](const ItemReviewInput& input, const DomainComputationRequest& request,
                   const core::OutsideCancelHook& canceled) {
        return review_data_proposal(input, read_data_request(request.item.received()), canceled);
      }};
  co_return co_await run_data_review(std::move(service), std::move(request), kDataTableReview);
}

Task<CommandAnswer> prepare_trial_data(ServiceHandle service, ItemRequest request) {
  const json& args = request.received();
  auto loaded = with_store_reading(
      *service, [&](NotebookStore& store) { return store_load_data_item_review(store.connection, read_review_load_request(args)); });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  // The proposal reads the request where the command put it: under
  // `payload` when there is one.
  const json* payload = core::json_member(args, "payload");
  auto answer = [input = std::move(*loaded),
                 proposal = read_data_request(payload != nullptr ? *payload : args)]() -> CommandAnswer {
    return prepare_trial_dataset(input, proposal);
  };
  co_return co_await run_blocking_computation(*service, std::move(answer));
}

Task<CommandAnswer> prepare_empirical_probability(ServiceHandle service, EmpiricalProbabilityRequest read) {
  auto loaded = with_store_reading(
      *service, [&](NotebookStore& store) { return store_load_data_item_review(store.connection, read_review_load_request(read.load)); });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  auto answer = [input = std::move(*loaded), request = std::move(read.model)]() -> CommandAnswer {
    return build_empirical_model(input.state, request);
  };
  co_return co_await run_blocking_computation(*service, std::move(answer));
}

Task<CommandAnswer> run_data_review(ServiceHandle service, DomainComputationRequest request,
                                    const DataTableReview& steps) {
  auto snapshot =
      with_store_reading(*service, [&](NotebookStore& store) { return steps.load(store.connection, request); });
  if (!snapshot) co_return std::unexpected(std::move(snapshot.error()));
  auto notebook_id = require_text_member(request.notebook_id, "notebookId");
  if (!notebook_id) co_return std::unexpected(std::move(notebook_id.error()));
  const std::string request_id = request.request_id ? *request.request_id : new_uuid_text();
  auto registered =
      register_data_review(*service, *notebook_id + ":" + request_id, *notebook_id + std::string(kDataReviewKeySuffix));
  if (!registered) co_return std::unexpected(std::move(registered.error()));
  std::optional<ComputationRegistration> registration(std::move(*registered));

  auto permit = service->computation_permits->try_acquire();
  if (!permit) co_return std::unexpected(computation_busy_error());
  // The permit travels with the job and returns on the blocking thread when
  // the review ends, also when nobody awaits it any more.
  auto job = [review = steps.review, state = std::move(*snapshot), request = std::move(request),
              canceled = request_flag_test(registration->flag()), permit = std::move(*permit)]() mutable {
    return review(state, request, canceled);
  };
  auto outcome = co_await run_service_job(*service, std::move(job));
  registration.reset();
  if (!outcome) co_return std::unexpected(computation_error());
  co_return std::move(*outcome);
}

}  // namespace kelvra::app

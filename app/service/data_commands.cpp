#include "app/service/data_commands.h"

#include <optional>
#include <utility>
#include <vector>

#include "app/json/command_arguments.h"
#include "app/service/computation.h"
#include "app/service/domain_computations.h"
#include "app/service/service_helpers.h"
#include "app/store/ids.h"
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

Task<CommandAnswer> run_data_review(ServiceHandle service, json args, const DataTableReview& steps) {
  auto snapshot =
      with_store_reading(*service, [&](NotebookStore& store) { return steps.load(store.connection, args); });
  if (!snapshot) co_return std::unexpected(std::move(snapshot.error()));
  auto notebook_id = require_text_field(args, "notebookId");
  if (!notebook_id) co_return std::unexpected(std::move(notebook_id.error()));
  const std::string* given_request = core::json_text_member(args, "requestId");
  const std::string request_id = given_request != nullptr ? *given_request : new_uuid_text();
  auto registered =
      register_data_review(*service, *notebook_id + ":" + request_id, *notebook_id + std::string(kDataReviewKeySuffix));
  if (!registered) co_return std::unexpected(std::move(registered.error()));
  std::optional<ComputationRegistration> registration(std::move(*registered));

  auto permit = service->computation_permits->try_acquire();
  if (!permit) co_return std::unexpected(computation_busy_error());
  // The permit travels with the job and returns on the blocking thread when
  // the review ends, also when nobody awaits it any more.
  auto job = [review = steps.review, state = std::move(*snapshot), args = std::move(args),
              canceled = request_flag_test(registration->flag()), permit = std::move(*permit)]() mutable {
    return review(state, args, canceled);
  };
  auto outcome = co_await run_service_job(*service, std::move(job));
  registration.reset();
  if (!outcome) co_return std::unexpected(computation_error());
  co_return std::move(*outcome);
}

}  // namespace kelvra::app

#include "app/service/data_commands.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "app/document/ids.h"
#include "app/foundation/data/empirical_model.h"
#include "app/foundation/data/reads.h"
#include "app/foundation/data/review.h"
#include "app/foundation/data/trial_data.h"
#include "app/json/command_arguments.h"
#include "app/json/data_request.h"
#include "app/service/computation.h"
#include "app/service/domain_computations.h"
#include "app/service/service_helpers.h"
#include "app/store/domains/data.h"
#include "app/store/domains/data_imports.h"
#include "app/store/notebook_state.h"
#include "app/store/view_investigation.h"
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

// The data reads of the store, by command name, once the notebook is found.
Result<json> read_data_record(StoreConnection& connection, std::string_view name, const json& args) {
  auto notebook_id = require_text_field(args, "notebookId");
  if (!notebook_id) return std::unexpected(std::move(notebook_id.error()));
  if (auto notebook = store_read_notebook(connection, *notebook_id); !notebook) {
    return std::unexpected(std::move(notebook.error()));
  }
  if (name == "read_data_view") return store_read_data_view(connection, *notebook_id);
  if (name == "read_data_import") return store_read_data_import(connection, read_data_import_read_arguments(args));
  if (name == "read_data_original") return store_read_data_original(connection, read_data_original_arguments(args));
  if (name == "read_data_cell_origin") {
    auto input = store_load_data_item_review(connection, args);
    if (!input) return std::unexpected(std::move(input.error()));
    return read_data_cell_origin(*input, read_data_request(args));
  }
  return std::unexpected(invalid_request_error("Unknown data read."));
}

}  // namespace

Task<CommandAnswer> read_data_record_arm(ServiceHandle service, std::string name, json args) {
  co_return with_store_reading(*service,
                               [&](NotebookStore& store) { return read_data_record(store.connection, name, args); });
}

Task<CommandAnswer> review_data_arm(ServiceHandle service, std::string, json args) {
  static const DataTableReview kDataTableReview{
      .load = store_load_data_item_review,
      .review = [](const ItemReviewInput& input, const json& args, const core::OutsideCancelHook& canceled) {
        return review_data_proposal(input, read_data_request(args), canceled);
      }};
  co_return co_await run_data_review(std::move(service), std::move(args), kDataTableReview);
}

Task<CommandAnswer> prepare_trial_data_arm(ServiceHandle service, std::string, json args) {
  auto loaded = with_store_reading(
      *service, [&](NotebookStore& store) { return store_load_data_item_review(store.connection, args); });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  // The proposal reads the request where the command put it: under
  // `payload` when there is one.
  const json* payload = core::json_member(args, "payload");
  auto answer = [input = std::move(*loaded),
                 request = read_data_request(payload != nullptr ? *payload : args)]() -> CommandAnswer {
    return prepare_trial_dataset(input, request);
  };
  co_return co_await run_blocking_computation(*service, std::move(answer));
}

Task<CommandAnswer> prepare_empirical_probability_arm(ServiceHandle service, std::string, json args) {
  EmpiricalProbabilityRequest read = read_empirical_probability_request(args);
  auto loaded = with_store_reading(
      *service, [&](NotebookStore& store) { return store_load_data_item_review(store.connection, read.load); });
  if (!loaded) co_return std::unexpected(std::move(loaded.error()));
  auto answer = [input = std::move(*loaded), request = std::move(read.model)]() -> CommandAnswer {
    return build_empirical_model(input.state, request);
  };
  co_return co_await run_blocking_computation(*service, std::move(answer));
}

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

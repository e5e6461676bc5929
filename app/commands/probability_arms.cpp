#include "app/commands/probability_arms.h"

#include <utility>

#include "app/json/item_request.h"
#include "app/service/notebook_service.h"
#include "app/service/probability_commands.h"
#include "app/store/domains/probability.h"
#include "app/store/view_investigation.h"
#include "app/json/review_load_request.h"
#include "app/json/probability_run_request.h"

namespace kelvra::app {

Task<CommandAnswer> review_probability_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await review_probability(std::move(service), read_item_request(std::move(args)));
}

Task<CommandAnswer> prepare_probability_copy_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await prepare_probability_copy(std::move(service), read_item_request(std::move(args)));
}

// A view read of the notebook `notebookId` under the store lock.
Task<CommandAnswer> read_probability_view_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return with_store_reading(
      *service, [&](NotebookStore& store) { return store_read_probability_view_checked(store.connection, read_item_version_arguments(args)); });
}

Task<CommandAnswer> list_probability_runs_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return with_store_reading(
      *service, [&](NotebookStore& store) { return store_list_probability_runs(store.connection, read_probability_run_read(args)); });
}

Task<CommandAnswer> read_probability_run_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return with_store_reading(
      *service, [&](NotebookStore& store) { return store_read_probability_run(store.connection, read_probability_run_read(args)); });
}

}  // namespace kelvra::app

/*
 * Turns the JSON arguments of the probability commands into typed requests and passes them on. The
 * review, the copy and the trial start hand the service handle to a service task and await it,
 * while the view and the run reads answer from the store inside a `with_store_reading` callback.
 * The arms leave the command name unused.
 */
#include "app/commands/probability_arms.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/json/item_request.h"
#include "app/json/probability_run_request.h"
#include "app/json/review_load_request.h"
#include "app/json/review_request.h"
#include "app/service/notebook_service.h"
#include "app/service/probability_commands.h"
#include "app/service/probability_trials.h"
#include "app/store/domains/probability.h"
#include "app/store/view_investigation.h"
#include "core/json/member.h"

namespace kelvra::app {

Task<CommandAnswer> review_probability_arm(ServiceHandle service, std::string, nlohmann::json args,
                                           core::CancelFlag stop) {
  // The proposal has to be read first, because the next statement moves `args` away.
  auto proposal = read_review_request(investigation_proposal_of(args));
  co_return co_await review_probability(std::move(service), read_review_load_request(std::move(args)),
                                        std::move(proposal), std::move(stop));
}

Task<CommandAnswer> prepare_probability_copy_arm(ServiceHandle service, std::string, nlohmann::json args) {
  auto proposal = read_item_request(investigation_proposal_of(args));
  co_return co_await prepare_probability_copy(std::move(service), read_review_load_request(std::move(args)),
                                              std::move(proposal));
}

// A view read of the notebook `notebookId` under the store lock.
Task<CommandAnswer> read_probability_view_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return with_store_reading(*service, [&](NotebookStore& store) {
    return ProbabilityStore::read_named_view(store.connection, read_item_version_arguments(args));
  });
}

Task<CommandAnswer> list_probability_runs_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return with_store_reading(
      *service, [&](NotebookStore& store) { return store_list_probability_runs(store.connection, read_probability_run_read(args)); });
}

Task<CommandAnswer> read_probability_run_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return with_store_reading(
      *service, [&](NotebookStore& store) { return store_read_probability_run(store.connection, read_probability_run_read(args)); });
}

Task<CommandAnswer> start_probability_trials_arm(ServiceHandle service, std::string, nlohmann::json args) {
  // Null arguments become an empty object. Text, numbers and arrays end here, before the lookup by
  // key below, which nlohmann's json throws on for them.
  if (args.is_null()) args = nlohmann::json::object();
  if (!args.is_object()) co_return std::unexpected(invalid_data_error());
  // `operator[]` adds a missing `payload` as null, so a missing one and an explicit null both
  // become an empty object.
  nlohmann::json& payload = args["payload"];
  if (payload.is_null()) payload = nlohmann::json::object();
  if (!payload.is_object()) co_return std::unexpected(invalid_data_error());
  // `payload` refers into `args`, so this changes `args` too: with `commandId` "c1" and a sent
  // `requestId` "x", the start and the received mutation are both read from JSON that holds "c1".
  payload["requestId"] = core::json_member_or_null(args, "commandId");
  ProbabilityRunStart start = read_probability_run_start(payload);
  // Designated initializers are evaluated in the order written, so `args` may be moved only in the
  // last one. `payload` must not be used after that.
  ProbabilityTrialsStart command{.review = read_review_load_request(args),
                                 .notebook_id = core::json_optional_text(args, "notebookId"),
                                 .command_id = core::json_optional_text(args, "commandId"),
                                 .start = std::move(start),
                                 .received = read_received_mutation(std::move(args))};
  co_return co_await start_probability_trials(std::move(service), std::move(command));
}

}  // namespace kelvra::app

/*
 * Connects the logic workspace's commands to the services that answer them. Proof checks and model
 * saves go through the shared domain computation, each with its own member description. The other
 * three read the store, and two of them shape their answer after the read has returned.
 */
#include "app/commands/logic_arms.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/foundation/logic/reads.h"
#include "app/json/domain_computation_request.h"
#include "app/json/logic_model_page_request.h"
#include "app/json/review_load_request.h"
#include "app/service/domain_computations.h"
#include "app/service/logic_computation.h"
#include "app/service/notebook_service.h"
#include "app/store/domains/logic.h"

namespace kelvra::app {

// The same member constant chooses the computation and, through `reads`, how its arguments are
// read, so the two have to stay a pair.
Task<CommandAnswer> check_logic_proof_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await run_domain_computation(std::move(service), kLogicCheckMember,
                                            read_domain_computation_request(std::move(args), kLogicCheckMember.reads));
}

Task<CommandAnswer> save_logic_model_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await run_domain_computation(std::move(service), kLogicModelMember,
                                            read_domain_computation_request(std::move(args), kLogicModelMember.reads));
}

Task<CommandAnswer> list_logic_models_arm(ServiceHandle service, std::string, nlohmann::json args) {
  // The lambda can hold `args` by reference because it has run by the time with_store_reading
  // returns its result, and `args` lives in the coroutine's frame.
  auto page = with_store_reading(*service, [&](NotebookStore& store) {
    return store_list_logic_models(store.connection, read_logic_model_page_request(args));
  });
  if (!page) co_return std::unexpected(std::move(page.error()));
  co_return logic_model_page_value(*page);
}

// The store's result is already the answer, so its error passes through with no separate branch.
Task<CommandAnswer> read_logic_model_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return with_store_reading(*service, [&](NotebookStore& store) {
    return store_read_logic_model(store.connection, read_item_version_arguments(args));
  });
}

Task<CommandAnswer> read_logic_proof_arm(ServiceHandle service, std::string, nlohmann::json args) {
  auto records = with_store_reading(*service, [&](NotebookStore& store) {
    return store_read_logic_proof_records(store.connection, read_review_load_request(args));
  });
  if (!records) co_return std::unexpected(std::move(records.error()));
  // Runs on the records alone, so however long building the answer takes, it does not hold up
  // other users of the store.
  co_return read_logic_proof(*records);
}

}  // namespace kelvra::app

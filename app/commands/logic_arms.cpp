#include "app/commands/logic_arms.h"

#include <utility>

#include "app/json/domain_computation_request.h"
#include "app/service/domain_computations.h"
#include "app/service/logic_computation.h"

namespace kelvra::app {

Task<CommandAnswer> check_logic_proof_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await run_domain_computation(std::move(service), kLogicCheckMember,
                                            read_domain_computation_request(std::move(args)));
}

Task<CommandAnswer> save_logic_model_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await run_domain_computation(std::move(service), kLogicModelMember,
                                            read_domain_computation_request(std::move(args)));
}

}  // namespace kelvra::app

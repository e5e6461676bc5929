#include "app/commands/geometry_arms.h"

#include <utility>

#include "app/json/domain_computation_request.h"
#include "app/service/domain_computations.h"
#include "app/service/geometry_computation.h"

namespace kelvra::app {

Task<CommandAnswer> preview_geometry_inputs_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await run_domain_computation(std::move(service), kGeometryPreviewMember,
                                            read_domain_computation_request(std::move(args)));
}

}  // namespace kelvra::app

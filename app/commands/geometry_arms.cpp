/*
 * Turns a command's JSON arguments into a typed request and awaits the service coroutine that
 * answers it. Nothing is kept between calls, and the handle and arguments are moved along, so an
 * arm's parameters are spent once it awaits.
 */
#include "app/commands/geometry_arms.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/json/domain_computation_request.h"
#include "app/json/geometry_item_request.h"
#include "app/service/domain_computations.h"
#include "app/json/item_request.h"
#include "app/service/geometry_commands.h"
#include "app/service/geometry_computation.h"

namespace kelvra::app {

Task<CommandAnswer> review_geometry_arm(ServiceHandle service, std::string name, nlohmann::json args,
                                        core::CancelFlag stop) {
  co_return co_await review_geometry(std::move(service), std::move(name), read_geometry_review_request(std::move(args)),
                                     std::move(stop));
}

Task<CommandAnswer> read_geometry_construction_arm(ServiceHandle service, std::string, nlohmann::json args) {
  co_return co_await read_geometry_construction(std::move(service), read_geometry_review_request(std::move(args)));
}

Task<CommandAnswer> preview_geometry_inputs_arm(ServiceHandle service, std::string, nlohmann::json args) {
  // The member's own `reads` decides how the arguments are read and the same member is then run,
  // so the two uses must name one member.
  DomainComputationRequest request = read_domain_computation_request(std::move(args), kGeometryPreviewMember.reads);
  co_return co_await run_domain_computation(std::move(service), kGeometryPreviewMember, std::move(request));
}

}  // namespace kelvra::app

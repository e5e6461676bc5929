#pragma once

// The runner's arms for the functions and geometry workspace's tracked
// computations: each reads its command's arguments once, into the tracked
// computation's record, and runs the geometry member of the frame on it.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_runner.h"

namespace kelvra::app {

// preview_geometry_inputs: the tracked preview of the request (`payload`
// when the arguments have one, else the arguments), registered under the
// arguments' `notebookId` and `requestId`.
Task<CommandAnswer> preview_geometry_inputs_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app

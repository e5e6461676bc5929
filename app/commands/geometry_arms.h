#pragma once

// The runner's arms for the functions and geometry workspace: each reads
// its command's arguments once, a review's or a read's into the request on
// one item it names and a tracked preview's into the tracked computation's
// record, and hands the record to the service.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// review_function_specification and review_geometry_construction.
// Stoppable: its review ends when `stop` is raised.
Task<CommandAnswer> review_geometry_arm(ServiceHandle service, std::string name, nlohmann::json args,
                                        core::CancelFlag stop);

// read_geometry_construction.
Task<CommandAnswer> read_geometry_construction_arm(ServiceHandle service, std::string name, nlohmann::json args);

// preview_geometry_inputs: the tracked preview of the request (`payload`
// when the arguments have one, else the arguments), registered under the
// arguments' `notebookId` and `requestId`.
Task<CommandAnswer> preview_geometry_inputs_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app

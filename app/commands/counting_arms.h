#pragma once

// The runner's arms for the counting workspace's review and view: each
// reads its command's arguments once, the review's into the request on one
// item it names, and hands them to the service or the store.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// Stoppable: its review ends when `stop` is raised.
Task<CommandAnswer> review_counting_arm(ServiceHandle service, std::string name, nlohmann::json args,
                                        core::CancelFlag stop);
Task<CommandAnswer> read_counting_view_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app

#pragma once

// The runner's arms for the probability workspace's reviews, view and runs:
// each reads its command's arguments once, a review's into the request on
// one item it names, and hands them to the service or the store.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// Stoppable: its review ends when `stop` is raised.
Task<CommandAnswer> review_probability_arm(ServiceHandle service, std::string name, nlohmann::json args,
                                           core::CancelFlag stop);
Task<CommandAnswer> prepare_probability_copy_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> read_probability_view_arm(ServiceHandle service, std::string name, nlohmann::json args);

// The run history and one run, read under the store lock.
Task<CommandAnswer> list_probability_runs_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> read_probability_run_arm(ServiceHandle service, std::string name, nlohmann::json args);

// The start of a trial run. `payload.requestId` is the command id whatever
// the caller sent: the run is known by it, a cancel names it and a repeated
// command finds its receipt. Arguments or a `payload` that are neither an
// object nor null are invalid_data.
Task<CommandAnswer> start_probability_trials_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app

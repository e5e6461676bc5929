#pragma once

// The runner's arms for the logic workspace's tracked computations: each
// reads its command's arguments once, into the tracked computation's
// record, and runs the logic member of the frame on it.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_runner.h"

namespace kelvra::app {

// check_logic_proof and save_logic_model: the tracked request from
// admission to the recorded answer.
Task<CommandAnswer> check_logic_proof_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> save_logic_model_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app

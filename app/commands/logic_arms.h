#pragma once

// The runner's arms for the logic workspace: the tracked computations read
// their command's arguments once, into the tracked computation's record,
// and run the logic member of the frame on it; the store reads
// (read_logic_proof, read_logic_model, list_logic_models) hold the store
// guard and no permit, and build their answers once it is let go.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// check_logic_proof and save_logic_model: the tracked request from
// admission to the recorded answer.
Task<CommandAnswer> check_logic_proof_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> save_logic_model_arm(ServiceHandle service, std::string name, nlohmann::json args);

// list_logic_models, read_logic_model and read_logic_proof: one read of
// records under the store guard, then the answer built from them.
Task<CommandAnswer> list_logic_models_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> read_logic_model_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> read_logic_proof_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app

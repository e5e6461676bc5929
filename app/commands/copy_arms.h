#pragma once

// The runner's arm of the copy commands (app/service/copy_commands.h), with
// the readers of their arguments into their records: a text that is not one
// is empty, an integer that is not one (or does not fit) is absent, and
// photographs are in unless they are plainly false.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/copy_commands.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

CopyMakeArgs read_copy_make_args(const nlohmann::json& args);
CopyKeptArgs read_copy_kept_args(const nlohmann::json& args);
CopyIdArgs read_copy_id_args(const nlohmann::json& args);
CopyReceiveArgs read_copy_receive_args(const nlohmann::json& args);

// Runs the copy command of that whole name; any other name is an unknown
// command.
Task<CommandAnswer> run_copy_command(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app

#pragma once

// The runner's arms of the notebook edits and the whole-notebook commands.
// The runner's finding of an arm (find_command_arm, command_runner.h) is
// defined here too, as it knows the edit path.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/commands/command_runner.h"

namespace kelvra::app {

// Every command that changes a notebook outside the math document: the
// stored receipt answers a repeated command; new mathematics is computed on
// a blocking worker with no store lock held; the applier writes.
Task<CommandAnswer> notebook_edit_path(ServiceHandle service, std::string name, nlohmann::json args);

// The whole stored state of one notebook as one document.
Task<CommandAnswer> export_notebook_arm(ServiceHandle service, std::string name, nlohmann::json args);

// Sets the cancel flag of a running tracked computation.
Task<CommandAnswer> cancel_math_operation_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app

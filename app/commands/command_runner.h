#pragma once

// The command runner: decides where a notebook command runs (here, at the
// product service once this device's store has been carried up, or not
// until a running carry-up ends), matches its name once and runs exactly one
// arm, whose JSON value or AppError is the answer, unchanged.

#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "app/run_time/run_time.h"
#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// An arm runs one command with the service, its name and its argument value
// (owned by the arm).
using CommandArm = Task<CommandAnswer> (*)(ServiceHandle service, std::string name, nlohmann::json args);

// One name the runner knows. A name whose arm belongs to a part of the
// application that is not built yet has no arm and is answered as an
// unknown name.
struct RunnerCommand {
  std::string_view name;
  CommandArm arm;
};

// Every name of the runner, in one table; names are unique. The table and
// the finding of an arm below are defined with the arms (app/commands).
std::span<const RunnerCommand> runner_commands();

// The arm of a name by the runner's rules, or none. A name is served only
// when all it reaches exists: a name on the notebook edit path whose kind
// the applier has no branch for has none. Its answer is the one of every
// unknown name.
CommandArm find_command_arm(std::string_view name);

// Reading commands are never held back by a carry-up and may be retried.
bool is_reading_command(std::string_view name);

Task<CommandAnswer> run_notebook_command(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app

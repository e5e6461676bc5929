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
#include "core/budget.h"

namespace kelvra::app {

// An arm runs one command with the service, its name and its argument value
// (owned by the arm).
using CommandArm = Task<CommandAnswer> (*)(ServiceHandle service, std::string name, nlohmann::json args);

// An arm whose work a caller may stop before it ends: `stop` (none when the
// caller cannot go) is raised when whoever waits for the answer has gone,
// and the arm's work ends at its next check of it, answering `canceled`.
// Only reading work takes one: a write that was sent is carried out whole.
using StoppableArm = Task<CommandAnswer> (*)(ServiceHandle service, std::string name, nlohmann::json args,
                                             core::CancelFlag stop);

// One name the runner knows. A name whose arm belongs to a part of the
// application that is not built yet has no arm and is answered as an
// unknown name. A stoppable command's row names both its arms: the plain one
// runs the stoppable one with nothing to stop it. A command that changes
// nothing says so in its row (`reads`); every other one may write.
struct RunnerCommand {
  std::string_view name;
  CommandArm arm;
  StoppableArm stoppable = nullptr;
  bool reads = false;
};

// Every name of the runner, in one table; names are unique. The table and
// the finding of an arm below are defined with the arms (app/commands).
std::span<const RunnerCommand> runner_commands();

// The row of a name, or none.
const RunnerCommand* find_runner_command(std::string_view name);

// The arm of a name by the runner's rules, or none. A name is served only
// when all it reaches exists: a name on the notebook edit path whose kind
// the applier has no branch for has none. Its answer is the one of every
// unknown name.
CommandArm find_command_arm(std::string_view name);
// The stoppable arm of a name, or none for a command that runs to its end.
StoppableArm find_stoppable_arm(std::string_view name);

// Whether the name's row says it changes nothing: such a command is never
// held back by a carry-up and may be retried. A name with no row may write.
bool is_reading_command(std::string_view name);

// The one arm a name runs, with `stop` handed to a stoppable one.
Task<CommandAnswer> run_notebook_command(ServiceHandle service, std::string name, nlohmann::json args,
                                         core::CancelFlag stop = nullptr);

}  // namespace kelvra::app

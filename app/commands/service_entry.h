#pragma once

// The one entry of every notebook command: the IPC command wrappers and the
// marker's nested commands both come through here.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"
#include "core/budget.h"

namespace kelvra::app {

// Runs the named command once; a reading command that was refused as
// signed out while a carry-up was pending or ran is run a second time, with the arguments
// as they were received, once the carried mark has appeared. `stop`, raised
// once the caller has gone, ends the work of a stoppable command.
Task<CommandAnswer> run_service_command(ServiceHandle service, std::string name, nlohmann::json args,
                                        core::CancelFlag stop = nullptr);

}  // namespace kelvra::app

#pragma once

// The runner's arms for the data workspace's tracked computations: each
// reads its command's arguments once, into the tracked computation's
// record, and runs the data member of the frame on it.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_runner.h"

namespace kelvra::app {

// read_data_rows: the item's rows as the data operation "data_rows" lists
// them, whatever `operation` the arguments name; arguments that are not an
// object (null reads as an empty one) are invalid_request "Send the data
// request as an object.".
Task<CommandAnswer> read_data_rows_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app

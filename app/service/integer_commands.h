#pragma once

// The integer ("Numbers") workspace's requests on the service: the review of
// a proposed integer item (review_integer) and the read of the notebook's
// Numbers view (read_integer_view). The review loads the notebook's current
// document with the integer items, contexts and groups it reaches under the
// store lock, then runs on a blocking worker under a computation permit
// taken without waiting, and stores nothing. Accepting, setting values and
// branching take the item edit path, like every other edit of the document.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_runner.h"

namespace kelvra::app {

Task<CommandAnswer> review_integer_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> read_integer_view_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app

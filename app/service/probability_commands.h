#pragma once

// The probability workspace's requests on the service that change nothing:
// the review of a proposed probability item (review_probability), the
// preparation of a copy of another item's model (prepare_probability_copy)
// and the read of the notebook's probability view (read_probability_view).
// The reviews load the notebook's current document with the probability
// items, contexts, groups and runs they reach under the store lock, then run
// on a blocking worker under a computation permit taken without waiting,
// and store nothing. Accepting, setting inputs and branching take the item
// edit path, like every other edit of the document.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_runner.h"

namespace kelvra::app {

Task<CommandAnswer> review_probability_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> prepare_probability_copy_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> read_probability_view_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app

#pragma once

// The sequence workspace's requests on the service: the review of
// a proposed sequence item (review_sequence) and the read of the notebook's
// sequence view (read_sequence_view). The review loads the notebook's current
// document with the sequence items, contexts and groups it reaches under the
// store lock, then runs on a blocking worker under a computation permit
// taken without waiting, and stores nothing. Accepting, setting parameters and
// branching take the item edit path, like every other edit of the document.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_runner.h"

namespace kelvra::app {

Task<CommandAnswer> review_sequence_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> read_sequence_view_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app

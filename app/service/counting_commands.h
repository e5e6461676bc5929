#pragma once

// The counting workspace's requests on the service: the review of a
// proposed counting item (review_counting) and the read of the notebook's
// counting view (read_counting_view). The review loads the notebook's
// current document with the counting items, contexts and groups it reaches
// (and the item a value or model is copied from) under the store lock, then
// runs on a blocking worker under a computation permit taken without
// waiting, and stores nothing. Accepting, setting parameters and branching
// take the item edit path, like every other edit of the document.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_runner.h"

namespace kelvra::app {

Task<CommandAnswer> review_counting_arm(ServiceHandle service, std::string name, nlohmann::json args);
Task<CommandAnswer> read_counting_view_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app

#pragma once

// The runner's arms for the connected algebra workspace's reads and
// reviews: a read answers one group version (or one system version and its
// group) under the store lock; a review reads its command's arguments once,
// into the request on one item, and hands it to the service.

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/service/command_answer.h"
#include "app/service/notebook_service.h"

namespace kelvra::app {

// read_algebra_scope and read_algebra_system, and read_math_item of a
// connected item: the group's records, read under the store lock, and the
// answer built from them outside it.
Task<CommandAnswer> read_connected_group_arm(ServiceHandle service, std::string name, nlohmann::json args);

// review_algebra_scope is the review of a group; every other name reviews a
// system.
// Stoppable: its review ends when `stop` is raised.
Task<CommandAnswer> review_connected_group_arm(ServiceHandle service, std::string name, nlohmann::json args,
                                             core::CancelFlag stop);

}  // namespace kelvra::app

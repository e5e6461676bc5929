#pragma once

// What a scalar item can do right now, answered with the item when it is
// read: its workspace, or with recorded assumptions the solution for its
// target under them, or why it is unavailable.

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"

namespace kelvra::app {

// `read` is the store's read of the item: {"item", "context" (or null),
// "dependenciesCurrent", "assumptions" (the assumption item versions)}. The
// answer is that object with "capability" added. A member that is not the
// record it names is invalid_data.
Result<nlohmann::json> scalar_item_read_answer(nlohmann::json read);

}  // namespace kelvra::app

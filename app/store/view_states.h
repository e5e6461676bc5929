#pragma once

// The per-notebook view states of the domain workspaces: what each workspace
// shows, one JSON object per notebook and workspace.

#include <string_view>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/store/sql.h"

namespace kelvra::app {

// The stored state object, or the default object when none was saved.
Result<nlohmann::json> store_read_geometry_view_state(StoreConnection& connection, std::string_view notebook_id);
Result<nlohmann::json> store_read_algebra_view_state(StoreConnection& connection, std::string_view notebook_id);

}  // namespace kelvra::app

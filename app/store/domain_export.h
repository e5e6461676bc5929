#pragma once

// The domain records of one notebook in the whole-notebook state document:
// math documents and their items, contexts, steps and evidence, the logic,
// algebra, geometry, sequence, integer, counting, probability and data
// records, the page markings and every view state, each table under its own
// key as an array of its rows' stored JSON.

#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "app/errors.h"
#include "app/store/sql.h"

namespace kelvra::app {


// Adds the domain keys to `state`. Record tables come in insertion order; a
// view state or head table holds at most one row per notebook, so its array
// holds at most one element. On failure some keys may already be set; the
// caller drops the object.
Result<void> store_read_domain_export(StoreConnection& connection, std::string_view notebook_id, nlohmann::json& state);

}  // namespace kelvra::app

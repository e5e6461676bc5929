#pragma once

// What the algebra workspace shows of one group version, one system version
// or one connected item: the group with its context and members, how its
// members depend on one another, and whether the current document still
// lists that version. Built from the records the store read, after the store
// is let go; nothing is computed beyond the group's dependency graph.

#include <string_view>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/store/math_document_state.h"

namespace kelvra::app {

// The answer to `name`, "read_algebra_scope", "read_algebra_system" or
// "read_math_item", about the group the request names in `state`: its
// context, whether it is the document's current version
// (dependenciesCurrent) and the group itself; with, for a system read, the
// system and its equations (null for an equation that is no longer a
// member), and otherwise the dependency graph and the members, to which an
// item read adds the item and the profile's capability. The refusals are
// the group lookups' and the graph's, in that order.
Result<nlohmann::json> answer_connected_read(std::string_view name, const MathDocumentState& state,
                                             const nlohmann::json& request);

}  // namespace kelvra::app

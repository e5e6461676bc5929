#pragma once

// Copies and models of a probability specification carry JSON objects keyed
// by identity; only the identities the specification declares may remain.

#include <functional>
#include <set>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace kelvra::core {

// Removes every member of `object` whose name is not among the declared
// identities (the set a specification declares); the others stay in place.
// A value that is not an object is left alone.
void keep_declared_members(nlohmann::json& object, const std::set<std::string, std::less<>>& declared);

}  // namespace kelvra::core

#pragma once

// The reviews of the functions and geometry workspace. A review loads the
// notebook's current document with the item version it names under the
// store lock, then checks the proposed function specification or
// construction on a blocking worker under a computation permit taken
// without waiting, and stores nothing. The four commands that change
// functions and constructions take the item edit path, like every other
// edit of the document.

#include <string>

#include <nlohmann/json.hpp>

#include "app/errors.h"
#include "app/service/command_runner.h"

namespace kelvra::app {

// The proposal a review checks: the value under `payload` when the
// arguments have one, otherwise the arguments themselves.
nlohmann::json geometry_review_body(const nlohmann::json& args);

// review_function_specification and review_geometry_construction.
Task<CommandAnswer> review_geometry_arm(ServiceHandle service, std::string name, nlohmann::json args);

}  // namespace kelvra::app

#pragma once

// Whether an outcome value names one of the outcomes listed in an atom
// space. Only the value's "id" member is read; the caller decides what else
// an outcome value must look like.

#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/counting/specification.h"

namespace kelvra::core {

// True when the value is an object whose "id" member is a text equal, byte
// for byte, to the id of one of the outcomes. An "id" of any other JSON type
// never matches, even when it prints like one of the ids.
bool outcomes_include_value_id(const std::vector<Member>& outcomes, const nlohmann::json& value);

}  // namespace kelvra::core

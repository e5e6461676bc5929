#pragma once

// The nesting limit a value given as JSON is held to before any reader
// walks it.

#include <cstddef>

#include <nlohmann/json_fwd.hpp>

#include "app/errors.h"

namespace kelvra::app {

// invalid_data when the value nests containers deeper than the codec's
// limit, so that no reader recurses into a value no stored text could hold.
// `outer_depth` is how deep the value sits inside the value it is a member of.
Result<void> require_json_nesting_limit(const nlohmann::json& value, std::size_t outer_depth = 0);

}  // namespace kelvra::app

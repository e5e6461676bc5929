#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace kelvra::core {

// The value a JSON Pointer (RFC 6901) names inside `document`, or null when
// it names nothing. Paths come from requests and stored selections, so an
// unreadable one is a miss rather than an exception: the empty path is the
// whole document; any other path must start with "/"; inside a token "~0"
// stands for "~" and "~1" for "/", and any other "~" makes the path
// unreadable; an array step is a decimal position without a leading zero
// ("0", "7", never "01", "+1" or "-", the position past the end). The answer
// points into `document` and lives as long as it does.
const nlohmann::json* json_pointer_find(const nlohmann::json& document, std::string_view path);

}  // namespace kelvra::core

#pragma once

// The family id of scalar meanings, which the engine writes into the item
// records it builds. Each version of the family is its own reading of the
// payload (1 a scalar meaning, 2 a connected algebra item, 3 a function
// item); the version is written beside the id where a record is built.

#include <string_view>

namespace kelvra::core {

inline constexpr std::string_view kScalarFamilyId = "scalar-v1";

}  // namespace kelvra::core

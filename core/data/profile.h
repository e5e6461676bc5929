#pragma once

// The profile every data answer names, and under which the program asks for
// data computations and guides. Includes nothing else, so the program's
// lowest floor can name it.

#include <string_view>

namespace kelvra::core::data {

inline constexpr std::string_view kFiniteDataProfileId = "finite-data-v1";

}  // namespace kelvra::core::data

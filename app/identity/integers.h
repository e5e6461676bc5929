#pragma once

// The ids of number theory: the profile its computation and guides are asked
// under, and the family its items and contexts are stored in. Includes
// nothing of the program, so the records, the stores and every floor above
// name them from here.

#include <string_view>

namespace kelvra::app {

inline constexpr std::string_view kIntegerNumberTheoryProfileId = "integer-number-theory-v1";
inline constexpr std::string_view kIntegerFamilyId = "integer-investigation-v1";

}  // namespace kelvra::app

#pragma once

// The ids of data: the profile its computation and guides are asked
// under (the engine's own, which its answers name), and the family its items
// and contexts are stored in. Includes nothing of the program but that
// engine's id, so the records, the stores and every floor above name them
// from here.

#include <string_view>

#include "core/data/profile.h"

namespace kelvra::app {

inline constexpr std::string_view kFiniteDataProfileId = core::data::kFiniteDataProfileId;
inline constexpr std::string_view kDataFamilyId = "data-investigation-v1";

}  // namespace kelvra::app

#pragma once

// The ids of logic: the family its items' meanings are read in, which also
// keys its computation, and the profile of its rules, contexts and guides;
// and the limits its edits and guides share. The engine's own limits stand
// beside the engine (core/logic). Includes nothing of the program, so the
// records, the stores and every floor above name these from here.

#include <cstddef>
#include <string_view>

namespace kelvra::app {

inline constexpr std::string_view kLogicFamilyId = "logic-v1";
inline constexpr std::string_view kLogicProfileId = "logic-classical-v1";
// The correspondence a logic context declares between its formulas and the
// notebook's items.
inline constexpr std::string_view kLogicCorrespondenceId = "mu-pfl-logic-bridge-v1";

// An argument has at most this many premises, whether typed, set on a proof
// or bound by a guide's case.
inline constexpr std::size_t kLogicArgumentPremisesMax = 16;

}  // namespace kelvra::app

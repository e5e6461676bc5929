#pragma once

// The id of connected algebra: the profile of its operations, its
// computation and its guides; and the limits of its groups, which functions
// and constructions keep to as well when they share a group. Its items are
// scalar meanings of version 2 (core/algebra/scalar_family.h). Includes
// nothing of the program, so the records, the stores and every floor above
// name these from here.

#include <cstddef>
#include <string_view>

namespace kelvra::app {

inline constexpr std::string_view kConnectedAlgebraProfileId = "connected-algebra-v1";

// A document lists at most this many groups and systems, beside as many
// items and working steps as any document (app/document/limits.h).
inline constexpr std::size_t kDocumentGroupsMax = 8;
inline constexpr std::size_t kDocumentSystemsMax = 8;
// A group's context holds at most this many given values and assumptions.
inline constexpr std::size_t kGroupGivenValuesMax = 16;
inline constexpr std::size_t kGroupAssumptionsMax = 16;

}  // namespace kelvra::app

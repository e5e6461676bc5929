#pragma once

// Every limit of the counting engine, in one place. Each is checked before
// the work it bounds starts, so an oversized model or request is refused
// whole instead of being cut short half way.

#include <cstddef>
#include <cstdint>

namespace kelvra::core {

// Integers a user hands the engine (sizes, parameter values, member
// indices, counts and ranks): 78 decimal digits hold every 256-bit value, so
// a longer text is refused before it is read, and the value itself may have
// at most 256 bits.
inline constexpr std::size_t kCountingIntegerDigitLimit = 78;
inline constexpr std::size_t kCountingIntegerBitLimit = 256;

// The shape of a specification: small enough that every walk of the model
// is cheap, large enough for any exercise a student builds by hand.
inline constexpr std::size_t kCountingParameterLimit = 16;
inline constexpr std::size_t kCountingPoolLimit = 16;
inline constexpr std::size_t kCountingChoiceLimit = 32;
// The root stands at depth 1.
inline constexpr std::size_t kCountingChoiceDepthLimit = 4;
// Shared by every condition of one specification.
inline constexpr std::size_t kCountingConditionNodeLimit = 32;
inline constexpr std::size_t kCountingConditionDepthLimit = 4;
// Members of named pools plus the types of multiset arrangements.
inline constexpr std::size_t kCountingNamedObjectLimit = 128;
// Terms of one "all" or "any" condition.
inline constexpr std::size_t kCountingConditionTermMin = 2;
inline constexpr std::size_t kCountingConditionTermMax = 8;
// Ids, names and labels are at most this many bytes; ids at least one.
inline constexpr std::size_t kCountingIdByteLimit = 128;
inline constexpr std::size_t kCountingLabelByteLimit = 128;
inline constexpr std::size_t kCountingSpecificationNameByteLimit = 128;
inline constexpr std::size_t kCountingParameterNameByteLimit = 32;
inline constexpr std::size_t kCountingSlotLabelLimit = 128;

}  // namespace kelvra::core

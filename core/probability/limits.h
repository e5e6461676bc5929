#pragma once

// Every limit of the probability engine, in one place. Each is checked
// before the work it bounds starts.

#include <cstddef>
#include <cstdint>

namespace kelvra::core {

// Paged answers (the law, a distribution's rows): a page lists at most 256
// rows, 64 when the request does not say, and at most 180 KiB of compact row
// text, which leaves room for the rest of an answer within what the notebook
// stores and sends in one piece.
inline constexpr std::uint64_t kProbabilityPageRowLimit = 256;
inline constexpr std::uint64_t kProbabilityDefaultPageRows = 64;
inline constexpr std::size_t kProbabilityPageByteLimit = 184'320;

// A distribution keeps a row per distinct value only up to 4,096 values;
// past that it keeps the moments alone, which need no table. Each value
// lists its first 64 outcomes, and all listed outcomes together take at
// most 64 KiB of text (each counted with one byte of separator), so a huge
// space cannot make the answer huge.
inline constexpr std::size_t kProbabilityDistributionValueLimit = 4'096;
inline constexpr std::size_t kProbabilityDistributionMembersPerValue = 64;
inline constexpr std::size_t kProbabilityDistributionMemberByteLimit = 65'536;

}  // namespace kelvra::core

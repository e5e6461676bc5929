#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace kelvra::core {

// A double as a signed 64-bit integer: truncated toward zero, NaN gives 0,
// and values beyond the range give its nearest end. A plain cast of such
// values is undefined behaviour.
constexpr std::int64_t saturating_double_to_i64(double value) {
  if (value != value) return 0;
  // 2^63 is exactly representable; every double at or above it is out of range.
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (value >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
  if (value <= -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

}  // namespace kelvra::core

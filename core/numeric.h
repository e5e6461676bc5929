#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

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

// The most decimals an approximate value is written with.
inline constexpr int kFixedDecimalPlacesLimit = 20;

// A finite double in fixed notation with exactly `places` decimals (at most
// kFixedDecimalPlacesLimit), rounded from its exact binary value, ties to
// even. The buffer holds the longest double (309 whole digits), so no value
// is ever cut; not-a-number and infinities are written "nan", "inf", "-inf".
inline std::string fixed_decimal_text(double value, int places) {
  if (places < 0) places = 0;
  if (places > kFixedDecimalPlacesLimit) places = kFixedDecimalPlacesLimit;
  char buffer[std::numeric_limits<double>::max_exponent10 + kFixedDecimalPlacesLimit + 8];
  const std::to_chars_result written =
      std::to_chars(std::begin(buffer), std::end(buffer), value, std::chars_format::fixed, places);
  return std::string(buffer, written.ptr);
}

}  // namespace kelvra::core

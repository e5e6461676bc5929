#include "core/numeric.h"

#include <gtest/gtest.h>

namespace kelvra::core::numeric_test {
namespace {

TEST(SaturatingDoubleToI64, TruncatesTowardZeroAndClampsAtTheEnds) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const std::pair<double, std::int64_t> cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {-0.0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {9223372036854775807.0, INT64_MAX},  // rounds to 2^63
      {9223372036854774784.0, 9223372036854774784},
      {-9223372036854775808.0, INT64_MIN},
      {1e300, INT64_MAX},
      {-kInf, INT64_MIN},
      {kInf, INT64_MAX},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(saturating_double_to_i64(value), expected) << value;
}

}  // namespace
}  // namespace kelvra::core::numeric_test

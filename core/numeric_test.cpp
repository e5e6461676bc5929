/*
 * Checks the two number helpers at the values where their behaviour changes: the ends of the
 * 64-bit range, not-a-number and the infinities for the conversion, and long, vanishing and tied
 * values for the fixed text.
 */
#include "core/numeric.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace kelvra::core::numeric_test {
namespace {

TEST(SaturatingDoubleToI64, TruncatesTowardZeroAndClampsAtTheEnds) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The sixth input is 2^63 − 1024, the largest double still in range, since doubles just below
  // 2^63 lie 1024 apart; it must come through unclamped.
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

TEST(FixedDecimalText, WritesEveryDigitOfAnyDouble) {
  const auto whole_digits = [](const std::string& text) { return text.substr(0, text.find('.')); };
  const std::string huge = fixed_decimal_text(1e70, 10);
  EXPECT_EQ(huge, "10000000000000000725314363815292351261583744096465219555182101554790400.0000000000");
  const std::string most_negative = fixed_decimal_text(-1e300, 10);
  EXPECT_EQ(most_negative.size(), 313u);
  EXPECT_EQ(whole_digits(most_negative).size(), 302u);  // the sign and 301 digits
  EXPECT_TRUE(most_negative.ends_with(".0000000000"));
  // One sign, 309 whole digits, the point and 20 decimals make 331 characters, the longest text
  // the function can write.
  EXPECT_EQ(fixed_decimal_text(-std::numeric_limits<double>::max(), 20).size(), 331u);
  EXPECT_EQ(fixed_decimal_text(1e-12, 10), "0.0000000000");
  EXPECT_EQ(fixed_decimal_text(1e-12, 12), "0.000000000001");
  EXPECT_EQ(fixed_decimal_text(2.5, 0), "2");  // ties to even, as printf
  EXPECT_EQ(fixed_decimal_text(0.125, 2), "0.12");
}

}  // namespace
}  // namespace kelvra::core::numeric_test

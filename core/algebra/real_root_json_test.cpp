/*
 * Pins the exact JSON text of roots and intervals in both written forms. The direct text keeps the
 * declared field order with "kind" first, while the generic value has its keys sorted, so each
 * case needs two expected strings.
 */
#include "core/algebra/real_root_json.h"

#include <gtest/gtest.h>

#include "core/json/codec_value.h"
#include "core/json/testing/read_cases.h"

namespace kelvra::core::real_root_json_test {
namespace {

TEST(RealRootJson, KeyOrderOfBothWriters) {
  const RealRoot half{real_root::Rational{rational_from_parts("3", "2").value()}};
  test_support::expect_both_writers(half, R"({"kind":"rational","value":{"numerator":"3","denominator":"2"}})",
                                    R"({"kind":"rational","value":{"denominator":"2","numerator":"3"}})");
  // The boxed value must equal the one from the codec, so callers may use either.
  EXPECT_EQ(wire_write_real_root_value(half), write_json_value(half));

  // The positive root of x² − 2 = 0.
  const RealRoot root_two{
      real_root::QuadraticRoot{rational_one(), rational_zero(), rational_from_integer(-2), "plus"}};
  // In the sorted form "branch" falls between "b" and "c", and "kind" moves to the end.
  test_support::expect_both_writers(
      root_two,
      R"({"kind":"quadraticRoot","a":{"numerator":"1","denominator":"1"},"b":{"numerator":"0","denominator":"1"},)"
      R"("c":{"numerator":"-2","denominator":"1"},"branch":"plus"})",
      R"({"a":{"denominator":"1","numerator":"1"},"b":{"denominator":"1","numerator":"0"},"branch":"plus",)"
      R"("c":{"denominator":"1","numerator":"-2"},"kind":"quadraticRoot"})");
}

TEST(RealRootJson, IntervalsWriteUnboundedEndsAsNull) {
  // x ≤ −1.
  const RootInterval below{std::nullopt, RealRoot{real_root::Rational{rational_from_integer(-1)}}, false, true};
  // The absent lower end still writes its key, with null, and its flag is false; upperClosed is
  // true because −1 itself belongs to the set.
  test_support::expect_both_writers(
      below,
      R"({"lower":null,"upper":{"kind":"rational","value":{"numerator":"-1","denominator":"1"}},)"
      R"("lowerClosed":false,"upperClosed":true})",
      R"({"lower":null,"lowerClosed":false,"upper":{"kind":"rational","value":{"denominator":"1","numerator":"-1"}},)"
      R"("upperClosed":true})");
  EXPECT_EQ(wire_write_root_interval_value(below), write_json_value(below));
  // An empty solution set is an empty list.
  EXPECT_EQ(print_json_value(write_json_value(std::vector<RootInterval>{})), "[]");
}

}  // namespace
}  // namespace kelvra::core::real_root_json_test

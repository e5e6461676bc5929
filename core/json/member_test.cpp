#include "core/json/member.h"

#include <gtest/gtest.h>

#include "core/json/format.h"

namespace kelvra::core::member_test {
namespace {

TEST(JsonAsUnsigned, TakesOnlyNonNegativeWholeNumbers) {
  EXPECT_EQ(json_as_unsigned(12), 12u);
  EXPECT_EQ(json_as_unsigned(0), 0u);
  EXPECT_EQ(json_as_unsigned(18446744073709551615ull), 18446744073709551615ull);
  for (const auto& value : {nlohmann::json(-1), nlohmann::json(1.5), nlohmann::json("3"), nlohmann::json(nullptr)}) {
    EXPECT_FALSE(json_as_unsigned(value)) << print_json_value(value);
  }
}

}  // namespace
}  // namespace kelvra::core::member_test

#include "core/data/engine_helpers.h"

#include <gtest/gtest.h>

namespace kelvra::core::engine_helpers_test {
namespace {

TEST(RemoveSpacesBetweenDigits, JoinsDigitGroupsOnly) {
  struct Case {
    std::u32string_view input;
    std::string_view expected;
  };
  const Case cases[] = {
      {U"12 345", "12345"},
      {U"12  345", "12  345"},          // the neighbours are those of the input
      {U"1\u00A0015 : 5", "1015 : 5"},  // a no-break space is white space too
      {U"a 1", "a 1"},
      {U" 1 2 ", " 12 "},
      {U"1\u20022", "12"},
      {U"", ""},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(remove_spaces_between_digits(input), expected) << expected;
  }
}

}  // namespace
}  // namespace kelvra::core::engine_helpers_test

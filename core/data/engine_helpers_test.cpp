/*
 * Table-driven tests: one runs digit-group joining over sample texts, the other runs each
 * comparison code on an equal and an unequal pair, then codes that must be refused.
 */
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

TEST(ProbabilityCompareValues, ComparesExactValuesByCode) {
  const BoundedRational half = *rational_from_parts("1", "2");
  const BoundedRational two_quarters = *rational_from_parts("2", "4");
  const BoundedRational third = *rational_from_parts("1", "3");
  struct Case {
    std::string_view code;
    bool equal_values;  // 1/2 against 2/4
    bool smaller_left;  // 1/3 against 1/2
  };
  const Case cases[] = {
      {"eq", true, false}, {"ne", false, true}, {"lt", false, true},
      {"le", true, true},  {"gt", false, false}, {"ge", true, false},
  };
  for (const auto& [code, equal_values, smaller_left] : cases) {
    // An outcome equals a plain bool only when it holds a value, so an unexpected failure also
    // fails here.
    EXPECT_EQ(probability_compare_values(half, two_quarters, code), equal_values) << code;
    EXPECT_EQ(probability_compare_values(third, half, code), smaller_left) << code;
  }
  // The operands are equal and valid, so the code alone causes the refusal.
  for (const std::string_view code : {"EQ", "eq ", "=", "", "lte"}) {
    const auto compared = probability_compare_values(half, half, code);
    // Stops the test before error() is called on an outcome that holds a value, which would be
    // undefined.
    ASSERT_FALSE(compared.has_value()) << code;
    EXPECT_EQ(compared.error(), (MathError{"invalid_probability", "Choose a numeric comparison."})) << code;
  }
}

}  // namespace
}  // namespace kelvra::core::engine_helpers_test

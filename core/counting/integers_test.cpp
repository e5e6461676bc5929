/*
 * Checks the strict integer parser, the reader of typed notation and the writer of parameter
 * records against tables of input and expected text. Failures are flattened to "code: message", so
 * a single string comparison covers values and refusals, wording included. The cases sit on both
 * sides of the length and size limits.
 */
#include "core/counting/integers.h"

#include "core/counting/count_answer.h"
#include "core/json/format.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace kelvra::core::counting_integers_test {
namespace {

constexpr const char* kNotDecimal = "nonnegative_integer_required: Use an exact nonnegative decimal integer.";
constexpr const char* kTooWide = "computation_limit: The integer exceeds 256 bits.";

template <class T>
std::string outcome_text(const MathOutcome<T>& read) {
  if (!read) return read.error().code + ": " + read.error().message;
  // The choice is made at compile time because only the integer type has get_str; the other
  // instantiation returns its string as it is.
  if constexpr (std::is_same_v<T, mpz_class>) {
    return read->get_str();
  } else {
    return *read;
  }
}

std::string two_to_256() { return mpz_class(mpz_class(1) << 256).get_str(); }

TEST(CountingParseNonnegativeInteger, ReadsOnlyPlainDigitsWithin256Bits) {
  const std::string top = mpz_class((mpz_class(1) << 256) - 1).get_str();
  // The largest accepted value uses all 78 digits the parser allows, so the cases below reach the
  // size limit without being refused for length first.
  ASSERT_EQ(top.size(), 78u);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", kNotDecimal},
      {"+5", kNotDecimal},
      {"-0", kNotDecimal},
      {"5.0", kNotDecimal},
      {" 5", kNotDecimal},
      {"5 ", kNotDecimal},
      {"1,000", kNotDecimal},
      {"\u0665", kNotDecimal},  // an Arabic-Indic five
      {"0", "0"},
      {"000", "0"},
      {"007", "7"},
      {top, top},
      {two_to_256(), kTooWide},
      {std::string(78, '9'), kTooWide},
      // Refused by its length before its value is looked at.
      {std::string(79, '0'), kNotDecimal},
      {std::string(78, '0'), "0"},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(outcome_text(counting_parse_nonnegative_integer(text)), expected) << text;
  }
}

TEST(CountingCanonicalIntegerText, ReadsTypedNotationThenRefusesNegatives) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"007", "7"},
      {"$12$", "12"},
      {" 4 2 ", "42"},
      {"-0", "0"},
      {"\u22123", kNotDecimal},
      {"-3", kNotDecimal},
      // The integers engine's own refusals pass through unchanged.
      {two_to_256(), "invalid_expression: The integer exceeds the 256-bit input limit."},
      {"2.5", "integer_required: This exact value is not an integer."},
      {std::string(1'025, '1'), "input_limit: Keep an integer literal within 1,024 bytes."},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(outcome_text(counting_canonical_integer_text(text)), expected) << text;
  }
}

TEST(CountingWriteParameterValue, ExactAndBothFailedStatuses) {
  EXPECT_EQ(print_json_value(counting_write_parameter_value(mpz_class(12))), R"({"status":"exact","value":"12"})");
  EXPECT_EQ(print_json_value(counting_write_parameter_value(
                std::unexpected(math_error_with_code("missing_input", "A parameter is unset.")))),
            R"({"diagnostic":{"code":"missing_input","message":"A parameter is unset."},"status":"missingInput"})");
  // Every other code, limits included, is an incompatible value.
  EXPECT_EQ(print_json_value(counting_write_parameter_value(counting_parse_nonnegative_integer(two_to_256()))),
            R"({"diagnostic":{"code":"computation_limit","message":"The integer exceeds 256 bits."},)"
            R"("status":"incompatibleInput"})");
  // The same code gives limitExceeded in a count's status answer; a parameter record has no such
  // status and files it under incompatibleInput.
  EXPECT_EQ(print_json_value(counting_write_parameter_value(
                std::unexpected(math_error_with_code("input_limit", "This field supports at most 128.")))),
            R"({"diagnostic":{"code":"input_limit","message":"This field supports at most 128."},)"
            R"("status":"incompatibleInput"})");
}

}  // namespace
}  // namespace kelvra::core::counting_integers_test

/*
 * Pins the wire text of exact rationals: written output, digits on both sides of the machine word,
 * and strict reading with its failure messages. Successful reads are checked by writing the value
 * again, so reduction to lowest terms and the place of the sign show in the output. Further checks
 * read through a parsed value and a document node, where key order and repeated members matter.
 */
#include "core/value_json/rational_json.h"

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "core/value_json/integer_text.h"

namespace kelvra::core::rational_json_test {
namespace {

TEST(WireRational, WritesLowestTermsWithTheSignOnTheNumerator) {
  // 6/-4 is reduced by 2 and its sign moves to the top, giving -3/2.
  const BoundedRational value = rational_from_parts("6", "-4").value();
  EXPECT_EQ(write_json_text(value).value(), R"({"numerator":"-3","denominator":"2"})");
  EXPECT_EQ(print_json_value(wire_write_rational_value(value)), R"({"denominator":"2","numerator":"-3"})");
  EXPECT_EQ(write_json_text(rational_zero()).value(), R"({"numerator":"0","denominator":"1"})");
}

// Either side of the machine word written without GMP, the same digits,
// and a writer in key order writes the printed value's text.
TEST(WireRational, IntegerTextsAsGmpWritesThem) {
  // Holds both signed 64-bit limits, each with the neighbour just past it, where the writer
  // changes from to_chars to GMP's text. 2^64 and -2^128 lie well beyond.
  for (const char* text : {"0", "-1", "7", "-40", "9223372036854775807", "-9223372036854775808",
                           "9223372036854775808", "-9223372036854775809", "18446744073709551616",
                           "-340282366920938463463374607431768211456"}) {
    EXPECT_EQ(integer_decimal_text(mpz_class(text)), text);
    // Tries the same text as a denominator. `0` is not allowed there, so value_or falls back to
    // zero; with `7` the fraction reduces to a whole number, and a negative text hands its sign to
    // the numerator.
    const BoundedRational over = rational_from_parts("9223372036854775807", text).value_or(rational_zero());
    for (const BoundedRational& value : {rational_from_parts(text, "1").value(), over}) {
      const std::string printed = print_json_value(wire_write_rational_value(value));
      EXPECT_EQ(write_json_sorted_text(value).value(), printed);
      // Key order does not change a text's length, so the size can be compared with the sorted
      // text.
      EXPECT_EQ(json_text_size(value).value(), printed.size());
    }
  }
}

TEST(WireRational, StrictReading) {
  const std::string max_256 =
      "115792089237316195423570985008687907853269984665640564039457584007913129639935";  // 2^256 - 1
  const std::string over_256 =
      "115792089237316195423570985008687907853269984665640564039457584007913129639936";  // 2^256
  struct Case {
    std::string text;
    std::string expected;  // "=" and the written value, or the failure
  };
  // A plus sign and leading zeros are accepted, so +7/007 reads as 1/1, and `-0` reads as plain 0.
  // The limit falls between 2^256 - 1 and 2^256. Eighty zeros followed by a 1 are refused too,
  // although the value is only 1, so a long text can fail whatever it is worth.
  const Case cases[] = {
      {R"({"numerator":"+7","denominator":"007"})", R"(={"numerator":"1","denominator":"1"})"},
      {R"({"denominator":"4","numerator":"6"})", R"(={"numerator":"3","denominator":"2"})"},
      {R"(["-0","5"])", R"(={"numerator":"0","denominator":"1"})"},
      {R"({"numerator":")" + max_256 + R"(","denominator":"1"})", "=" R"({"numerator":")" + max_256 +
                                                                       R"(","denominator":"1"})"},
      {R"({"numerator":")" + over_256 + R"(","denominator":"1"})", "The integer exceeds the 256-bit input limit."},
      {R"({"numerator":")" + std::string(80, '0') + R"(1","denominator":"1"})",
       "The integer exceeds the 256-bit input limit."},
      {R"({"numerator":"1.5","denominator":"1"})", "A rational numerator and denominator must be decimal integers."},
      {R"({"numerator":" 1","denominator":"1"})", "A rational numerator and denominator must be decimal integers."},
      // The numerator's failure is reported before anything about the denominator.
      {R"({"numerator":"x","denominator":"0"})", "A rational numerator and denominator must be decimal integers."},
      {R"({"numerator":"1","denominator":"-0"})", "A rational denominator must be nonzero."},
      {R"({"numerator":6,"denominator":"4"})", "invalid type: integer `6`, expected a string"},
      {R"({"numerator":"6","denominator":"4","note":"x"})", "unknown field `note`, expected `numerator` or `denominator`"},
      {R"({"numerator":"6"})", "missing field `denominator`"},
      {R"(["6"])", "invalid length 1, expected struct WireRational with 2 elements"},
      {R"("3/4")", R"(invalid type: string "3/4", expected struct WireRational)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto read = read_json_text<BoundedRational>(c.text);
    if (c.expected.starts_with("=")) {
      ASSERT_TRUE(read) << read.error().message;
      // substr(1) drops the `=` marker; the rest is compared in declared key order.
      EXPECT_EQ(write_json_text(*read).value(), c.expected.substr(1));
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().message, c.expected);
    }
  }
  // On a parsed value the keys are met in sorted order: the denominator first.
  auto sorted = wire_read_rational_struct_value(parse_json_value(R"({"numerator":1,"denominator":2})").value());
  ASSERT_FALSE(sorted);
  EXPECT_EQ(sorted.error().message, "invalid type: integer `2`, expected a string");
}

TEST(WireRational, StrictReadingOfNestedContent) {
  // 2/-4 becomes -1/2, whichever member comes first.
  const JsonDocument document = parse_json_document(R"({"denominator":"-4","numerator":"2"})");
  auto read = wire_read_rational_struct(document.root);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(print_json_value(wire_write_rational_value(*read)), R"({"denominator":"2","numerator":"-1"})");
  // Buffered content shows a repeated member.
  auto twice = wire_read_rational_struct(parse_json_document(R"({"numerator":"1","numerator":"2"})").root);
  // The denominator is missing as well, but the repeated numerator is what gets reported.
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().message, "duplicate field `numerator`");
}

}  // namespace
}  // namespace kelvra::core::rational_json_test

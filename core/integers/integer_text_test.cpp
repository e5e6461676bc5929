/*
 * Pins the lenient parser, the strict reader, the size limits and the signed writer. The readers
 * are driven by tables that pair a text with its canonical answer or with a flattened "code:
 * message", so wording changes count as failures. The limits are probed on both sides of 2^256 and
 * 2^512, and the writer is held against GMP's own get_str().
 */
#include "core/integers/integer_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kelvra::core::integer_text_test {
namespace {

std::string outcome_text(const MathOutcome<std::string>& read) {
  return read ? *read : read.error().code + ": " + read.error().message;
}

// A second overload because the strict reader answers an integer where the parser answers text.
std::string outcome_text(const MathOutcome<mpz_class>& read) {
  return read ? read->get_str() : read.error().code + ": " + read.error().message;
}

constexpr const char* kNotInteger = "integer_required: This exact value is not an integer.";
constexpr const char* kWrapper = "integer_required: Close the notation wrapper.";
constexpr const char* kLiteral = "integer_required: Close the integer literal.";
// This message comes from the rational reader, not from the notation steps, so in the table it
// also tells which stage refused the text.
constexpr const char* kNotDecimal =
    "invalid_expression: A rational numerator and denominator must be decimal integers.";

TEST(IntegersParseInteger, NotationReadsAsCanonicalText) {
  // "$$$$" is a complete wrapper around nothing: it passes the wrapper step and fails as an empty
  // number. "-(5)" fails because parentheses are peeled only when they are the first and last
  // characters, and here the sign comes first.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"\u221212", "-12"},
      {"- 12", "-12"},
      {"$-12$", "-12"},
      {"$$-12$$", "-12"},
      {"\\(-12\\)", "-12"},
      {"\\[-12\\]", "-12"},
      {"((-12))", "-12"},
      {"\\left(-12\\right)", "-12"},
      {"\u00A0-12\t", "-12"},
      {"\n12\n", "12"},
      {"12.000", "12"},
      {"24/2", "12"},
      {"\\frac{24}{2}", "12"},
      {"\\dfrac{36}{3}", "12"},
      {"-\\frac{24}{2}", "-12"},
      {"-\\frac{-24}{2}", "12"},
      {"+007", "7"},
      {"-0", "0"},
      {"2.5", kNotInteger},
      {"5/2", kNotInteger},
      {"\\frac{5}{2}", kNotInteger},
      {"$5", kWrapper},
      {"$$5$", kWrapper},
      {"$", kWrapper},
      {"$$$$", kNotDecimal},
      {"(5", kLiteral},
      {"(", kLiteral},
      {"-(5)", kNotDecimal},
      {"{5}", kNotDecimal},
      {"\\frac{5}", "integer_required: Review this rational literal."},
      {"\\frac{5}{2", "integer_required: Close the rational literal."},
      {"\\frac{5}{", "integer_required: Close the rational literal."},
      {"\\frac{5}{}", kNotDecimal},
      {"1\n2", kNotDecimal},
      {"5/0", "invalid_expression: A rational denominator must be nonzero."},
      // The rational readers stop at 80 bytes, long before the literal limit.
      {std::string(100, '0') + "7", "invalid_expression: The integer exceeds the 256-bit input limit."},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(outcome_text(integers_parse_integer(text)), expected) << text;
  }
}

TEST(IntegersParseInteger, ByteLimitCountsSurroundingSpace) {
  // 1,020 + 2 + 2 = 1,024 bytes, exactly the limit. One more blank is refused although trimming
  // would leave just "42".
  std::string at_limit = std::string(1'020, ' ') + "42" + std::string(2, ' ');
  EXPECT_EQ(outcome_text(integers_parse_integer(at_limit)), "42");
  EXPECT_EQ(outcome_text(integers_parse_integer(at_limit + " ")),
            "input_limit: Keep an integer literal within 1,024 bytes.");
}

TEST(RequireIntegerValue, PlainSignedDecimalsOnly) {
  constexpr const char* kSigned = "integer_required: Supply a signed decimal integer.";
  // 2^256 - 1, the largest magnitude of 256 bits; adding 1 needs a 257th.
  const mpz_class top = (mpz_class(1) << 256) - 1;
  // A thousand zeros before the 7 are accepted, since the number is small, while 1,025 zeros are
  // refused for their length with the same message as a malformed text. The case " 5" shows that
  // this reader trims nothing.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0", "0"},
      {"-0", "0"},
      {"+0", "0"},
      {"007", "7"},
      {"-12", "-12"},
      {std::string(1'000, '0') + "7", "7"},
      {top.get_str(), top.get_str()},
      {"-" + top.get_str(), "-" + top.get_str()},
      {mpz_class(top + 1).get_str(), "computation_limit: The exact result exceeds 256 bits."},
      {"", kSigned},
      {"-", kSigned},
      {"+", kSigned},
      {"--5", kSigned},
      {"+-5", kSigned},
      {"-+5", kSigned},
      {"1_000", kSigned},
      {"1e3", kSigned},
      {" 5", kSigned},
      {std::string(1'025, '0'), kSigned},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(outcome_text(require_integer_value(text)), expected) << text;
  }
  // 1,023 zeros and one digit make 1,024 bytes, the longest text this reader takes.
  EXPECT_EQ(outcome_text(require_integer_value(std::string(1'023, '0') + "5")), "5");
}

TEST(IntegerBounds, ResultAndIntermediateLimits) {
  const mpz_class two_256 = mpz_class(1) << 256;
  // Negative values show that the limit applies to the magnitude: -(2^256 - 1) passes and -2^256
  // does not.
  EXPECT_TRUE(check_integer_result_bound(-(two_256 - 1)));
  EXPECT_EQ(check_integer_result_bound(-two_256).error().message, "The exact result exceeds 256 bits.");
  // The product is 2^512, so one less fills exactly 512 bits, and the product itself, tested next,
  // needs 513.
  EXPECT_TRUE(check_integer_intermediate_bound((two_256 * two_256) - 1));
  EXPECT_EQ(check_integer_intermediate_bound(two_256 * two_256).error(),
            math_error_with_code("computation_limit", "The intermediate exceeds 512 bits."));
  // Zero has no limbs at all, the lowest case of the limb shortcut.
  EXPECT_TRUE(check_integer_result_bound(0));
}

}  // namespace
}  // namespace kelvra::core::integer_text_test

namespace kelvra::core::integer_text_test {
namespace {

// The text written in place is get_str()'s text of value·sign, across the
// powers of ten (where the digit estimate may be one too many) and the
// bounds of results and intermediates.
TEST(IntegerSignedText, WritesWhatGetStrWritesOfTheSignedValue) {
  std::vector<mpz_class> values = {0, 1, 9, 10, 99, 100, 12345};
  mpz_class ten = 1;
  // 2^512 has 155 digits, so running to 10^160 carries the powers of ten past the intermediate
  // limit.
  for (int power = 1; power <= 160; ++power) {
    ten *= 10;
    // 10^k - 1 has k digits and 10^k has k + 1, so the pair straddles each change of length.
    values.push_back(ten - 1);
    values.push_back(ten);
  }
  // Below and at a power of two the bit length changes; at 64 bits the value also grows from one
  // limb to two where limbs have 64 bits.
  for (const std::size_t bits : {std::size_t{64}, kIntegerResultBitLimit, kIntegerIntermediateBitLimit}) {
    const mpz_class power = mpz_class(1) << static_cast<mp_bitcnt_t>(bits);
    values.push_back(power - 1);
    values.push_back(power);
  }
  for (const mpz_class& magnitude : values) {
    // Negating an mpz_class yields a GMP expression object, so the explicit mpz_class gives both
    // list elements one type.
    for (const mpz_class& value : {magnitude, mpz_class(-magnitude)}) {
      for (const int sign : {-1, 0, 1}) {
        // Sign 0 must give "0" for negative values too, never "-0".
        const mpz_class expected = value * sign;
        EXPECT_EQ(integer_signed_text(value, sign), expected.get_str()) << value.get_str() << " times " << sign;
      }
    }
  }
}

}  // namespace
}  // namespace kelvra::core::integer_text_test

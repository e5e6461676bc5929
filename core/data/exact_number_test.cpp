#include "core/data/exact_number.h"

#include <gtest/gtest.h>

namespace kelvra::core::data::exact_number_test {
namespace {

std::string pow2(unsigned long bits) {
  mpz_class value;
  mpz_ui_pow_ui(value.get_mpz_t(), 2, bits);
  return value.get_str();
}

TEST(DataParseExactNumber, WrittenNumbersAndTheirFailures) {
  const std::string two_256 = pow2(256);
  const std::string two_256_less_one = mpz_class(mpz_class(two_256) - 1).get_str();
  struct Case {
    std::string text;
    std::string mark;
    std::string expected;  // "=n/d" or the failure's message
  };
  const Case cases[] = {
      {"3/4", ".", "=3/4"},
      {"-6/8", ".", "=-3/4"},
      {"6/-8", ".", "=-3/4"},
      {"-6/-8", ".", "=3/4"},
      {"0/5", ".", "=0"},
      {"1/0", ".", "A fraction needs a nonzero denominator."},
      {"1/2/3", ".", "Use a signed decimal integer."},
      {"1.5/2", ".", "Use a signed decimal integer."},
      {"2.50", ".", "=5/2"},
      {"007", ".", "=7"},
      {"+.25", ".", "=1/4"},
      {"5.", ".", "=5"},
      {"-.5", ".", "=-1/2"},
      {"-0.0", ".", "=0"},
      {"2,50", ",", "=5/2"},
      {"2.50", ",", "Use an exact integer, fraction or finite decimal."},
      {"1,5", ".", "Use an exact integer, fraction or finite decimal."},
      {".", ".", "Use an exact integer, fraction or finite decimal."},
      {"", ".", "Use an exact integer, fraction or finite decimal."},
      {"+-1", ".", "Use an exact integer, fraction or finite decimal."},
      {"1.2.3", ".", "Use an exact integer, fraction or finite decimal."},
      {" 1", ".", "Use an exact integer, fraction or finite decimal."},
      {"1e3", ".", "=1000"},
      {"1.5E-2", ".", "=3/200"},
      {"1e+32", ".", "=100000000000000000000000000000000"},
      {"1e33", ".", "Use an exponent between \u221232 and 32."},
      {"1e-33", ".", "Use an exponent between \u221232 and 32."},
      {"1e12345678901234567890", ".", "Use an exponent between \u221232 and 32."},
      {"1e1.5", ".", "Use a signed decimal integer."},
      {"1e", ".", "Use a signed decimal integer."},
      {"0." + std::string(150, '1') + "e-32", ".", "Decimal exceeds the numeric bound."},
      {std::string(161, '0'), ".", "Use a signed decimal integer."},
      {two_256, ".", "Numeric inputs use at most 256 bits."},
      {two_256_less_one, ".", "=" + two_256_less_one},
      {"1/" + two_256, ".", "Numeric inputs use at most 256 bits."},
      {std::string(512, '0'), ".", "Use a signed decimal integer."},
      {std::string(513, '0'), ".", "Numeric literal exceeds its bounds."},
      {"1", ";", "Numeric literal exceeds its bounds."},
      {"1", "..", "Numeric literal exceeds its bounds."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40) + " with mark " + c.mark);
    auto read = data_parse_exact_number(c.text, c.mark);
    if (c.expected.starts_with("=")) {
      ASSERT_TRUE(read) << read.error().message;
      EXPECT_EQ(read->value.get_str(), c.expected.substr(1));
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error().code, "invalid_number");
      EXPECT_EQ(read.error().message, c.expected);
    }
  }
}

TEST(DataBoundRational, FiveHundredTwelveBitsPass) {
  const mpz_class at_bound = mpz_class(pow2(512)) - 1;
  EXPECT_TRUE(data_bound_rational(mpq_class(at_bound)));
  EXPECT_TRUE(data_bound_rational(mpq_class(mpz_class(1), at_bound)));
  for (const mpq_class& over : {mpq_class(mpz_class(pow2(512))), mpq_class(mpz_class(1), mpz_class(pow2(512)))}) {
    auto bounded = data_bound_rational(over);
    ASSERT_FALSE(bounded);
    EXPECT_EQ(bounded.error(), (MathError{"arithmetic_limit", "Data arithmetic exceeds 512 bits."}));
  }
  // Reduced first: 2^600 / 2^100 is 2^500.
  EXPECT_TRUE(data_bound_rational(mpq_class(mpz_class(pow2(600)), mpz_class(pow2(100)))));
}

}  // namespace
}  // namespace kelvra::core::data::exact_number_test

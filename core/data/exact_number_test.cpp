#include "core/data/exact_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/data/data_json.h"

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
      {std::string(160, '0'), ".", "=0"},
      {std::string(161, '0'), ".", "Use a signed decimal integer."},
      // The scale reaches -160 with 128 decimals below 10^-32, and no further.
      {"0." + std::string(128, '0') + "e-32", ".", "=0"},
      {"0." + std::string(129, '0') + "e-32", ".", "Decimal exceeds the numeric bound."},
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

// Short numbers are read with machine arithmetic; written with enough
// leading zeros to pass its bounds they take the general reading, and the
// two must agree, at the edges of the short form above all (18 digits, two
// exponent digits, denominators of many factors two and five).
TEST(DataParseExactNumber, ShortFormsReadAsTheGeneralReadingDoes) {
  const std::string padding(20, '0');
  const std::vector<std::string> integers = {
      "0", "-0", "7", "-7", "123456789012345678", "999999999999999999", "-999999999999999999"};
  const std::vector<std::string> decimals = {"+0.000", "0.00000000000000001", "12.5", "-12.50", "+.5", "5.", "0.125"};
  const std::vector<std::string> exponents = {
      "-3.75e2",  "1.5E-2",  "4.75e32", "999999999999999999e32", "1e-32", "-0.00000000000000008e-32", "625e-4",
      "1024e-10", "2.5e-31", "1e05"};
  for (const std::vector<std::string>& texts : {integers, decimals, exponents}) {
    for (const std::string& text : texts) {
      // The padding goes after the sign, before the first digit or mark.
      const std::size_t sign = text[0] == '+' || text[0] == '-' ? 1 : 0;
      const std::string padded = text.substr(0, sign) + padding + text.substr(sign);
      SCOPED_TRACE(text);
      auto read = data_parse_exact_number(text, ".");
      auto general = data_parse_exact_number(padded, ".");
      ASSERT_TRUE(read) << read.error().message;
      ASSERT_TRUE(general) << general.error().message;
      EXPECT_EQ(read->value.get_str(), general->value.get_str());
    }
  }
  std::vector<std::pair<std::string, std::string>> fractions = {{"6", "8"},   {"-6", "8"}, {"6", "-8"},
                                                                {"-6", "-8"}, {"0", "5"},  {"-0", "7"}};
  const std::string nines(18, '9');
  fractions.insert(fractions.end(), {{nines, "3"}, {"1", nines}, {"123456789012345678", "987654321098765432"}});
  for (const auto& [numerator, denominator] : fractions) {
    const std::string text = numerator + "/" + denominator;
    const std::size_t sign = numerator[0] == '-' ? 1 : 0;
    const std::string padded = numerator.substr(0, sign) + padding + numerator.substr(sign) + "/" + denominator;
    SCOPED_TRACE(text);
    EXPECT_EQ(data_parse_exact_number(text, ".").value().value.get_str(),
              data_parse_exact_number(padded, ".").value().value.get_str());
  }
  // A comma mark reads as a point does.
  EXPECT_EQ(data_parse_exact_number("-12,50e1", ",").value().value.get_str(), "-125");
  // Failures of short texts are the general reading's.
  for (const std::string_view text : {"1e33", "1e-33", "1/0", "5/", "/5", "1e", "1e+", "1.2.3", "+-1", "12a"}) {
    auto read = data_parse_exact_number(text, ".");
    ASSERT_FALSE(read) << text;
    EXPECT_EQ(read.error().code, "invalid_number");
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

// Wherever two hints decide, they agree with the exact comparison: values
// a double cannot tell apart, either side of zero, past the range of a
// double and below it.
TEST(DataOrderHint, DecidesOnlyAsTheExactComparisonDoes) {
  const mpz_class huge(pow2(1100));
  const std::vector<mpq_class> values = {
      mpq_class(0),
      mpq_class(1, 3),
      mpq_class(mpz_class(pow2(60)) + 1, mpz_class(pow2(60)) * 3),  // a third and a little
      mpq_class(-1, 3),
      mpq_class(-1, mpz_class(pow2(1100))),  // below the range: truncated to -0
      mpq_class(1, mpz_class(pow2(1100))),
      mpq_class(huge),  // past the range
      mpq_class(huge + 1),
      mpq_class(-huge),
      mpq_class(325, 2),
      mpq_class(1625, 10),
  };
  int decided = 0;
  for (mpq_class a : values) {
    a.canonicalize();
    for (mpq_class b : values) {
      b.canonicalize();
      const int hinted = data_compare_order_hints(data_order_hint(a), data_order_hint(b));
      if (hinted == 0) continue;
      ++decided;
      EXPECT_EQ(hinted, cmp(a, b) < 0 ? -1 : 1) << a.get_str() << " against " << b.get_str();
    }
  }
  EXPECT_GT(decided, 40);  // most pairs, so the hints do spare the exact comparison
  EXPECT_EQ(data_compare_order_hints(std::nan(""), 1.0), 0);
}

// Values whose parts fit 53 bits take a quotient of doubles instead of
// GMP's; it must be GMP's truncated quotient to the bit, or hints of the
// two kinds would disagree about order. Parts around powers of two and of
// ten (where rounding to nearest and truncation part ways), then a sweep of
// parts of every width.
TEST(DataOrderHint, SmallPartsGiveGmpsTruncatedQuotient) {
  std::vector<unsigned long> parts;
  for (unsigned bits = 0; bits <= 53; ++bits) {
    for (long step = -2; step <= 2; ++step) {
      const long part = (1L << bits) + step;
      if (part >= 1 && part <= (1L << 53)) parts.push_back(static_cast<unsigned long>(part));
    }
  }
  for (unsigned long power = 10; power < (1UL << 53); power *= 10) {
    parts.insert(parts.end(), {power - 1, power, power + 1});
  }
  std::uint64_t state = 20'240'829;  // a fixed sweep: SplitMix64
  const auto next = [&state] {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  };
  for (int drawn = 0; drawn < 200; ++drawn) parts.push_back((next() >> (11 + next() % 53)) | 1);
  int compared = 0;
  for (const unsigned long numerator : parts) {
    for (const unsigned long denominator : parts) {
      for (const int sign : {1, -1}) {
        mpq_class value(mpz_class(numerator) * sign, mpz_class(denominator));
        value.canonicalize();
        const double hint = data_order_hint(value);
        ++compared;
        ASSERT_EQ(hint, value.get_d()) << value.get_str();
      }
    }
  }
  EXPECT_GT(compared, 100'000);
  EXPECT_EQ(data_order_hint(mpq_class(0)), 0.0);
}

DataRational q(const std::string& text) {
  mpq_class value(text);
  value.canonicalize();
  return DataRational{value};
}

TEST(DataArithmetic, FourOperationsEachBoundedOnItsOwn) {
  using Operation = MathOutcome<DataRational> (*)(const DataRational&, const DataRational&);
  const std::string two_300 = pow2(300);
  const std::string at_bound = mpz_class(mpz_class(pow2(512)) - 1).get_str();
  struct Case {
    Operation operation;
    std::string a;
    std::string b;
    std::string expected;  // "=n/d" or "code: message"
  };
  const Case cases[] = {
      {data_add, "1/2", "1/3", "=5/6"},
      {data_add, "1/2", "-1/2", "=0"},
      {data_subtract, "7/3", "7/3", "=0"},
      {data_subtract, "1/4", "3/4", "=-1/2"},
      {data_multiply, "-2/3", "9/4", "=-3/2"},
      {data_divide, "3/4", "-3/8", "=-2"},
      {data_divide, "0", "0", "undefined: Division by zero."},
      {data_divide, "5", "0", "undefined: Division by zero."},
      // 300 × 300 bits is past the bound, even though dividing afterwards
      // would bring it back.
      {data_multiply, two_300, two_300, "arithmetic_limit: Data arithmetic exceeds 512 bits."},
      {data_add, at_bound, "1", "arithmetic_limit: Data arithmetic exceeds 512 bits."},
      {data_add, at_bound, "0", "=" + at_bound},
      {data_subtract, "-" + at_bound, "1", "arithmetic_limit: Data arithmetic exceeds 512 bits."},
      {data_divide, "1", at_bound, "=1/" + at_bound},
      // The bound holds for the reduced result: 2^300 / 2^300 is 1.
      {data_divide, two_300, two_300, "=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a.substr(0, 20) + " and " + c.b.substr(0, 20));
    const DataRational a = q(c.a);
    const DataRational b = q(c.b);
    const auto result = c.operation(a, b);
    if (c.expected.starts_with("=")) {
      ASSERT_TRUE(result) << result.error().message;
      EXPECT_EQ(result->value.get_str(), c.expected.substr(1));
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().code + ": " + result.error().message, c.expected);
    }
    EXPECT_EQ(a, q(c.a));
    EXPECT_EQ(b, q(c.b));
    // The in-place forms agree, into fresh storage and into an operand.
    using IntoOperation = MathOutcome<void> (*)(DataRational&, const DataRational&, const DataRational&);
    const IntoOperation into = c.operation == data_add        ? data_add_into
                               : c.operation == data_subtract ? data_subtract_into
                               : c.operation == data_multiply ? data_multiply_into
                               : c.operation == data_divide   ? data_divide_into
                                                              : nullptr;
    if (into == nullptr) continue;
    DataRational fresh;
    DataRational folded = a;
    const auto written = into(fresh, a, b);
    const auto folded_in = into(folded, folded, b);
    ASSERT_EQ(written.has_value(), result.has_value());
    ASSERT_EQ(folded_in.has_value(), result.has_value());
    if (result) {
      EXPECT_EQ(fresh, *result);
      EXPECT_EQ(folded, *result);
    } else {
      EXPECT_EQ(written.error(), result.error());
      EXPECT_EQ(folded_in.error(), result.error());
    }
  }
}

TEST(DataArithmetic, MachineIntegers) {
  EXPECT_EQ(rational_from_i64(std::numeric_limits<std::int64_t>::min()).value.get_str(), "-9223372036854775808");
  EXPECT_EQ(rational_from_i64(std::numeric_limits<std::int64_t>::max()).value.get_str(), "9223372036854775807");
  EXPECT_EQ(rational_from_i64(0).value.get_str(), "0");
}

TEST(DataSquareRootValue, ExactRootsAndRadicands) {
  struct Case {
    std::string value;
    std::string expected;
  };
  const Case cases[] = {
      {"9/4", R"({"approximate":1.5,"exact":{"denominator":"2","numerator":"3"}})"},
      {"2", R"({"approximate":1.4142135623730951,"radicand":{"denominator":"1","numerator":"2"}})"},
      {"-1", R"({"approximate":null,"radicand":{"denominator":"1","numerator":"-1"}})"},
      {"0", R"({"approximate":0.0,"exact":{"denominator":"1","numerator":"0"}})"},
      {"1/4", R"({"approximate":0.5,"exact":{"denominator":"2","numerator":"1"}})"},
      // A square numerator over a denominator that is no square.
      {"1/8", R"({"approximate":0.3535533905932738,"radicand":{"denominator":"8","numerator":"1"}})"},
      {"-9/4", R"({"approximate":null,"radicand":{"denominator":"4","numerator":"-9"}})"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(wire_write_data_square_root_value(data_square_root(q(value))).dump(), expected) << value;
  }
  // Past the 256 bits of the core's rationals: 2^510 has the root 2^255.
  const auto big = wire_write_data_square_root_value(data_square_root(q(pow2(510))));
  EXPECT_EQ(big.at("exact").at("numerator"), pow2(255));
  EXPECT_DOUBLE_EQ(big.at("approximate").get<double>(), std::ldexp(1.0, 255));
}

}  // namespace
}  // namespace kelvra::core::data::exact_number_test

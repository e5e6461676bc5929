/*
 * Checks how divisions with a remainder are read, judged and written, mostly through tables of
 * inputs and expected answers run in one loop. Small helpers build the rationals and divisions
 * that the tables hold. Refused inputs stand beside accepted ones, so a refusal is pinned as none,
 * NotApplicable or an empty list. The last test computes its longest expected text with GMP
 * instead of spelling it out.
 */
#include "core/undoing/division_remainder.h"

#include <gtest/gtest.h>

namespace kelvra::core::division_remainder_test {
namespace {

BoundedRational q(std::int64_t value) { return rational_from_integer(value); }
BoundedRational fraction(std::string_view numerator, std::string_view denominator) {
  // Parts that do not read make value() throw, so a mistyped fixture fails its test instead of
  // being compared as none.
  return rational_from_parts(numerator, denominator).value();
}
NumberOperation division(std::int64_t a, std::int64_t b) { return {q(a), q(b), OperationKind::Divide}; }

TEST(DivisionRemainder, NaturalTexts) {
  EXPECT_EQ(read_natural_text(" 1 2 "), q(12));
  // A no-break space between the digits and an ideographic space after them count as white space.
  EXPECT_EQ(read_natural_text("1\u00A0015\u3000"), q(1015));
  EXPECT_EQ(read_natural_text("-3"), std::nullopt);
  // This is the minus sign U+2212, not the hyphen of the line above.
  EXPECT_EQ(read_natural_text("−3"), std::nullopt);
  EXPECT_EQ(read_natural_text(""), std::nullopt);
  // Here the characters are all skipped, so the empty check has to come after the loop and not
  // only on the input.
  EXPECT_EQ(read_natural_text("  "), std::nullopt);
  EXPECT_EQ(read_natural_text("1.5"), std::nullopt);
  EXPECT_EQ(read_natural_text(std::string(100, '9')), std::nullopt);  // past the bound

  EXPECT_EQ(rational_as_natural(q(0)), mpz_class(0));
  EXPECT_EQ(rational_as_natural(q(-1)), std::nullopt);
  EXPECT_EQ(rational_as_natural(fraction("9", "2")), std::nullopt);
}

// Reading does not judge: "23 ÷ 5 = 1 2, resto 3" is accepted with quotient 12, although the
// division does not give it.
TEST(DivisionRemainder, RemainderClaimsInEveryLanguageAndCase) {
  struct Case {
    std::string_view line;
    std::optional<RemainderClaim> expected;
  };
  const RemainderClaim twenty_three{division(23, 5), q(4), q(3)};
  const RemainderClaim result_only{std::nullopt, q(4), q(3)};
  // The last three lines fail at different steps. Letters before 23 spoil the division, a letter
  // between the comma and the word breaks the comma test, and RESTİ is not folded to a remainder
  // word, so the later resto is found and the quotient text is no longer only digits.
  const Case cases[] = {
      {"23 ÷ 5 = 4, resto 3", twenty_three},
      {"23 : 5 = 4 , Resto: 3", twenty_three},
      {"23/5 = 4, reste = 3", twenty_three},
      {"23 ÷ 5 = 4, REMAINDER 3", twenty_three},
      {"23 ÷ 5 = 4,\u00A0remainder:3", twenty_three},
      {"1 015 : 5 = 203, resto 0", RemainderClaim{division(1015, 5), q(203), q(0)}},
      {"23 ÷ 5 = 1 2, resto 3", RemainderClaim{division(23, 5), q(12), q(3)}},
      {"= 4, resto 3", result_only},
      {"4, resto 3", result_only},
      {"23 + 5 = 4, resto 3", std::nullopt},  // not a division
      {"23 ÷ 5 = 4 resto 3", std::nullopt},   // no comma before the word
      {"23 ÷ 5 = 4, resto 3.", std::nullopt},
      {"23 ÷ 5 = 4, resto", std::nullopt},
      {"23 ÷ 5 = x, resto 3", std::nullopt},
      {"23 ÷ 5 = 4, rest 3", std::nullopt},
      // A non-ASCII capital before the word: the line is read at the same
      // positions (a Unicode lower case of İ is longer than İ itself).
      {"İİİİ 23 ÷ 5 = 4, RESTO 3", std::nullopt},
      {"23 ÷ 5 = 4, İRESTO 3", std::nullopt},
      {"23 ÷ 5 = 4, RESTİ 3, resto 3", std::nullopt},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(read_remainder_claim(line), expected) << line;
}

TEST(DivisionRemainder, Verdicts) {
  using namespace division_verdict;
  struct Case {
    BoundedRational dividend, divisor, quotient, remainder;
    DivisionVerdict expected;
  };
  // Quotient 3 with remainder 5 is tried on two dividends: for 20 the equality holds and the
  // remainder just equals the divisor, while for 23 it fails and 5 is not the right remainder 3.
  // The case of -23 satisfies 5 × -5 + 2, yet negative values are refused first.
  const Case cases[] = {
      {q(23), q(5), q(4), q(3), Correct{}},
      {q(23), q(5), q(3), q(8), RemainderNotSmaller{}},
      {q(20), q(5), q(3), q(5), RemainderNotSmaller{}},
      {q(23), q(5), q(3), q(5), NotApplicable{}},
      {q(1015), q(5), q(23), q(0), QuotientZero{203}},
      {q(1015), q(5), q(21), q(0), NotApplicable{}},
      {q(10005), q(5), q(21), q(0), QuotientZero{2001}},  // every zero left out
      {q(10005), q(5), q(201), q(0), QuotientZero{2001}},
      {q(23), q(0), q(4), q(3), NotApplicable{}},
      {q(23), q(5), fraction("9", "2"), q(0), NotApplicable{}},
      {q(-23), q(5), q(-5), q(2), NotApplicable{}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(check_division_with_remainder(c.dividend, c.divisor, c.quotient, c.remainder), c.expected)
        << c.dividend << " " << c.quotient;
  }
  EXPECT_EQ(divide_with_remainder(q(23), q(5)), (QuotientWithRemainder{q(4), q(3)}));
  // A dividend below the divisor is still divided: quotient 0, and the whole dividend is left
  // over.
  EXPECT_EQ(divide_with_remainder(q(3), q(5)), (QuotientWithRemainder{q(0), q(3)}));
  EXPECT_EQ(divide_with_remainder(q(3), q(0)), std::nullopt);
  EXPECT_EQ(divide_with_remainder(fraction("7", "2"), q(1)), std::nullopt);
}

TEST(DivisionRemainder, ZeroDigitSteps) {
  struct Case {
    std::int64_t dividend, divisor;
    std::optional<ZeroDigitStep> expected;
  };
  // In 5050 the zero comes at the second digit, right after 5 gives 1. In 125 the leading 1 also
  // gives digit 0, but before the quotient has started, so it does not count.
  const Case cases[] = {
      {1015, 5, ZeroDigitStep{"10", "1"}}, {5050, 5, ZeroDigitStep{"5", "0"}}, {1005, 5, ZeroDigitStep{"10", "0"}},
      {125, 5, std::nullopt},              {3, 5, std::nullopt},               {10, 0, std::nullopt},
  };
  for (const auto& [dividend, divisor, expected] : cases) {
    EXPECT_EQ(first_zero_quotient_digit(dividend, divisor), expected) << dividend;
    EXPECT_EQ(first_zero_quotient_digit_of(q(dividend), q(divisor)), expected) << dividend;
  }
  EXPECT_EQ(first_zero_quotient_digit_of(fraction("2031", "2"), q(5)), std::nullopt);
}

TEST(DivisionRemainder, WrittenQuotientCandidates) {
  std::vector<mpz_class> candidates;
  // Against the true quotient 1002, "x" does not read, "0" and "-0" are zero, "1002" is the
  // quotient and the second "102" is a repeat. Signs are accepted, so 12 and -3 are listed.
  for (const std::string_view text : {"102", "x", "0", "-0", "1002", "102", "+12", "-3"}) {
    add_written_quotient(1002, candidates, text);
  }
  EXPECT_EQ(candidates, (std::vector<mpz_class>{102, 12, -3}));

  struct Case {
    std::int64_t quotient;
    std::vector<mpz_class> expected;
  };
  // The order is fixed too: single erasures from left to right, then all zeros at once. 1010 gives
  // 110, 101 and 11.
  const Case cases[] = {
      {1002, {102, 12}}, {1000, {100, 1}}, {1010, {110, 101, 11}}, {25, {}}, {0, {}}, {7, {}}, {10, {1}},
  };
  for (const auto& [quotient, expected] : cases) EXPECT_EQ(quotient_zero_candidates(quotient), expected) << quotient;
}

TEST(DivisionRemainder, DecimalTexts) {
  const Notation& comma = *find_notation("pt");
  const Notation& point = *find_notation("en");
  struct Case {
    BoundedRational value;
    const Notation& row;
    std::string_view expected;
  };
  // 7/30 stays a fraction because a factor 3 remains once 2 and 5 are divided out of 30.
  const Case cases[] = {
      {q(7), comma, "7"},
      {q(-7), comma, "-7"},
      {fraction("1", "2"), comma, "0,5"},
      {fraction("5", "2"), comma, "2,5"},
      {fraction("-3", "4"), comma, "-0,75"},
      {fraction("1", "20"), comma, "0,05"},
      {fraction("1", "20"), point, "0.05"},
      {fraction("1", "3"), comma, "1/3"},
      {fraction("-2", "3"), comma, "-2/3"},
      {fraction("7", "30"), comma, "7/30"},
  };
  for (const auto& [value, row, expected] : cases) EXPECT_EQ(rational_to_decimal_text(value, row), expected);

  // 1/2^200 has 200 places; its digits 5^200 pass the bound of the rationals.
  mpz_class two_200;
  mpz_ui_pow_ui(two_200.get_mpz_t(), 2, 200);
  mpz_class five_200;
  mpz_ui_pow_ui(five_200.get_mpz_t(), 5, 200);
  const std::string text = rational_to_decimal_text(fraction("1", two_200.get_str()), point);
  const std::string digits = five_200.get_str();
  // 1/2^200 equals 5^200/10^200. 5^200 has 140 digits, so 60 zeros pad it to the 200 places.
  EXPECT_EQ(text, "0." + std::string(200 - digits.size(), '0') + digits);
}

}  // namespace
}  // namespace kelvra::core::division_remainder_test

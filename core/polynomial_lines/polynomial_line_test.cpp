/*
 * Checks the reader from the outside: accepted lines through their three coefficients, refused
 * lines through the exact error, and the work counter through its value after each call. The two
 * large tables pair a line with its expected result and start each reading with a fresh counter.
 * Small helpers build exact rationals, full error messages and long inputs, so that the limits can
 * be tried at and just past their edge. The last tests bypass the reader with hand-made
 * polynomials and tokens.
 */
#include "core/polynomial_lines/polynomial_line.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvra::core::polynomial_line_test {
namespace {

// The code and sentence are written out instead of being taken from the library, so a change to
// either one shows up as a failure here.
const MathError kWorkLimit{
    "computation_limit",
    "This expression requires more symbolic expansion than the current notebook supports."};

// Builds the error shared by syntax, size and degree refusals. Since they have the same code, only
// the message tells which rule was applied.
MathError invalid(std::string_view message) {
  return MathError{"invalid_expression", std::string(message)};
}

const MathError kTooLong = invalid("Use an expression of at most 1024 characters.");
const MathError kBadNumber = invalid("Use a valid integer or terminating decimal.");
const MathError kSuperscript = invalid("A superscript exponent must follow an expression.");
const MathError kHead = invalid("A definition must begin with p(x) =.");
const MathError kOperand = invalid("Expected a number, x, c or a parenthesised expression.");
const MathError kPowers = invalid("Powers must be the integer 0, 1 or 2.");
// Covers every divisor without a literal, even one whose value is a plain number, such as 1+1.
const MathError kDivisor = invalid(
    "Divide only by a nonzero rational literal; variable or computed denominators are outside "
    "polynomial-v1.");
const MathError kDivisionByZero = invalid("Division by zero is undefined.");
const MathError kNodes = invalid("This expression exceeds the 128 syntax-node limit.");
const MathError kTrailing =
    invalid("Unexpected notation after the expression. Use x, c and the polynomial operations.");
const MathError kDegreeX = invalid("The expanded expression has degree greater than 2 in x.");
const MathError kDegreeC = invalid("The expanded expression has degree greater than 1 in c.");

// Takes the symbol as UTF-8 text, because the reader quotes the refused character in that form, as
// in ≤ or ±.
MathError unsupported(std::string_view symbol) {
  return invalid("Unsupported symbol \u2018" + std::string(symbol) +
                 "\u2019. Polynomial-v1 uses x, c, rational numbers and polynomial operations.");
}

// Tokens count from 1 and the end token has a number too, so "(x + 1" lacks its bracket at token
// 5.
MathError unmatched(std::string_view close, int token) {
  return invalid("Expected matching \u2018" + std::string(close) + "\u2019 at token " +
                 std::to_string(token) + ".");
}

// Reads "n" or "n/d" into an exact rational; "-1/2" is split into "-1" and "2", and a whole number
// gets the denominator 1. Text that cannot be read fails the test but yields zero, so the
// remaining cases still run.
BoundedRational q(std::string_view text) {
  const auto slash = text.find('/');
  auto value = slash == std::string_view::npos
                   ? rational_from_parts(text, "1")
                   : rational_from_parts(text.substr(0, slash), text.substr(slash + 1));
  EXPECT_TRUE(value.has_value()) << text;
  return value.value_or(rational_zero());
}

// A count of n gives n numbers and n - 1 plus signs, so 2n - 1 syntax nodes: 64 stays under the
// limit of 128 with 127, and 65 passes it with 129.
std::string ones_joined_by_plus(int count) {
  std::string text = "1";
  for (int k = 1; k < count; ++k) text += "+1";
  return text;
}

std::string repeated(std::string_view piece, int count) {
  std::string text;
  for (int k = 0; k < count; ++k) text += piece;
  return text;
}

TEST(PolynomialLine, ReadsTheNotation) {
  struct Case {
    // An owning string, because some lines are assembled at run time; the views below refer to
    // literals.
    std::string text;
    std::string_view c;
    std::array<std::string_view, 3> coefficients;  // of x^0, x^1, x^2
  };
  // The expected values are taken at the given c. For "(x + c)/-(4)" at c = 2, the constant is
  // 2/-4 = -1/2 and the x coefficient is -1/4. Lines without c use 0, which has no effect on them.
  const Case cases[] = {
      {"p(x) = x^2 - 2x + 1", "3", {"1", "-2", "1"}},
      {"x^2 - 2x + 1", "3", {"1", "-2", "1"}},
      {"p[x] = x", "0", {"0", "1", "0"}},
      {"p{x}=x", "0", {"0", "1", "0"}},
      {"p(x) = \\frac{1}{2}x^2 + cx - c", "-2", {"2", "-2", "1/2"}},
      // Implicit products.
      {"2x", "0", {"0", "2", "0"}},
      {"x c", "3", {"0", "3", "0"}},
      {"2(x+1)", "0", {"2", "2", "0"}},
      {"(x+1)(x-1)", "0", {"-1", "0", "1"}},
      {"[x+1]{x-1}", "0", {"-1", "0", "1"}},
      {"(c+1)x^2", "-1", {"0", "0", "0"}},
      // Division only by a literal, left to right.
      {"x/2x", "0", {"0", "0", "1/2"}},
      {"1/2x", "0", {"0", "1/2", "0"}},
      {"x/(2/3/4)", "0", {"0", "6", "0"}},
      {"x/(6/3)", "0", {"0", "1/2", "0"}},
      {"x/-2", "0", {"0", "-1/2", "0"}},
      {"x/+2", "0", {"0", "1/2", "0"}},
      {"x/(2)", "0", {"0", "1/2", "0"}},
      {"x/0.5", "0", {"0", "2", "0"}},
      {"0/5", "0", {"0", "0", "0"}},
      {"(x + c)/-(4)", "2", {"-1/2", "-1/4", "0"}},
      // Powers.
      {"x^0", "0", {"1", "0", "0"}},
      {"0^0", "0", {"1", "0", "0"}},
      {"(x-x)^0", "0", {"1", "0", "0"}},
      {"x^{2}", "0", {"0", "0", "1"}},
      {"x^(2)", "0", {"0", "0", "1"}},
      {"x²", "0", {"0", "0", "1"}},
      {"(x+1)² − 1", "0", {"0", "2", "1"}},
      {"x * x * x - x^2 * x + 1", "0", {"1", "0", "0"}},
      {"c x^2", "3", {"0", "0", "3"}},
      // Numbers.
      {"5.", "0", {"5", "0", "0"}},
      {".5", "0", {"1/2", "0", "0"}},
      {"2.5x", "0", {"0", "5/2", "0"}},
      // Unicode operators and LaTeX.
      {"2·x", "0", {"0", "2", "0"}},
      {"2×x", "0", {"0", "2", "0"}},
      {"x \u2212 1", "0", {"-1", "1", "0"}},
      // A plus and a minus apart are two signs; together they are the typed ±.
      {"x + -1", "0", {"-1", "1", "0"}},
      {"x \u2013 1", "0", {"-1", "1", "0"}},
      {"x ÷ 4", "0", {"0", "1/4", "0"}},
      {"\\frac{x}{2}", "0", {"0", "1/2", "0"}},
      {"\\left( x + 1 \\right)^{2}", "0", {"1", "2", "1"}},
      {"2 \\cdot x + 3 \\times c", "3", {"9", "2", "0"}},
      {"x \\div 2", "0", {"0", "1/2", "0"}},
      // Signs.
      {"--x", "0", {"0", "1", "0"}},
      {"2 * -x", "0", {"0", "-2", "0"}},
      {"+x - x", "0", {"0", "0", "0"}},
      // Limits met exactly: 127 syntax nodes; 1024 characters of 2047 bytes.
      {ones_joined_by_plus(64), "0", {"64", "0", "0"}},
      {"x" + repeated("\u00A0", 1023), "0", {"0", "1", "0"}},
  };
  for (const auto& [text, c, expected] : cases) {
    // Each case starts from zero, so the cost of one line cannot push a later one over the limit.
    // The same counter then also pays for collecting the coefficients.
    std::uint64_t work = 0;
    auto polynomial = polynomial_parse_line(text, work);
    // The value is used below, so a refused line has to stop the test here.
    ASSERT_TRUE(polynomial.has_value()) << text << ": " << polynomial.error();
    auto coefficients = xc_polynomial_coefficients_at(*polynomial, q(c), work);
    ASSERT_TRUE(coefficients.has_value()) << text << ": " << coefficients.error();
    // Rationals are compared exactly, without a tolerance, so a half must come out as 1/2.
    EXPECT_EQ(*coefficients, (std::array{q(expected[0]), q(expected[1]), q(expected[2])})) << text;
  }
}

TEST(PolynomialLine, RefusesEverythingOutsideTheNotation) {
  struct Case {
    std::string text;
    MathError error;
  };
  // Some lines break several rules, and the expected error fixes which check comes first.
  // "x/(1-1)" is refused for its computed divisor before its value is tested for zero, and the
  // nested squares run out of work before the final degree check is reached.
  const Case cases[] = {
      // Length first, even when the LaTeX conversion would shorten the line.
      {repeated("\\,", 512) + "x", kTooLong},
      {"\\sqrt{x}", invalid("Unsupported LaTeX command \\sqrt. Use polynomial-v1 notation.")},
      {"\\frac 1 2", invalid("A LaTeX fraction needs two braced groups.")},
      {"\\frac{1}{x}", kDivisor},
      // Tokens.
      {"1.2.3", kBadNumber},
      {".", kBadNumber},
      {"²x", kSuperscript},
      {"x+²", kSuperscript},
      {"x^²", kSuperscript},
      {"x²²", kPowers},
      {"y", unsupported("y")},
      {"p(y) = y", unsupported("y")},
      {"P(x) = x", unsupported("P")},
      {"2·x!", unsupported("!")},
      {"2,5", unsupported(",")},
      {"x ≤ 1", unsupported("≤")},
      // "+-" is the typed ±, which the notation has no place for.
      {"x ± 1", unsupported("±")},
      {"x +- 1", unsupported("±")},
      {"p(x) = x^2 +− 2", unsupported("±")},
      // Head.
      {"p x = x", kHead},
      {"p(c) = x", kHead},
      {"p(x) x", kHead},
      {"p(x] = x", unmatched(")", 4)},
      // Operands and brackets.
      {"", kOperand},
      {"   ", kOperand},
      {"p(x) =", kOperand},
      {"2 ×", kOperand},
      {"x + )", kOperand},
      {"(x + 1", unmatched(")", 5)},
      {"[x + 1)", unmatched("]", 5)},
      {"x^(2", unmatched(")", 5)},
      {"x^{2]", unmatched("}", 5)},
      // Trailing notation.
      {"x2", kTrailing},
      {"(x+1)2", kTrailing},
      {"x^2^2", kTrailing},
      {"x = 1", kTrailing},
      {"2p", kTrailing},
      // Powers and division.
      {"x^3", kPowers},
      {"x^-1", kPowers},
      {"x^02", kPowers},
      {"x^2.0", kPowers},
      {"x/(2 * 3)", kDivisor},
      {"x/(1+1)", kDivisor},
      {"x/2^1", kDivisor},
      {"x/x", kDivisor},
      {"x/c", kDivisor},
      {"x/0", kDivisionByZero},
      {"1/0", kDivisionByZero},
      {"x/(1-1)", kDivisor},
      // Degrees of the expanded polynomial.
      {"(x^2)^2", kDegreeX},
      {"c * c + x * x * x", kDegreeC},
      {"x c^2", kDegreeC},
      // Limits.
      {ones_joined_by_plus(65), kNodes},
      {repeated("(", 200) + "x", kNodes},
      {repeated("-", 200) + "x", kNodes},
      {"(((((1+x+c)^2)^2)^2)^2)^2", kWorkLimit},
  };
  for (const auto& [text, error] : cases) {
    std::uint64_t work = 0;
    // Compares code and message together, and a mismatch does not stop the remaining cases.
    EXPECT_EQ(polynomial_parse_line(text, work), std::unexpected(error)) << text;
  }
}

TEST(PolynomialLine, ChargesTheCallersWorkCount) {
  // x^2: 2; 2x: 2; its negation: 1; two merges: 1 each.
  std::uint64_t work = 0;
  // Reading the numbers and each x charges nothing; only the polynomial operations add to the
  // count.
  auto polynomial = polynomial_parse_line("x^2 - 2x + 1", work);
  ASSERT_TRUE(polynomial.has_value());
  EXPECT_EQ(work, 7U);

  // A failed reading keeps what it charged before the failure.
  work = 0;
  EXPECT_EQ(polynomial_parse_line("x^2 + x/x", work), std::unexpected(kDivisor));
  // The two units come from x^2. The divisor x is refused before the division charges anything,
  // and the sum is not reached.
  EXPECT_EQ(work, 2U);

  // A reading that would pass the limit fails with the count unchanged by
  // the refused charge.
  work = kExpansionLimit - 1;
  EXPECT_EQ(polynomial_parse_line("x^2", work), std::unexpected(kWorkLimit));
  EXPECT_EQ(work, kExpansionLimit - 1);

  // Coefficient collection costs two units per term.
  const PolynomialLine line{.text = "x^2 - 2x + 1", .polynomial = *polynomial, .work = 100};
  auto coefficients = polynomial_line_coefficients_at(line, rational_zero());
  ASSERT_TRUE(coefficients.has_value());
  EXPECT_EQ(line.work, 100U);
  // Three terms need 6 units. With 5 left the charge is refused whole and the count stays as it
  // was.
  work = kExpansionLimit - 5;
  EXPECT_EQ(xc_polynomial_coefficients_at(*polynomial, rational_zero(), work),
            std::unexpected(kWorkLimit));
  EXPECT_EQ(work, kExpansionLimit - 5);
  // With exactly 6 left the call succeeds and ends on the limit itself, so the limit may be
  // reached but not passed.
  work = kExpansionLimit - 6;
  EXPECT_TRUE(xc_polynomial_coefficients_at(*polynomial, rational_zero(), work).has_value());
  EXPECT_EQ(work, kExpansionLimit);
}

// These polynomials are built by hand because the reader refuses such degrees and cannot supply
// them. Each holds a single term, so only one degree rule is broken at a time.
TEST(PolynomialLine, CoefficientCollectionRefusesTermsTheReaderWouldRefuse) {
  std::uint64_t work = 0;
  XcPolynomial cubic;
  cubic.emplace(XcMonomial{.x_degree = 3, .c_degree = 0}, rational_one());
  EXPECT_EQ(xc_polynomial_coefficients_at(cubic, rational_one(), work), std::unexpected(kDegreeX));
  XcPolynomial c_squared;
  // The constant slot exists for this term, so an index check alone would not catch it. Without
  // the check on c, the term would be added as if it had no c.
  c_squared.emplace(XcMonomial{.x_degree = 0, .c_degree = 2}, rational_one());
  EXPECT_EQ(xc_polynomial_coefficients_at(c_squared, rational_one(), work),
            std::unexpected(kDegreeC));
}

TEST(PolynomialLine, TokensCompareByKindBracketAndText) {
  using Kind = PolynomialTokenKind;
  const PolynomialToken open_round{.kind = Kind::Open, .bracket = '(', .text = {}};
  const PolynomialToken open_square{.kind = Kind::Open, .bracket = '[', .text = {}};
  const PolynomialToken close_round{.kind = Kind::Close, .bracket = ')', .text = {}};
  const PolynomialToken two{.kind = Kind::Number, .bracket = 0, .text = "2"};
  // Equal in value to "2" but different in text, and the text is what counts, as it does for
  // exponents.
  const PolynomialToken two_point{.kind = Kind::Number, .bracket = 0, .text = "2."};
  EXPECT_TRUE(polynomial_token_equals(open_round, open_round));
  EXPECT_FALSE(polynomial_token_equals(open_round, open_square));
  EXPECT_FALSE(polynomial_token_equals(open_round, close_round));
  EXPECT_TRUE(polynomial_token_equals(two, two));
  EXPECT_FALSE(polynomial_token_equals(two, two_point));
  EXPECT_TRUE(polynomial_token_equals(PolynomialToken{.kind = Kind::X, .bracket = 0, .text = {}},
                                      PolynomialToken{.kind = Kind::X, .bracket = 0, .text = {}}));
}

}  // namespace
}  // namespace kelvra::core::polynomial_line_test

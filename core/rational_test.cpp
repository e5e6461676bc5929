/*
 * Tests exact fractions whose numerator and denominator are each limited to 256 bits. Values enter
 * as text, as machine integers or as GMP fractions through the bound check; the tests then apply
 * arithmetic, powers, roots, comparison and conversion to doubles and text. Expected results come
 * from hand-written tables or from a separate calculation, such as unbounded GMP arithmetic or
 * strtod. Many rows sit directly on a limit and next to it, and refusals are compared by their
 * exact error, so the order in which input is checked is tested too.
 */
#include "core/rational.h"

#include <gtest/gtest.h>

#include <cmath>
#include <compare>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace kelvra::core::rational_test {
namespace {

const MathError kNotDecimalIntegers{
    "invalid_expression", "A rational numerator and denominator must be decimal integers."};
// Text that is too long or too wide gives this error; a computed result that is too wide gives
// kOperationLimit.
const MathError kInputLimit{"invalid_expression", "The integer exceeds the 256-bit input limit."};
const MathError kOperationLimit{"invalid_expression",
                                "This operation exceeds the 256-bit exact integer limit."};
const MathError kZeroDenominator{"invalid_expression", "A rational denominator must be nonzero."};
const MathError kDivisionByZero{"invalid_expression", "Division by zero is undefined."};
const MathError kDecimalDenominatorLimit{
    "invalid_expression", "The decimal denominator exceeds the 256-bit integer limit."};

// Not limited to 256 bits, so it also builds the values just past the bound that must be refused.
mpz_class power_of_two(unsigned long exponent) {
  mpz_class result;
  mpz_ui_pow_ui(result.get_mpz_t(), 2, exponent);
  return result;
}

// 2^256 - 1 is the largest magnitude a numerator or denominator may have; adding 1 needs a 257th
// bit.
const mpz_class kLargestBounded = power_of_two(256) - 1;

// A value made through the public gate, failing the test if it is refused.
BoundedRational exact(const mpz_class& numerator, const mpz_class& denominator = 1) {
  // The mpq_class constructor does not reduce its arguments, so 4/-6 reaches the check as written
  // and the reduction to -2/3 is the gate's own work.
  MathOutcome<BoundedRational> value = rational_check_bound(mpq_class(numerator, denominator));
  if (!value) {
    ADD_FAILURE() << "refused " << numerator << "/" << denominator << ": " << value.error();
    return {};
  }
  return *value;
}

// The error of an operation, or a marker that matches no real error when it
// succeeded, so a wrong success fails cleanly.
MathError failure_of(const MathOutcome<BoundedRational>& outcome) {
  return outcome ? MathError{"(succeeded)", ""} : outcome.error();
}

std::string repeat(char c, std::size_t count) { return std::string(count, c); }

// Builds a value through the text reader, where exact goes through the bound check.
BoundedRational q(std::string_view numerator, std::string_view denominator = "1") {
  return rational_from_parts(numerator, denominator).value();
}

std::string text_of(const mpz_class& value) { return value.get_str(); }

// Uniform from 0 to bound - 1, so bound must not be zero. Callers that need at least 1 add it
// themselves.
unsigned long random_below(gmp_randclass& random, unsigned long bound) {
  return mpz_class(random.get_z_range(bound)).get_ui();
}

// Two limits apply: the length of the text and the bits of the value. The sign counts towards the
// 80 bytes, so a "+" leaves room for 79 digits, and leading zeros count as well although they add
// nothing to the value.
TEST(ReadBoundedIntegerTextTest, AcceptsSignedDecimalDigitsUpToTheLimits) {
  const struct {
    std::string text;
    mpz_class value;
  } cases[] = {
      {"0", 0},
      {"+7", 7},
      {"-0", 0},
      {"0007", 7},
      {"-12345678901234567890", mpz_class("-12345678901234567890")},
      {kLargestBounded.get_str(), kLargestBounded},  // 78 digits, 256 bits
      {"-" + kLargestBounded.get_str(), -kLargestBounded},
      {repeat('0', 79) + "1", 1},  // 80 bytes
      {"+" + repeat('0', 78) + "1", 1},
  };
  for (const auto& c : cases) {
    MathOutcome<mpz_class> read = read_bounded_integer_text(c.text);
    // A fatal assertion, because the next line dereferences the outcome and that needs a value.
    ASSERT_TRUE(read.has_value()) << c.text << ": " << read.error();
    EXPECT_EQ(*read, c.value) << c.text;
  }
}

// The row with an embedded NUL is built with an explicit length; as a plain C string it would end
// after the "1" and be accepted. 2^256 passes the length test with its 78 digits and is refused
// for its width, whereas 81 bytes are refused even when the value is 1.
TEST(ReadBoundedIntegerTextTest, RefusesEverythingElse) {
  const struct {
    std::string text;
    const MathError& error;
  } cases[] = {
      {"", kNotDecimalIntegers},
      {"-", kNotDecimalIntegers},
      {"+", kNotDecimalIntegers},
      {" 1", kNotDecimalIntegers},
      {"1 ", kNotDecimalIntegers},
      {"\t1", kNotDecimalIntegers},
      {"1 000", kNotDecimalIntegers},
      {"1e3", kNotDecimalIntegers},
      {"0x10", kNotDecimalIntegers},
      {"1.5", kNotDecimalIntegers},
      {"--1", kNotDecimalIntegers},
      {"+-1", kNotDecimalIntegers},
      {"1-", kNotDecimalIntegers},
      {"\xef\xbc\x91", kNotDecimalIntegers},  // a full-width digit one
      {std::string("1\0", 2), kNotDecimalIntegers},
      // The character test runs before the length test.
      {repeat('1', 100) + "x", kNotDecimalIntegers},
      {text_of(kLargestBounded + 1), kInputLimit},  // 2^256: 78 digits, 257 bits
      {"-" + text_of(kLargestBounded + 1), kInputLimit},
      {repeat('0', 80) + "1", kInputLimit},  // 81 bytes, though its value is 1
      {"-" + repeat('0', 79) + "1", kInputLimit},
  };
  for (const auto& c : cases) {
    MathOutcome<mpz_class> read = read_bounded_integer_text(c.text);
    ASSERT_FALSE(read.has_value()) << '"' << c.text << "\" read as " << *read;
    EXPECT_EQ(read.error(), c.error) << '"' << c.text << '"';
  }
}

// The sign of the denominator moves to the numerator and common factors go: 4/-6 becomes -2/3, and
// 0/-5 becomes 0/1.
TEST(RationalFromPartsTest, ReducesAndPutsTheSignOnTheNumerator) {
  const struct {
    const char* numerator;
    const char* denominator;
    long expected_numerator;
    long expected_denominator;
  } cases[] = {
      {"4", "-6", -2, 3}, {"3", "-6", -1, 2}, {"-4", "-6", 2, 3},
      {"0", "-5", 0, 1},  {"12", "4", 3, 1},  {"+7", "0001", 7, 1},
  };
  for (const auto& c : cases) {
    MathOutcome<BoundedRational> value = rational_from_parts(c.numerator, c.denominator);
    ASSERT_TRUE(value.has_value()) << c.numerator << "/" << c.denominator;
    EXPECT_EQ(value->numerator(), c.expected_numerator) << c.numerator << "/" << c.denominator;
    EXPECT_EQ(value->denominator(), c.expected_denominator) << c.numerator << "/" << c.denominator;
  }
  // Consecutive integers share no factor, so nothing cancels here and both parts keep their full
  // 256 bits.
  MathOutcome<BoundedRational> widest =
      rational_from_parts(kLargestBounded.get_str(), text_of(kLargestBounded - 1));
  ASSERT_TRUE(widest.has_value());
  EXPECT_EQ(widest->numerator(), kLargestBounded);
}

// Several rows are wrong in two ways, which fixes the order of the checks: "x" over "0" reports
// the text error and not the zero. The denominator is read as a number before it is tested for
// zero, so "-000" counts as zero.
TEST(RationalFromPartsTest, ReportsTheNumeratorThenTheDenominatorThenZero) {
  const std::string too_wide = text_of(kLargestBounded + 1);
  const struct {
    std::string numerator;
    std::string denominator;
    const MathError& error;
  } cases[] = {
      {"x", "0", kNotDecimalIntegers}, {too_wide, "x", kInputLimit},
      {"1", "x", kNotDecimalIntegers}, {"1", too_wide, kInputLimit},
      {"1", "0", kZeroDenominator},    {"0", "-000", kZeroDenominator},
  };
  for (const auto& c : cases) {
    MathOutcome<BoundedRational> value = rational_from_parts(c.numerator, c.denominator);
    ASSERT_FALSE(value.has_value()) << c.numerator << "/" << c.denominator;
    EXPECT_EQ(value.error(), c.error) << c.numerator << "/" << c.denominator;
  }
}

// The digits on both sides are joined and put over a power of ten, then reduced: 007.10 is 710/100
// = 71/10, and 3.25 is 325/100 = 13/4.
TEST(RationalFromDecimalTextTest, ReadsDigitsOnBothSidesOfThePoint) {
  const struct {
    const char* text;
    long numerator;
    long denominator;
  } cases[] = {
      {"12", 12, 1},
      {"3.25", 13, 4},
      {".5", 1, 2},
      {"-1.5", -3, 2},
      {"3.", 3, 1},
      {"-.5", -1, 2},
      {"+2.50", 5, 2},
      {"0.000", 0, 1},
      {"007.10", 71, 10},
      // Nothing on either side: the integer part defaults to "0" and there
      // are no digits after the point, so this is 0/10^0.
      {".", 0, 1},
  };
  for (const auto& c : cases) {
    MathOutcome<BoundedRational> value = rational_from_decimal_text(c.text);
    ASSERT_TRUE(value.has_value()) << c.text << ": " << value.error();
    EXPECT_EQ(*value, exact(c.numerator, c.denominator)) << c.text;
  }
}

// A lone point reads as 0, but "-." is refused, since a sign without digits is not an empty
// integer part. In the first oversized row the joined digits have the value 1 and pass the reader,
// so the power of ten is what fails. In the last row 40 + 41 digits make 81 bytes once joined.
TEST(RationalFromDecimalTextTest, RefusesMalformedAndOversizedLiterals) {
  const struct {
    std::string text;
    const MathError& error;
  } cases[] = {
      {"", kNotDecimalIntegers},
      {"-", kNotDecimalIntegers},
      {"-.", kNotDecimalIntegers},
      {"1.2.3", kNotDecimalIntegers},
      {"1.-2", kNotDecimalIntegers},
      {"1. 5", kNotDecimalIntegers},
      {"1e3", kNotDecimalIntegers},
      {"1,5", kNotDecimalIntegers},
      // 78 digits after the point: 10^78 needs 260 bits.
      {"." + repeat('0', 77) + "1", kDecimalDenominatorLimit},
      // Read as digits before the denominator is made, so the integer reader
      // refuses first.
      {"." + repeat('9', 78), kInputLimit},
      // The 80-byte limit applies to the joined digits.
      {repeat('1', 40) + "." + repeat('0', 41), kInputLimit},
  };
  for (const auto& c : cases) {
    MathOutcome<BoundedRational> value = rational_from_decimal_text(c.text);
    ASSERT_FALSE(value.has_value()) << '"' << c.text << "\" read as " << *value;
    EXPECT_EQ(value.error(), c.error) << '"' << c.text << '"';
  }
}

// 10^77 lies just below 2^256, which is about 1.16 * 10^77, so it still fits as a denominator; one
// more digit makes it 10^78.
TEST(RationalFromDecimalTextTest, SeventySevenDigitsAfterThePointIsTheFinestStep) {
  mpz_class ten_to_77;
  mpz_ui_pow_ui(ten_to_77.get_mpz_t(), 10, 77);
  MathOutcome<BoundedRational> value = rational_from_decimal_text("." + repeat('0', 76) + "1");
  ASSERT_TRUE(value.has_value()) << value.error();
  EXPECT_EQ(*value, exact(1, ten_to_77));
}

// The smallest 64-bit integer has no positive counterpart in its type, so a conversion that
// negated it first would overflow. The value read back from its decimal text serves as the
// reference.
TEST(RationalConstructionTest, IntegersZeroAndOne) {
  for (std::int64_t v : {std::numeric_limits<std::int64_t>::min(), std::int64_t{-1},
                         std::int64_t{0}, std::numeric_limits<std::int64_t>::max()}) {
    MathOutcome<BoundedRational> via_text = rational_from_parts(std::to_string(v), "1");
    ASSERT_TRUE(via_text.has_value());
    EXPECT_EQ(rational_from_integer(v), *via_text) << v;
    EXPECT_EQ(rational_from_integer(v).denominator(), 1) << v;
  }
  EXPECT_EQ(rational_zero(), exact(0));
  EXPECT_EQ(rational_zero().denominator(), 1);
  EXPECT_EQ(rational_one(), exact(1));
  EXPECT_EQ(BoundedRational(), rational_zero());
}

TEST(RationalCheckBoundTest, ReducesBeforeCheckingEachPart) {
  EXPECT_EQ(exact(4, -6), exact(-2, 3));
  EXPECT_EQ(exact(4, -6).numerator(), -2);
  // 2^257 / 4 reduces to 2^255 and fits; 2^257 / 2 reduces to 2^256 and does not.
  EXPECT_EQ(exact(power_of_two(257), 4), exact(power_of_two(255)));
  // The bound applies after reduction and to both parts separately: here the numerator is 2^256,
  // on the next line the denominator is.
  EXPECT_EQ(failure_of(rational_check_bound(mpq_class(power_of_two(257), 2))), kOperationLimit);
  EXPECT_EQ(failure_of(rational_check_bound(mpq_class(1, power_of_two(256)))), kOperationLimit);
  // Only the magnitude is measured, so a minus sign costs no bit.
  EXPECT_EQ(rational_check_bound(mpq_class(-kLargestBounded, kLargestBounded - 1))->numerator(),
            -kLargestBounded);
}

// Small cases written out by hand, covering the integer shortcut (both
// denominators 1), the general path and mixtures of the two.
TEST(RationalArithmeticTest, SmallValues) {
  // Integers can give a fraction, as -6 / 4 = -3/2, and fractions can give an integer, as 3/2 +
  // 1/2 = 4/2 = 2, so neither path may skip reduction. 2/3 + -2/3 checks that a sum of zero comes
  // back as plain zero.
  const struct {
    BoundedRational a;
    BoundedRational b;
    BoundedRational sum;
    BoundedRational difference;
    BoundedRational product;
    BoundedRational quotient;
  } cases[] = {
      {exact(3), exact(4), exact(7), exact(-1), exact(12), exact(3, 4)},
      {exact(-6), exact(4), exact(-2), exact(-10), exact(-24), exact(-3, 2)},
      {exact(1, 2), exact(1, 3), exact(5, 6), exact(1, 6), exact(1, 6), exact(3, 2)},
      {exact(-3), exact(1, 3), exact(-8, 3), exact(-10, 3), exact(-1), exact(-9)},
      {exact(2, 3), exact(-2, 3), exact(0), exact(4, 3), exact(-4, 9), exact(-1)},
      {exact(0), exact(5, 7), exact(5, 7), exact(-5, 7), exact(0), exact(0)},
      {exact(3, 2), exact(1, 2), exact(2), exact(1), exact(3, 4), exact(3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " and " << c.b);
    EXPECT_EQ(rational_add(c.a, c.b), c.sum);
    EXPECT_EQ(rational_subtract(c.a, c.b), c.difference);
    EXPECT_EQ(rational_multiply(c.a, c.b), c.product);
    EXPECT_EQ(rational_divide(c.a, c.b), c.quotient);
    // Every result is in lowest terms with a positive denominator, zero as 0/1.
    for (const BoundedRational& r : {*rational_add(c.a, c.b), *rational_subtract(c.a, c.b),
                                     *rational_multiply(c.a, c.b), *rational_divide(c.a, c.b)}) {
      // Equality of values alone would not show how a result is stored, so the parts are rebuilt
      // as a GMP fraction and canonicalised. A result left as 2/4 would turn into 1/2 here and
      // differ from its own parts.
      mpq_class check(r.numerator(), r.denominator());
      check.canonicalize();
      EXPECT_EQ(check.get_num(), r.numerator());
      EXPECT_EQ(check.get_den(), r.denominator());
    }
  }
}

TEST(RationalArithmeticTest, BoundIsInclusiveAndFailuresLeaveOperandsAlone) {
  const BoundedRational largest = exact(kLargestBounded);
  const BoundedRational half_range = exact(power_of_two(255));
  const BoundedRational two = exact(2);
  const BoundedRational tiny = exact(1, power_of_two(255));

  EXPECT_EQ(rational_add(largest, rational_zero()), largest);
  EXPECT_EQ(rational_multiply(half_range, exact(1)), half_range);
  // Neither operand is near the bound, but the exponents add to 255, which gives the 256-bit
  // number 2^255.
  EXPECT_EQ(rational_multiply(exact(power_of_two(128)), exact(power_of_two(127))), half_range);

  const BoundedRational half_range_before = half_range;
  const BoundedRational two_before = two;
  // 2^255 * 2 = 2^256 is one bit too wide. The comparisons with the copies taken before show that
  // the refused product wrote nothing into its operands.
  EXPECT_EQ(failure_of(rational_multiply(half_range, two)), kOperationLimit);
  EXPECT_EQ(half_range, half_range_before);
  EXPECT_EQ(two, two_before);

  EXPECT_EQ(failure_of(rational_add(largest, exact(1))), kOperationLimit);
  EXPECT_EQ(failure_of(rational_subtract(rational_negate(largest), exact(1))), kOperationLimit);
  // The sum is (2^257 - 1)/2, which does not reduce, so its numerator is too wide although the
  // value is only a half above the largest integer.
  EXPECT_EQ(failure_of(rational_add(largest, exact(1, 2))), kOperationLimit);  // general path
  // Small values can be refused too: 1/2^255 * 1/2 has the denominator 2^256.
  EXPECT_EQ(failure_of(rational_multiply(tiny, exact(1, 2))), kOperationLimit);
  EXPECT_EQ(failure_of(rational_divide(tiny, two)), kOperationLimit);
  EXPECT_EQ(failure_of(rational_divide(largest, exact(1, 2))), kOperationLimit);
  EXPECT_EQ(rational_divide(exact(1), largest), exact(1, kLargestBounded));
}

// The dividend makes no difference, so 0/0 is the same error as 1/0.
TEST(RationalArithmeticTest, DivisionByZero) {
  for (const BoundedRational& dividend :
       {exact(0), exact(1), exact(-1, 2), exact(kLargestBounded)}) {
    EXPECT_EQ(failure_of(rational_divide(dividend, rational_zero())), kDivisionByZero) << dividend;
  }
  // The divisor's minus sign must not end up in the denominator or on the zero: the result is
  // exactly 0/1.
  MathOutcome<BoundedRational> zero = rational_divide(rational_zero(), exact(-3, 4));
  ASSERT_TRUE(zero.has_value());
  EXPECT_EQ(zero->numerator(), 0);
  EXPECT_EQ(zero->denominator(), 1);
}

TEST(RationalPowerTest, SquareAndMultiplyAgreesWithGmpAndKeepsTheBound) {
  // Odd and even exponents, reciprocals, and the last power inside the bound
  // next to the first one past it.
  struct Case {
    BoundedRational base;
    std::int64_t exponent;
    BoundedRational expected;
  };
  // A negative exponent swaps the parts and the sign stays on the numerator: (-2/3)^-3 = (-3/2)^3
  // = -27/8. Exponent 255 is 11111111 in binary and needs the squares of 2 only up to 2^128; one
  // squaring more would give 2^256 and refuse a power that fits.
  const Case cases[] = {
      {exact(-2), 3, exact(-8)},
      {exact(2, 3), 5, exact(32, 243)},
      {exact(-2, 3), -3, exact(-27, 8)},
      {exact(7), 0, exact(1)},
      {exact(0), 0, exact(1)},
      {exact(2), 255, exact(power_of_two(255))},
      {exact(2), -255, exact(1, power_of_two(255))},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rational_power(c.base, c.exponent), c.expected) << c.base << "^" << c.exponent;
  }
  EXPECT_EQ(failure_of(rational_power(exact(2), 256)), kOperationLimit);
  EXPECT_EQ(failure_of(rational_power(exact(1, 2), -256)), kOperationLimit);
  // Zero to the power 0 is 1 in the table above, but a negative exponent needs the reciprocal of
  // zero and fails as a division.
  EXPECT_EQ(failure_of(rational_power(exact(0), -1)), kDivisionByZero);
}

TEST(RationalPowerTest, HugeExponentsFinishAtOnce) {
  // 0, 1 and -1 never grow, so even the widest exponents are answered
  // exactly; any other base is refused after a few squarings, not after
  // billions of products.
  constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();
  constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
  // This exponent cannot be negated within 64 bits, so its magnitude has to be taken some other
  // way.
  constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
  EXPECT_EQ(rational_power(exact(0), kMax32), exact(0));
  EXPECT_EQ(failure_of(rational_power(exact(0), kMin32)), kDivisionByZero);
  EXPECT_EQ(rational_power(exact(1), kMax32), exact(1));
  EXPECT_EQ(rational_power(exact(1), kMin32), exact(1));
  // The largest 32-bit integer is odd and the smallest is even, so these two lines cover both
  // signs of a power of -1.
  EXPECT_EQ(rational_power(exact(-1), kMax32), exact(-1));
  EXPECT_EQ(rational_power(exact(-1), kMin32), exact(1));
  EXPECT_EQ(rational_power(exact(-1), kMin64), exact(1));
  EXPECT_EQ(failure_of(rational_power(exact(-3, 2), kMin64)), kOperationLimit);
  EXPECT_EQ(failure_of(rational_power(exact(2), std::numeric_limits<std::int64_t>::max())), kOperationLimit);
}

// Random operands of every size up to the bound, half of them integers so
// the shortcut is exercised as much as the general path, checked against
// plain GMP arithmetic and the bound applied by hand.
TEST(RationalArithmeticTest, AgreesWithUnboundedArithmeticOnRandomOperands) {
  gmp_randclass random(gmp_randinit_default);
  // A fixed seed gives the same operands on each run, so a failure can be repeated.
  random.seed(20240611);
  auto draw = [&]() {
    // The width is drawn first and the bits after it. Drawing 256 random bits directly would give
    // almost nothing but very wide numbers.
    const unsigned long num_bits = 1 + random_below(random, 256);
    mpz_class numerator = random.get_z_bits(num_bits);
    if (random.get_z_bits(1) == 1) numerator = -numerator;
    mpz_class denominator = 1;
    if (random.get_z_bits(1) == 1) {
      // Adding 1 rules out a zero denominator but can reach 2^256, one past the bound, hence the
      // cap on the next line.
      denominator = 1 + random.get_z_bits(1 + random_below(random, 256));
      if (denominator > kLargestBounded) denominator = kLargestBounded;
    }
    mpq_class value(numerator, denominator);
    // GMP's fraction operators expect operands in canonical form, and the expected results are
    // computed directly from these values.
    value.canonicalize();
    return value;
  };
  auto fits = [](const mpq_class& q) {
    // In base 2 mpz_sizeinbase is exact and ignores the sign, so this is the 256-bit bound
    // restated without the tested code.
    return mpz_sizeinbase(q.get_num_mpz_t(), 2) <= 256 &&
           mpz_sizeinbase(q.get_den_mpz_t(), 2) <= 256;
  };
  // The fatal assertions leave only this lambda, so after a mismatch the loop still goes on to the
  // next operation.
  auto expect_agrees = [&](const MathOutcome<BoundedRational>& got, const mpq_class& want,
                           const char* op, const mpq_class& a, const mpq_class& b) {
    if (fits(want)) {
      ASSERT_TRUE(got.has_value()) << a << " " << op << " " << b << ": " << got.error();
      EXPECT_EQ(got->as_mpq(), want) << a << " " << op << " " << b;
    } else {
      ASSERT_FALSE(got.has_value()) << a << " " << op << " " << b;
      EXPECT_EQ(got.error(), kOperationLimit);
    }
  };
  int refused = 0;
  for (int i = 0; i < 2000; ++i) {
    const mpq_class a = draw();
    mpq_class b = draw();
    if (i % 7 == 0) b = mpq_class(random.get_z_bits(20));  // small mixed with large
    // draw yields only parts within the bound, and so does the replacement for b, so making the
    // operands is never refused; a refusal can come only from the operations below.
    const BoundedRational ra = exact(a.get_num(), a.get_den());
    const BoundedRational rb = exact(b.get_num(), b.get_den());
    expect_agrees(rational_add(ra, rb), a + b, "+", a, b);
    expect_agrees(rational_subtract(ra, rb), a - b, "-", a, b);
    expect_agrees(rational_multiply(ra, rb), a * b, "*", a, b);
    if (b != 0) expect_agrees(rational_divide(ra, rb), a / b, "/", a, b);
    refused += fits(a * b) ? 0 : 1;
    // GMP's cmp gives a negative, zero or positive int; comparing that with 0 turns it into the
    // ordering type that rational_compare returns.
    EXPECT_EQ(rational_compare(ra, rb), cmp(a, b) <=> 0);
    EXPECT_EQ(ra.as_mpq(), a);  // operands untouched
  }
  // Both outcomes must actually occur for the comparison to mean anything.
  EXPECT_GT(refused, 100);
  EXPECT_LT(refused, 1900);
}

TEST(RationalArithmeticTest, DivisionByMagnitude) {
  // The divisor's sign is dropped and the dividend's is kept: 3 / |-4| = 3/4, while -3 / 4 stays
  // negative.
  EXPECT_EQ(rational_divide_by_magnitude(q("3"), q("-4")).value(), q("3", "4"));
  EXPECT_EQ(rational_divide_by_magnitude(q("-3"), q("4")).value(), q("-3", "4"));
  const auto by_zero = rational_divide_by_magnitude(q("3"), q("0"));
  ASSERT_FALSE(by_zero);
  EXPECT_EQ(by_zero.error().message, "Division by zero is undefined.");
}

TEST(RationalSignTest, NegateAbsAndTests) {
  // The row for 1/2 has numerator 1 and the row for -1 has denominator 1, yet neither value is
  // one, so the test for one has to look at both parts and the sign.
  const struct {
    BoundedRational value;
    BoundedRational negated;
    BoundedRational magnitude;
    bool negative;
    bool one;
  } cases[] = {
      {exact(0), exact(0), exact(0), false, false},
      {exact(1), exact(-1), exact(1), false, true},
      {exact(-1), exact(1), exact(1), true, false},
      {exact(3, 4), exact(-3, 4), exact(3, 4), false, false},
      {exact(-3, 4), exact(3, 4), exact(3, 4), true, false},
      {exact(1, 2), exact(-1, 2), exact(1, 2), false, false},
      {exact(2), exact(-2), exact(2), false, false},
      {exact(-kLargestBounded), exact(kLargestBounded), exact(kLargestBounded), true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rational_negate(c.value), c.negated) << c.value;
    EXPECT_EQ(rational_abs(c.value), c.magnitude) << c.value;
    EXPECT_EQ(rational_is_negative(c.value), c.negative) << c.value;
    EXPECT_EQ(rational_is_one(c.value), c.one) << c.value;
  }
  EXPECT_EQ(rational_negate(exact(0)).denominator(), 1);
}

TEST(RationalCompareTest, OrdersValuesAcrossSignsAndSizes) {
  const std::vector<BoundedRational> ascending = {
      exact(-kLargestBounded),   exact(-3, 2), exact(-1, 3), exact(0),
      exact(1, kLargestBounded), exact(1, 3),  exact(1),     exact(kLargestBounded),
  };
  // Takes the pairs in both orders and each value with itself, using the positions in the sorted
  // list as the expected answer. Comparing the extremes by cross products involves numbers of
  // about 512 bits, so the 256-bit bound must not apply inside a comparison.
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      EXPECT_EQ(rational_compare(ascending[i], ascending[j]), i <=> j) << i << " vs " << j;
      EXPECT_EQ(ascending[i] < ascending[j], i < j);
      EXPECT_EQ(ascending[i] == ascending[j], i == j);
    }
  }
}

TEST(RationalExactSqrtTest, OnlyNonNegativePerfectSquares) {
  // In lowest terms a fraction is a perfect square exactly when both its parts are, so each part
  // can be tested alone. The last two rows have roots of 128 bits: 2^127, and 2^128 - 1 whose
  // square still fits in 256 bits.
  const struct {
    BoundedRational value;
    std::optional<BoundedRational> root;
  } cases[] = {
      {exact(-4), std::nullopt},
      {exact(-1, 4), std::nullopt},
      {exact(2), std::nullopt},
      {exact(1, 3), std::nullopt},
      {exact(4, 3), std::nullopt},  // numerator square, denominator not
      {exact(3, 4), std::nullopt},  // denominator square, numerator not
      {exact(0), exact(0)},
      {exact(1), exact(1)},
      {exact(4, 9), exact(2, 3)},
      {exact(9, 4), exact(3, 2)},
      {exact(power_of_two(254)), exact(power_of_two(127))},
      {exact(1, (power_of_two(128) - 1) * (power_of_two(128) - 1)),
       exact(1, power_of_two(128) - 1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rational_exact_sqrt(c.value), c.root) << c.value;
  }
}

// Independent check of round-to-nearest, ties to even: the answer must be at
// least as close to the exact value as both neighbouring doubles, and on a
// tie its last mantissa bit must be 0.
void expect_nearest_double(const mpq_class& exact_value, double converted) {
  ASSERT_TRUE(std::isfinite(converted)) << exact_value;
  // Subnormal results are ruled out because the mantissa test below assumes a full 53 bits.
  ASSERT_TRUE(std::isnormal(converted) || converted == 0) << exact_value;
  // A finite double is an integer times a power of two, so this conversion to a fraction is exact
  // and the distances below have no rounding error.
  const mpq_class here(converted);
  const mpq_class below(std::nextafter(converted, -std::numeric_limits<double>::infinity()));
  const mpq_class above(std::nextafter(converted, std::numeric_limits<double>::infinity()));
  const mpq_class distance = abs(here - exact_value);
  EXPECT_LE(distance, abs(below - exact_value)) << exact_value;
  EXPECT_LE(distance, abs(above - exact_value)) << exact_value;
  // Being exactly as far from a neighbour as from the result means the value lies midway between
  // two doubles.
  if (distance == abs(below - exact_value) || distance == abs(above - exact_value)) {
    int exponent = 0;
    // frexp gives a fraction from 1/2 up to 1 in magnitude; times 2^53 it is the whole mantissa as
    // an integer, whose remainder by 2 is its last bit.
    const double mantissa = std::ldexp(std::frexp(converted, &exponent), 53);
    EXPECT_EQ(std::fmod(mantissa, 2.0), 0.0) << "tie not broken to even for " << exact_value;
  }
}

TEST(RationalToF64Test, RoundsToNearestTiesToEven) {
  // From 2^53 up, neighbouring doubles are 2 apart, so odd integers there are exact ties. 2^53 + 1
  // goes down to 2^53 and 2^53 + 3 goes up to 2^53 + 4, as those have even mantissas. The largest
  // bounded integer rounds up to 2^256, which carries into the next exponent.
  const mpz_class two_53 = power_of_two(53);
  const struct {
    BoundedRational value;
    double expected;
  } cases[] = {
      {exact(0), 0.0},
      {exact(2, 3), 2.0 / 3.0},
      {exact(-1, 3), -1.0 / 3.0},
      {exact(two_53 + 1), 9007199254740992.0},  // tie, down to even
      {exact(two_53 + 3), 9007199254740996.0},  // tie, up to even
      {exact(-(two_53 + 1)), -9007199254740992.0},
      {exact(2 * two_53 + 1, 2), 9007199254740992.0},  // 2^53 + 1/2 through division
      {exact(2 * two_53 + 3, 2), 9007199254740994.0},  // 2^53 + 3/2
      // Just above and just below the midpoint 2^53 + 1, by less than the
      // scaled quotient can hold: only the division remainder tells them
      // apart from an exact tie.
      {exact((two_53 + 1) * 3 * power_of_two(20) + 1, 3 * power_of_two(20)), 9007199254740994.0},
      {exact((two_53 + 1) * 3 * power_of_two(20) - 1, 3 * power_of_two(20)), 9007199254740992.0},
      {exact(kLargestBounded), std::ldexp(1.0, 256)},
      {exact(1, kLargestBounded), std::ldexp(1.0, -256)},
      {exact(-kLargestBounded, kLargestBounded - 1), -1.0},
  };
  for (const auto& c : cases) {
    const double converted = rational_to_f64(c.value);
    EXPECT_EQ(converted, c.expected) << c.value;
    expect_nearest_double(c.value.as_mpq(), converted);
  }
  // -0.0 compares equal to 0.0, so the table cannot tell them apart and the sign bit is tested
  // separately.
  EXPECT_FALSE(std::signbit(rational_to_f64(exact(0))));
}

TEST(RationalToF64Test, MatchesCorrectlyRoundedDecimalParsing) {
  // strtod rounds correctly, so long decimal literals give an independent
  // reference that is not built from this code's own arithmetic.
  gmp_randclass random(gmp_randinit_default);
  random.seed(77);
  for (int i = 0; i < 500; ++i) {
    const int before = static_cast<int>(random_below(random, 30));
    // At most 29 digits before the point and 45 after it make 74, which stays within both the
    // length limit and the finest decimal step, so no generated literal is refused. There may be
    // no digit before the point, but there is at least one after it.
    const int after = 1 + static_cast<int>(random_below(random, 45));
    std::string text = (i % 2 == 0) ? "-" : "";
    for (int d = 0; d < before; ++d) text += static_cast<char>('0' + random_below(random, 10));
    text += '.';
    for (int d = 0; d < after; ++d) text += static_cast<char>('0' + random_below(random, 10));
    MathOutcome<BoundedRational> value = rational_from_decimal_text(text);
    ASSERT_TRUE(value.has_value()) << text;
    // Both sides are compared for exact equality, not within a tolerance: two correct roundings of
    // one decimal must agree to the last bit.
    EXPECT_EQ(rational_to_f64(*value), std::strtod(text.c_str(), nullptr)) << text;
  }
}

TEST(RationalToF64Test, RandomWideFractionsRoundToTheNearestDouble) {
  gmp_randclass random(gmp_randinit_default);
  random.seed(4242);
  for (int i = 0; i < 2000; ++i) {
    mpz_class numerator = random.get_z_bits(1 + random_below(random, 256));
    // The added 1 keeps the denominator from being zero, and the cap handles the one sum, 2^256,
    // that would pass the bound.
    mpz_class denominator = 1 + random.get_z_bits(1 + random_below(random, 256));
    if (denominator > kLargestBounded) denominator = kLargestBounded;
    if (i % 3 == 0) numerator = -numerator;
    const BoundedRational value = exact(numerator, denominator);
    // The expected side is the reduced exact fraction, so the check does not rely on any other
    // floating-point conversion of a wide quotient.
    expect_nearest_double(value.as_mpq(), rational_to_f64(value));
  }
}

TEST(RationalTextsTest, LatexAndPlainFormsWithOutsideMinus) {
  // Integers are written without a denominator, and a minus sign stands before the whole LaTeX
  // fraction. The wide rows put numerator and denominator on opposite sides of the machine-word
  // limit, so one fraction needs both ways of writing digits. -2^63 fits a signed 64-bit word
  // while its magnitude does not, which matters when the minus is written apart from the digits.
  const struct {
    BoundedRational value;
    const char* latex;
    const char* plain;
  } cases[] = {
      {exact(12), "12", "12"},
      {exact(-7), "-7", "-7"},
      {exact(0), "0", "0"},
      {exact(4, 2), "2", "2"},
      {exact(5, 2), "\\frac{5}{2}", "5/2"},
      {exact(-3, 4), "-\\frac{3}{4}", "-3/4"},
      {exact(-1, 2), "-\\frac{1}{2}", "-1/2"},
      {exact(1, power_of_two(100)), "\\frac{1}{1267650600228229401496703205376}", "1/1267650600228229401496703205376"},
      // Either side of a machine word, where the digits stop being written
      // without GMP.
      {exact(power_of_two(63) - 1), "9223372036854775807", "9223372036854775807"},
      {exact(power_of_two(63)), "9223372036854775808", "9223372036854775808"},
      {exact(-power_of_two(63)), "-9223372036854775808", "-9223372036854775808"},
      {exact(-power_of_two(63) - 1), "-9223372036854775809", "-9223372036854775809"},
      {exact(-power_of_two(63), power_of_two(63) + 1), "-\\frac{9223372036854775808}{9223372036854775809}",
       "-9223372036854775808/9223372036854775809"},
      {exact(-power_of_two(63) - 1, power_of_two(63) - 1), "-\\frac{9223372036854775809}{9223372036854775807}",
       "-9223372036854775809/9223372036854775807"},
      {exact(-(power_of_two(255) - 1), 11),
       "-\\frac{57896044618658097711785492504343953926634992332820282019728792003956564819967}{11}",
       "-57896044618658097711785492504343953926634992332820282019728792003956564819967/11"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rational_to_latex(c.value), c.latex);
    EXPECT_EQ(format_fraction_text(c.value), c.plain);
  }
  // An intermediate past the value bound is written the same way.
  EXPECT_EQ(format_fraction_text(mpq_class(-power_of_two(600), 3)), "-" + power_of_two(600).get_str() + "/3");
}

}  // namespace
}  // namespace kelvra::core::rational_test

/*
 * Checks the exact value functions against literal results, with attention to the edges: angles
 * outside one turn, sums and multiples just past 256 bits, and arguments just outside the whole
 * range. The helpers q and big make bounded values from a fraction or a big integer, and r, neg
 * and root_over build the trees that results are compared with. Several tests loop over a local
 * table of cases. The largest factorial and binomial are compared with GMP's own functions, which
 * do not go through count_falling_product.
 */
#include "core/exact_values.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvra::core::exact_values_test {
namespace {

// Written out in full instead of taken from report_common_not_whole, so a changed code or sentence
// fails the tests.
const MathError kCommonNotWhole{"common_of_whole_numbers",
                                "mmc and mdc are of whole numbers greater than zero."};
const MathError kCountNotWhole{"count_of_whole_numbers",
                               "n!, ⁿCₖ and ⁿAₖ are counted of whole numbers."};
const MathError kTooLarge{"computation_limit", "This number is too large."};
const MathError kOperationLimit{"invalid_expression",
                                "This operation exceeds the 256-bit exact integer limit."};

BoundedRational q(long numerator, long denominator = 1) {
  MathOutcome<BoundedRational> value = rational_check_bound(mpq_class(numerator, denominator));
  EXPECT_TRUE(value.has_value());
  // EXPECT_TRUE records a refusal without leaving the helper, so a default value is returned
  // instead of reading an empty result.
  return value ? *value : BoundedRational();
}

// Takes values past the range of long, which q cannot; they must still fit the bound, so 2^256 − 1
// is the largest usable here.
BoundedRational big(const mpz_class& value) {
  MathOutcome<BoundedRational> bounded = rational_check_bound(mpq_class(value));
  EXPECT_TRUE(bounded.has_value());
  return bounded ? *bounded : BoundedRational();
}

Expr r(long numerator, long denominator = 1) { return make_rational(q(numerator, denominator)); }
Expr neg(Expr value) { return expr::Negate{std::move(value)}; }
// The library's helper of the same name is local to its own source, so the expected shape is
// spelled out again here.
Expr root_over(long radicand, long denominator) {
  return expr::Divide{expr::Root{make_integer(radicand)}, make_integer(denominator)};
}

mpz_class power_of_two(unsigned long exponent) {
  mpz_class result;
  mpz_ui_pow_ui(result.get_mpz_t(), 2, exponent);
  return result;
}

TEST(ExprRationalValueTest, FoldsRationalsNegationsAndSumsOnly) {
  // 1/2 + 1/3 = 5/6 is folded first and then negated. Further down, the double negation leaves 2
  // as it was, so 7 + 2 = 9.
  EXPECT_EQ(expr_rational_value(neg(expr::Add{{r(1, 2), r(1, 3)}})), q(-5, 6));
  EXPECT_EQ(expr_rational_value(expr::Add{}), q(0));
  EXPECT_EQ(expr_rational_value(expr::Add{{r(7), neg(neg(r(2)))}}), q(9));
  EXPECT_EQ(expr_rational_value(expr::Multiply{{r(2), r(3)}}), std::nullopt);
  EXPECT_EQ(expr_rational_value(make_symbol("s:x")), std::nullopt);
  // One term without a value spoils the whole sum.
  EXPECT_EQ(expr_rational_value(expr::Add{{r(1), make_symbol("s:x")}}), std::nullopt);
}

TEST(ExprRationalValueTest, SumPastTheBoundHasNoValue) {
  // 2^256 − 1 fills all 256 bits, so adding 1 needs a 257th and gives no value, while adding −1
  // stays inside.
  const BoundedRational largest = big(power_of_two(256) - 1);
  EXPECT_EQ(expr_rational_value(expr::Add{{make_rational(largest), r(1)}}), std::nullopt);
  EXPECT_EQ(expr_rational_value(expr::Add{{make_rational(largest), r(-1)}}),
            big(power_of_two(256) - 2));
}

TEST(TrigExactValueTest, NotableAnglesInEveryQuadrant) {
  // The angles reach each branch of the folding: −30 wraps to 330, 750 drops two turns to 30, and
  // cos 270 must come out as plain 0 although its quadrant is negative.
  const struct {
    const char* function;
    long degrees;
    Expr value;
  } cases[] = {
      {"sen", 30, r(1, 2)},
      {"cos", 60, r(1, 2)},
      {"sen", -30, neg(r(1, 2))},
      {"sen", 210, neg(r(1, 2))},
      {"sen", 330, neg(r(1, 2))},
      {"cos", 180, neg(r(1))},
      {"cos", 90, r(0)},
      {"cos", 270, r(0)},
      {"sen", 180, r(0)},
      {"sen", 360, r(0)},
      {"sen", 45, root_over(2, 2)},
      {"sen", 120, root_over(3, 2)},
      {"cos", 150, neg(root_over(3, 2))},
      {"cos", 315, root_over(2, 2)},
      {"sen", 750, r(1, 2)},
      {"tg", 30, root_over(3, 3)},
      {"tg", 45, r(1)},
      {"tg", 60, Expr{expr::Root{make_integer(3)}}},
      {"tg", 135, neg(r(1))},
      {"tg", 180, r(0)},
      {"tg", 240, Expr{expr::Root{make_integer(3)}}},
      {"tg", 330, neg(root_over(3, 3))},
      // Any name other than sen and cos is the tangent.
      {"cotg", 45, r(1)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trig_exact_value(c.function, q(c.degrees)), TrigExactValue{c.value})
        << c.function << " " << c.degrees;
  }
}

TEST(TrigExactValueTest, UndefinedTangentAndAnglesWithoutValue) {
  // All four leave 90 once half turns are removed: −90 becomes 270 first, and 450 becomes 90.
  for (long degrees : {90L, -90L, 270L, 450L}) {
    EXPECT_EQ(trig_exact_value("tg", q(degrees)), TrigExactValue{TrigUndefinedValue{}}) << degrees;
  }
  // 2^63 is one past the top of a signed 64-bit integer and −2^63 − 1 is one below the bottom, so
  // they probe the range test on both sides.
  const BoundedRational beyond_i64 = big(power_of_two(63));
  const BoundedRational below_i64 = big(-power_of_two(63) - 1);
  const BoundedRational cases[] = {q(20), q(61, 2), beyond_i64, below_i64, q(100)};
  for (const BoundedRational& degrees : cases) {
    EXPECT_EQ(trig_exact_value("sen", degrees), TrigExactValue{TrigNoExactValue{}}) << degrees;
  }
  // Near the top of the 64-bit range the turn is still taken exactly.
  const BoundedRational large_turns = big(mpz_class(360) * mpz_class("25000000000000000"));
  // The angle is 9 · 10^18, just under 2^63 at about 9.22 · 10^18, and a whole number of turns, so
  // the cosine is that of 0.
  EXPECT_EQ(trig_exact_value("cos", large_turns), TrigExactValue{r(1)});
}

TEST(TrigSineOfReferenceAngleTest, TableAndOtherAngles) {
  EXPECT_EQ(trig_sine_of_reference_angle(0), r(0));
  EXPECT_EQ(trig_sine_of_reference_angle(60), root_over(3, 2));
  EXPECT_EQ(trig_sine_of_reference_angle(90), r(1));
  EXPECT_EQ(trig_sine_of_reference_angle(15), std::nullopt);
}

TEST(CommonOfWholeNumbersTest, GreatestAndLeast) {
  // The mmc of 4, 6 and 10 passes through 12; 12 and 10 share 2, so 12 / 2 · 10 = 60.
  const struct {
    bool greatest;
    std::vector<BoundedRational> values;
    long expected;
  } cases[] = {
      {true, {q(12), q(18)}, 6},
      {false, {q(4), q(6)}, 12},
      {false, {q(4), q(6), q(10)}, 60},
      {true, {q(7), q(13)}, 1},
      {true, {q(24), q(36), q(30)}, 6},
  };
  for (const auto& c : cases) {
    MathOutcome<BoundedRational> result = compute_common_of_whole_numbers(c.greatest, c.values);
    ASSERT_TRUE(result.has_value()) << result.error();
    EXPECT_EQ(*result, q(c.expected));
  }
}

TEST(CommonOfWholeNumbersTest, RefusesWhatIsNotWholeAboveZero) {
  // No values and a single value get the same error as a zero, a negative or a fraction; in the
  // last case the fault comes after two good values.
  const std::vector<BoundedRational> cases[] = {
      {}, {q(12)}, {q(0), q(5)}, {q(-4), q(6)}, {q(3, 2), q(3)}, {q(4), q(6), q(1, 2)},
  };
  for (const auto& values : cases) {
    MathOutcome<BoundedRational> result = compute_common_of_whole_numbers(true, values);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), kCommonNotWhole);
  }
}

TEST(CommonOfWholeNumbersTest, LeastCommonMultiplePastTheBound) {
  // Two coprime values of about 200 bits each: their mmc has about 400.
  const BoundedRational a = big(power_of_two(200));
  // Consecutive integers share no factor, so the mmc is the full product.
  const BoundedRational b = big(power_of_two(200) + 1);
  MathOutcome<BoundedRational> result = compute_common_of_whole_numbers(false, std::vector{a, b});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), kTooLarge);
  // The fold stops at the first fault met: the too-large accumulator comes
  // before the later zero.
  result = compute_common_of_whole_numbers(false, std::vector{a, b, q(0)});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), kTooLarge);
  // Exactly 256 bits is still allowed.
  result = compute_common_of_whole_numbers(false, std::vector{big(power_of_two(255)), q(2)});
  ASSERT_TRUE(result.has_value());
  // 2^255 is even, so its mmc with 2 is 2^255 itself, whose 256 bits just fit.
  EXPECT_EQ(*result, big(power_of_two(255)));
}

TEST(CountFallingProductTest, ProductsFromTheTop) {
  EXPECT_EQ(count_falling_product(0, 0), 1);
  EXPECT_EQ(count_falling_product(0, 7), 1);
  EXPECT_EQ(count_falling_product(2, 5), 20);
  EXPECT_EQ(count_falling_product(5, 5), 120);
  // Past the top factor the product runs through 0 instead of wrapping.
  EXPECT_EQ(count_falling_product(6, 5), 0);
}

mpz_class count_or_zero_marker(const MathOutcome<mpz_class>& outcome) {
  EXPECT_TRUE(outcome.has_value()) << outcome.error();
  // No count is negative, so −1 cannot be mistaken for a result, and a loop over cases goes on
  // after a refusal.
  return outcome ? *outcome : mpz_class(-1);
}

TEST(CountOfWholeNumbersTest, CountsOfSmallArguments) {
  // A k above n gives 0 for comb and arr but 32 for arr_rep, where picks may repeat; arr_rep with
  // 0 and 0 pins 0^0 to 1.
  const struct {
    const char* name;
    long n;
    std::optional<long> k;
    long expected;
  } cases[] = {
      {"fact", 5, std::nullopt, 120},
      {"fact", 0, std::nullopt, 1},
      {"fact", 4, 99, 24},  // k is not looked at, even out of range
      {"comb", 5, 2, 10},
      {"arr", 5, 2, 20},
      {"arr_rep", 5, 2, 25},
      {"comb", 2, 5, 0},
      {"arr", 2, 5, 0},
      {"arr_rep", 2, 5, 32},
      {"comb", 5, 0, 1},
      {"arr", 5, 0, 1},
      {"arr_rep", 0, 0, 1},
      {"arr_rep", 0, 3, 0},
      {"anything", 6, 3, 20},  // read as combinations
  };
  for (const auto& c : cases) {
    const std::optional<BoundedRational> k =
        c.k ? std::optional<BoundedRational>(q(*c.k)) : std::nullopt;
    EXPECT_EQ(count_or_zero_marker(compute_count_of_whole_numbers(c.name, q(c.n), k)), c.expected)
        << c.name << " " << c.n;
  }
}

TEST(CountOfWholeNumbersTest, RefusesArgumentsOutsideTheWholeRange) {
  // Each case breaks one rule: above 1,000, fractional, negative, or k missing where it is needed.
  // The last has a valid k of 0, so only n is at fault.
  const struct {
    const char* name;
    BoundedRational n;
    std::optional<BoundedRational> k;
  } cases[] = {
      {"fact", q(1001), std::nullopt}, {"fact", q(5, 2), std::nullopt},
      {"fact", q(-1), std::nullopt},   {"comb", q(5), std::nullopt},
      {"arr", q(5), q(-1)},            {"arr_rep", q(2), q(1001)},
      {"comb", q(5), q(1, 2)},         {"arr", q(1001), q(0)},
  };
  for (const auto& c : cases) {
    MathOutcome<mpz_class> result = compute_count_of_whole_numbers(c.name, c.n, c.k);
    ASSERT_FALSE(result.has_value()) << c.name << " " << c.n;
    EXPECT_EQ(result.error(), kCountNotWhole);
  }
}

TEST(CountOfWholeNumbersTest, LargeCountsAreExactButStayOutsideTheBound) {
  mpz_class factorial_1000;
  mpz_fac_ui(factorial_1000.get_mpz_t(), 1000);
  const mpz_class fact = count_or_zero_marker(compute_count_of_whole_numbers("fact", q(1000), {}));
  EXPECT_EQ(fact, factorial_1000);

  mpz_class power;
  mpz_ui_pow_ui(power.get_mpz_t(), 1000, 1000);
  const mpz_class arr_rep =
      count_or_zero_marker(compute_count_of_whole_numbers("arr_rep", q(1000), q(1000)));
  EXPECT_EQ(arr_rep, power);

  mpz_class binomial;
  mpz_bin_uiui(binomial.get_mpz_t(), 1000, 500);
  EXPECT_EQ(count_or_zero_marker(compute_count_of_whole_numbers("comb", q(1000), q(500))), binomial);

  // Made into a value of its own, such a count is refused with the 256-bit
  // sentence (arithmetic that takes it in bounds only its own result); it
  // never turns into a value the rest of the core cannot hold, and it has no
  // approximation.
  for (const mpz_class& count : {fact, arr_rep}) {
    MathOutcome<BoundedRational> bounded = whole_count_to_rational(count);
    ASSERT_FALSE(bounded.has_value());
    EXPECT_EQ(bounded.error(), kOperationLimit);
    EXPECT_EQ(whole_count_to_f64(count), std::nullopt);
  }
  // 57! fits the 256 bits, 58! does not.
  const mpz_class fact_57 = count_or_zero_marker(compute_count_of_whole_numbers("fact", q(57), {}));
  ASSERT_TRUE(whole_count_to_rational(fact_57).has_value());
  EXPECT_EQ(*whole_count_to_rational(fact_57), big(fact_57));
  ASSERT_TRUE(whole_count_to_f64(fact_57).has_value());
  EXPECT_DOUBLE_EQ(*whole_count_to_f64(fact_57), fact_57.get_d());
  // 58 · 57! is about 2.35 · 10^78, past 2^256 at about 1.16 · 10^77.
  EXPECT_FALSE(whole_count_to_rational(fact_57 * 58).has_value());
  EXPECT_EQ(whole_count_to_f64(mpz_class(120)), 120.0);
}

TEST(ReadWholeCountArgumentTest, Bounds) {
  EXPECT_EQ(read_whole_count_argument(q(0)), 0u);
  EXPECT_EQ(read_whole_count_argument(q(1000)), 1000u);
  EXPECT_EQ(read_whole_count_argument(q(1001)), std::unexpected(kCountNotWhole));
  // The range has to be tested on the big integer: the low 64 bits of 2^200 are 0, so narrowing
  // first would let it pass as 0.
  EXPECT_EQ(read_whole_count_argument(big(power_of_two(200))), std::unexpected(kCountNotWhole));
}

TEST(ExactValueErrorsTest, ReportedSentences) {
  EXPECT_EQ(report_common_not_whole(), kCommonNotWhole);
  EXPECT_EQ(report_count_not_whole(), kCountNotWhole);
}

}  // namespace
}  // namespace kelvra::core::exact_values_test

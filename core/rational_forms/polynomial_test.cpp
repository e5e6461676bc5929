/*
 * Pins down the polynomial arithmetic with small worked cases: the order of monomials, merging and
 * cancelling of terms, the limits, surds, division, common divisors and the way back to
 * expressions. Expected polynomials are built term by term with the testing helpers and compared
 * whole, and failures are compared with the error constants below. Budget steps are tested as well
 * as results, so a change that gives the same polynomial at another cost can fail here. Where
 * steps are counted exactly, the count runs from a freshly started budget.
 */
#include "core/rational_forms/polynomial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/rational_forms/testing/polynomial_terms.h"

namespace kelvra::core::polynomial_test {
namespace {

using testing::failure_of;
using testing::kPolynomialLimits;
using testing::poly;
using testing::q;
using testing::var;

const MathError kNeedsContext{"needs_context",
                              "Give values to the remaining parameters or choose a symbolic operation."};
const MathError kDivisionByZero{"undefined_expression", "Polynomial division by zero is undefined."};
const MathError kCanceled{"canceled", "The calculation was canceled."};
const MathError kWorkLimit{"computation_limit", "The exact calculation reached its work or time limit."};

const Monomial kX{{"x", 1}};
const Monomial kY{{"y", 1}};
const Monomial kXY{{"x", 1}, {"y", 1}};
Monomial x_to(std::uint16_t exponent) { return {{"x", exponent}}; }

// Starts a budget of its own on every call, so these products add nothing to the steps a test
// counts. A failed product is reported without stopping the test and comes back as the zero
// polynomial.
Polynomial multiply(const Polynomial& a, const Polynomial& b) {
  ComputationBudget budget = start_computation_budget();
  MathOutcome<Polynomial> product = polynomial_multiply(a, b, budget);
  EXPECT_TRUE(product) << product.error();
  return product.value_or(Polynomial{});
}

TEST(PolynomialTest, MonomialsWalkInByteOrderWithPrefixesFirst) {
  // x·y comes before x² because the first factors share a name and exponent 1 is below 2; the
  // extra y is never reached. "xa" follows every power of x because names are compared before
  // exponents. The last name starts with byte 0xc3, which sorts after "y" only when bytes are
  // compared as unsigned.
  const std::vector<Monomial> ascending = {
      {}, kX, kXY, x_to(2), {{"xa", 1}}, kY, {{"y", 2}}, {{"\xc3\xa9", 1}},
  };
  std::vector<Monomial> shuffled(ascending.rbegin(), ascending.rend());
  std::sort(shuffled.begin(), shuffled.end(), MonomialLess{});
  EXPECT_EQ(shuffled, ascending);
  // The map's order is the plain lexicographic order of the factor lists.
  std::sort(shuffled.rbegin(), shuffled.rend());
  // The sort through reverse iterators has just left the list in descending order, so this one has
  // to move the elements again and cannot pass on the earlier result.
  std::sort(shuffled.begin(), shuffled.end());
  EXPECT_EQ(shuffled, ascending);
}

TEST(PolynomialTest, TermsMergeAndCancellationRemovesTheMonomial) {
  ComputationBudget budget = start_computation_budget();
  Polynomial p = poly({{3, kX}, {1}});
  ASSERT_TRUE(polynomial_add_term(p, kX, rational_from_integer(-3), budget));
  EXPECT_EQ(p, poly({{1}}));
  // The polynomial keeps a count of uses per variable. Once the last term with x cancels, the name
  // must go too, or a vanished variable would still count towards the limit of eight.
  EXPECT_EQ(polynomial_variables(p), std::vector<std::string>{});
  ASSERT_TRUE(polynomial_add_term(p, {}, rational_from_integer(-1), budget));
  EXPECT_TRUE(p.is_zero());
  EXPECT_EQ(polynomial_to_expr(p), make_integer(0));
  // A zero coefficient on a new monomial stores nothing but is still charged.
  ASSERT_TRUE(polynomial_add_term(p, kY, rational_zero(), budget));
  EXPECT_TRUE(p.is_zero());
  // One step for each of the three additions, whether the term was merged, cancelled or not
  // stored.
  EXPECT_EQ(budget.steps, 3u);
}

TEST(PolynomialTest, EveryLimitFailsOnTheWholePolynomial) {
  ComputationBudget budget = start_computation_budget();

  // Every exponent 0..3 of four letters: exactly 256 terms of degree at most 12.
  Polynomial terms;
  for (std::uint16_t i = 0; i < kPolynomialTermLimit; ++i) {
    Monomial m;
    for (std::uint16_t letter = 0; letter < 4; ++letter) {
      // Reads i as four base-4 digits, two bits per letter. For i = 27 the digits from the lowest
      // are 3, 2, 1, 0, which gives a³·b²·c; i = 255 gives a³·b³·c³·d³, of degree 12. Exponent 0
      // is left out because a stored factor has an exponent of at least 1.
      const auto exponent = static_cast<std::uint16_t>((i >> (2 * letter)) & 3);
      if (exponent != 0) m.push_back({std::string(1, static_cast<char>('a' + letter)), exponent});
    }
    ASSERT_TRUE(polynomial_add_term(terms, m, rational_one(), budget));
  }
  // The 257th term. All other limits still hold, with five variables and degree at most 12, so
  // only the number of terms can fail.
  EXPECT_EQ(failure_of(polynomial_add_term(terms, {{"e", 1}}, rational_one(), budget)), kPolynomialLimits);

  // An excess only in an intermediate sum still fails: a·e is added before
  // the term that cancels b.
  Polynomial full = terms;
  // The refused addition above has left e in the polynomial, so adding −e cancels it and brings
  // the copy back to 256 terms. Were e not there, this would itself be a 257th term and fail.
  ASSERT_TRUE(polynomial_add_term(full, {{"e", 1}}, rational_from_integer(-1), budget));
  ASSERT_EQ(full.size(), kPolynomialTermLimit);
  EXPECT_EQ(failure_of(polynomial_add(full, poly({{1, {{"a", 1}, {"e", 1}}}, {-1, {{"b", 1}}}}), budget)),
            kPolynomialLimits);
  // The same kind of sum in the lucky order: −b comes before b·e, so the count drops to 255 and
  // then returns to 256 without passing the limit.
  EXPECT_TRUE(polynomial_add(full, poly({{-1, {{"b", 1}}}, {1, {{"b", 1}, {"e", 1}}}}), budget));

  Polynomial eight;
  for (char c = 'a'; c < 'a' + 8; ++c) {
    ASSERT_TRUE(polynomial_add_term(eight, {{std::string(1, c), 1}}, rational_one(), budget));
  }
  // Pseudo-symbols count as variables.
  EXPECT_EQ(failure_of(polynomial_add_term(eight, {{"surd:2", 1}}, rational_one(), budget)), kPolynomialLimits);

  // Degree 12 in total, although neither variable is above 6: the limit is on the whole monomial,
  // and one more x makes 13.
  Polynomial degree = poly({{1, {{"x", 6}, {"y", 6}}}});
  EXPECT_EQ(failure_of(polynomial_multiply(degree, var("x"), budget)), kPolynomialLimits);
  EXPECT_EQ(failure_of(polynomial_power(var("x"), 13, budget)), kPolynomialLimits);
  // Twelve passes only if the power works out no square it does not need: squaring x⁸ once more
  // would reach degree 16 and fail.
  EXPECT_TRUE(polynomial_power(var("x"), 12, budget));
}

TEST(PolynomialTest, SurdsSquareToTheirRadicand) {
  const Polynomial s2 = var("surd:2");
  const Polynomial s3 = var("surd:3");
  EXPECT_EQ(multiply(s2, s2), poly({{2}}));
  // The first two factors become 2, and the third stays as a surd, giving 2·√2.
  EXPECT_EQ(multiply(multiply(s2, s2), s2), poly({{2, {{"surd:2", 1}}}}));
  // Different surds stay two factors of one monomial; they are not joined into a surd of 6.
  EXPECT_EQ(multiply(s2, s3), poly({{1, {{"surd:2", 1}, {"surd:3", 1}}}}));
  // (1 + √2)(1 − √2) = −1
  EXPECT_EQ(multiply(poly({{1}, {1, {{"surd:2", 1}}}}), poly({{1}, {-1, {{"surd:2", 1}}}})), poly({{-1}}));
  // A rest that is not an integer is an ordinary variable.
  EXPECT_EQ(multiply(var("surd:x"), var("surd:x")), poly({{1, {{"surd:x", 2}}}}));
  EXPECT_TRUE(symbols_include_surd(s2));
  // The test looks at the prefix alone, so it also finds a name that
  // multiplies like an ordinary variable; a name without the colon is none.
  EXPECT_TRUE(symbols_include_surd(var("surd:x")));
  EXPECT_TRUE(symbols_include_surd(var("surd:")));
  EXPECT_FALSE(symbols_include_surd(var("surd")));
  EXPECT_FALSE(symbols_include_surd(poly({{2}})));
}

TEST(PolynomialTest, ProductsChargeOneStepPerPairAndPerTermAdded) {
  ComputationBudget budget = start_computation_budget();
  const Polynomial a = poly({{1, kX}, {1}});
  const Polynomial b = poly({{1, kX}, {-1}, {2, kY}});
  MathOutcome<Polynomial> product = polynomial_multiply(a, b, budget);
  ASSERT_TRUE(product);
  EXPECT_EQ(*product, poly({{1, x_to(2)}, {2, kXY}, {2, kY}, {-1}}));
  // Two terms by three make six pairs, each charged once as a pair and once as an added term. The
  // cost follows the pairs and not the result: x·(−1) and 1·x cancel, leaving four terms, yet both
  // are paid for.
  EXPECT_EQ(budget.steps, 12u);

  // The pair is charged, then the term added to the product is one step too many.
  ComputationBudget nearly_spent = start_computation_budget();
  nearly_spent.steps = kBudgetStepLimit - 1;
  EXPECT_EQ(failure_of(polynomial_multiply(var("x"), var("y"), nearly_spent)), kWorkLimit);

  // This budget has used only 12 steps, so the failure comes from the flag and not from the step
  // limit.
  budget.cancel_flag->store(true);
  EXPECT_EQ(failure_of(polynomial_multiply(a, b, budget)), kCanceled);
}

// A product by 1 is charged as the worked-out product, two steps a term of
// the other factor, on whichever side the 1 stands: the budget that is one
// step short fails on it, and the zero polynomial charges (and checks) nothing.
TEST(PolynomialTest, ProductsByOneChargeAsWorkedOut) {
  // The last entry is the square of a name that only looks like a surd. It must come through a
  // product by 1 unchanged, as its rest is not a number and nothing is reduced.
  const Polynomial cases[] = {
      Polynomial{},
      poly({{5}}),
      poly({{2, kX}, {1}}),
      poly({{1, x_to(2)}, {-3, kXY}, {q("1", "2")}}),
      poly({{1, {{"surd:2", 1}}}, {1, kX}}),
      multiply(var("surd:x"), var("surd:x")),
  };
  for (const Polynomial& a : cases) {
    // Three terms, for instance, cost 6 steps: one for each pair with the single term of 1, and
    // one for each term added.
    const std::uint64_t steps = 2 * a.size();
    for (const bool one_first : {false, true}) {
      ComputationBudget budget = start_computation_budget();
      MathOutcome<Polynomial> product = one_first ? polynomial_multiply(polynomial_one(), a, budget)
                                                  : polynomial_multiply(a, polynomial_one(), budget);
      ASSERT_TRUE(product);
      EXPECT_EQ(*product, a);
      EXPECT_EQ(budget.steps, steps);
      ComputationBudget enough = start_computation_budget();
      // Leaves exactly the steps needed, which must still pass. Scaling by 1 is used here, so it
      // is held to the same charge as the product.
      enough.steps = kBudgetStepLimit - steps;
      EXPECT_TRUE(polynomial_scale(a, rational_one(), enough));
      ComputationBudget short_by_one = start_computation_budget();
      short_by_one.steps = kBudgetStepLimit - steps + 1;
      // For a nonzero polynomial the flag stays down, so only the missing step can make it fail.
      // For zero the budget already stands one past the limit and is canceled as well, and the
      // call must succeed all the same because it never looks at the budget.
      short_by_one.cancel_flag->store(a.is_zero());
      EXPECT_EQ(polynomial_scale(a, rational_one(), short_by_one).has_value(), a.is_zero());
    }
  }
}

TEST(PolynomialTest, PowersScalingAndSubtraction) {
  ComputationBudget budget = start_computation_budget();
  const Polynomial x_plus_1 = poly({{1, kX}, {1}});
  EXPECT_EQ(polynomial_power(Polynomial{}, 0, budget).value(), polynomial_one());
  EXPECT_EQ(polynomial_power(x_plus_1, 1, budget).value(), x_plus_1);
  EXPECT_EQ(polynomial_power(x_plus_1, 3, budget).value(), poly({{1, x_to(3)}, {3, x_to(2)}, {3, kX}, {1}}));
  EXPECT_TRUE(polynomial_scale(x_plus_1, rational_zero(), budget).value().is_zero());
  EXPECT_EQ(polynomial_scale(x_plus_1, q("1", "2"), budget).value(), poly({{q("1", "2"), kX}, {q("1", "2")}}));
  EXPECT_TRUE(polynomial_subtract(x_plus_1, x_plus_1, budget).value().is_zero());
  EXPECT_EQ(polynomial_negate(x_plus_1), poly({{-1, kX}, {-1}}));
  // Coefficients past the 256-bit bound fail with the rationals' error.
  EXPECT_EQ(failure_of(polynomial_power(poly({{2}}), 300, budget)).code, "invalid_expression");
}

TEST(PolynomialTest, ReadingInOneUnknown) {
  const Polynomial p = poly({{3, x_to(2)}, {1}});
  // The index is the power, so the missing x term of 3x² + 1 takes its place as a zero between 1
  // and 3.
  EXPECT_EQ(polynomial_coefficients_in(p, "x").value(),
            (std::vector<BoundedRational>{rational_one(), rational_zero(), rational_from_integer(3)}));
  EXPECT_EQ(polynomial_coefficients_in(Polynomial{}, "x").value(), std::vector<BoundedRational>{rational_zero()});
  EXPECT_EQ(failure_of(polynomial_coefficients_in(poly({{1, kX}, {1, kY}}), "x")), kNeedsContext);
  EXPECT_EQ(polynomial_degree_in(p, "x"), 2u);
  EXPECT_EQ(polynomial_degree_in(p, "y"), 0u);

  // Only the pure power counts as the leading coefficient.
  const LeadingTerm lead = polynomial_leading_term_in(poly({{1, kXY}, {1, kX}}), "x");
  EXPECT_EQ(lead.degree, 1u);
  EXPECT_EQ(lead.coefficient, rational_one());
  // 5y has degree 0 in x, and the pure power of that degree is the constant term, which is absent;
  // the 5 belongs to y and does not count.
  EXPECT_EQ(polynomial_leading_term_in(poly({{5, kY}}), "x").coefficient, rational_zero());

  // Zero has no terms at all, yet it reads as the constant 0 and not as "no constant".
  EXPECT_EQ(polynomial_constant_value(Polynomial{}), rational_zero());
  EXPECT_EQ(polynomial_constant_value(poly({{7}})), rational_from_integer(7));
  EXPECT_EQ(polynomial_constant_value(p), std::nullopt);

  ComputationBudget budget = start_computation_budget();
  EXPECT_EQ(polynomial_evaluate_in(p, "x", rational_from_integer(2), budget).value(), rational_from_integer(13));
  // Horner works (3·2 + 0)·2 + 1 = 13 over three coefficients at two steps each; the zero
  // coefficient of x is charged like the others.
  EXPECT_EQ(budget.steps, 6u);
  EXPECT_EQ(failure_of(polynomial_evaluate_in(poly({{1, kY}}), "x", rational_one(), budget)), kNeedsContext);
}

TEST(PolynomialTest, LongDivisionInOneUnknown) {
  ComputationBudget budget = start_computation_budget();
  const struct {
    Polynomial dividend;
    Polynomial divisor;
    Polynomial quotient;
    Polynomial remainder;
  } cases[] = {
      {poly({{1, x_to(2)}, {-1}}), poly({{1, kX}, {-1}}), poly({{1, kX}, {1}}), {}},
      {poly({{1, x_to(3)}, {2}}), poly({{2, kX}}), poly({{q("1", "2"), x_to(2)}}), poly({{2}})},
      // A dividend of lower degree comes back as the remainder.
      {poly({{1, kX}, {5}}), poly({{1, x_to(2)}}), {}, poly({{1, kX}, {5}})},
      {poly({{6}}), poly({{4}}), poly({{q("3", "2")}}), {}},
  };
  for (const auto& c : cases) {
    MathOutcome<PolynomialDivision> division = polynomial_divide_in(c.dividend, c.divisor, "x", budget);
    ASSERT_TRUE(division) << division.error();
    EXPECT_EQ(division->quotient, c.quotient);
    EXPECT_EQ(division->remainder, c.remainder);
  }
  EXPECT_EQ(failure_of(polynomial_divide_in(var("x"), Polynomial{}, "x", budget)), kDivisionByZero);
  // y has degree 0 in x and could pass for a remainder, but a second variable is refused even when
  // no division step would be needed.
  EXPECT_EQ(failure_of(polynomial_divide_in(var("y"), var("x"), "x", budget)), kNeedsContext);
  EXPECT_EQ(failure_of(polynomial_divide_in(var("x"), var("y"), "x", budget)), kNeedsContext);
}

TEST(PolynomialTest, GreatestCommonDivisorsAreMonic) {
  ComputationBudget budget = start_computation_budget();
  EXPECT_EQ(polynomial_gcd_in(Polynomial{}, Polynomial{}, "x", budget).value(), polynomial_one());
  EXPECT_EQ(polynomial_gcd_in(poly({{2, kX}, {2}}), poly({{4, kX}, {4}}), "x", budget).value(),
            poly({{1, kX}, {1}}));
  // x² − 1 = (x + 1)(x − 1) and x² + 2x + 1 = (x + 1)², so only x + 1 is shared.
  EXPECT_EQ(polynomial_gcd_in(poly({{1, x_to(2)}, {-1}}), poly({{1, x_to(2)}, {2, kX}, {1}}), "x", budget).value(),
            poly({{1, kX}, {1}}));
  // Zero is divisible by everything, so the other side is the answer, with its leading 3 divided
  // out.
  EXPECT_EQ(polynomial_gcd_in(poly({{3, kX}}), Polynomial{}, "x", budget).value(), var("x"));
  // Any nonzero constant becomes 1 when made monic, so 6 and 4 give 1 and not 2.
  EXPECT_EQ(polynomial_gcd_in(poly({{6}}), poly({{4}}), "", budget).value(), polynomial_one());
  EXPECT_EQ(failure_of(polynomial_gcd_in(var("x"), var("y"), "x", budget)), kNeedsContext);
}

TEST(PolynomialTest, CommonMonomialsAndSelectedTerms) {
  const Polynomial p = poly({{1, {{"x", 2}, {"y", 1}}}, {1, {{"x", 1}, {"y", 3}, {"z", 1}}}});
  // x is taken at its smaller exponent 1 and y likewise; z is missing from the first term and so
  // is not common.
  EXPECT_EQ(polynomial_common_monomial(p), (ExponentMap{{"x", 1}, {"y", 1}}));
  EXPECT_EQ(polynomial_common_monomial(poly({{1, kX}, {1}})), ExponentMap{});
  EXPECT_EQ(polynomial_common_monomial(Polynomial{}), ExponentMap{});

  ExponentMap exponents{{"x", 3}, {"y", 1}, {"z", 2}};
  // x drops from 3 to 2, z keeps its 2 against a larger 5, and y disappears because the other map
  // lacks it.
  lower_exponents_to_map(exponents, ExponentMap{{"x", 2}, {"z", 5}});
  EXPECT_EQ(exponents, (ExponentMap{{"x", 2}, {"z", 2}}));
  // A name found only in the monomial, here a, is not added: entries can shrink or go, never
  // appear.
  lower_exponents_to_monomial(exponents, Monomial{{"a", 1}, {"z", 1}});
  EXPECT_EQ(exponents, (ExponentMap{{"z", 1}}));

  // Written as A + B·√2 this is (x + 2) + (3x + 5)·√2. Exponent 1 picks out B and exponent 0 picks
  // out A, the split needed to clear a surd from a denominator.
  const Polynomial d = poly({{3, {{"surd:2", 1}, {"x", 1}}}, {1, kX}, {5, {{"surd:2", 1}}}, {2}});
  EXPECT_EQ(polynomial_terms_with_exponent(d, "surd:2", 1), poly({{3, kX}, {5}}));
  EXPECT_EQ(polynomial_terms_with_exponent(d, "surd:2", 0), poly({{1, kX}, {2}}));
  EXPECT_EQ(polynomial_variables(d), (std::vector<std::string>{"surd:2", "x"}));
}

TEST(PolynomialTest, TermsWriteBackCoefficientFirstThenVariablesInNameOrder) {
  const Expr x = make_symbol("x");
  // The cases cover when a coefficient is written: 1 is dropped beside a variable but kept when it
  // stands alone, while −1 stays as a factor of its own. A surd becomes a root only if its rest is
  // a number; other prefixed names stay symbols.
  const struct {
    Monomial monomial;
    BoundedRational coefficient;
    Expr expected;
  } cases[] = {
      {x_to(2), rational_one(), expr::IntegerPower{x, 2}},
      {x_to(2), rational_from_integer(3), expr::Multiply{{make_integer(3), expr::IntegerPower{x, 2}}}},
      {{}, rational_from_integer(5), make_integer(5)},
      {{}, rational_one(), make_integer(1)},
      {kX, rational_from_integer(-1), expr::Multiply{{make_integer(-1), x}}},
      {{{"surd:2", 1}, {"x", 1}}, rational_one(), expr::Multiply{{expr::Root{make_integer(2)}, x}}},
      {{{"surd:ab", 1}}, rational_one(), make_symbol("surd:ab")},
      {{{"trig:sen 20", 1}}, rational_one(), make_symbol("trig:sen 20")},
  };
  for (const auto& c : cases) EXPECT_EQ(polynomial_term_to_expr(c.monomial, c.coefficient), c.expected);
}

TEST(PolynomialTest, PolynomialsWriteBackFromTheGreatestMonomialDown) {
  const Expr x = make_symbol("x");
  const Expr y = make_symbol("y");
  EXPECT_EQ(polynomial_to_expr(poly({{1}, {2, kX}, {1, x_to(2)}})),
            Expr(expr::Add{{expr::IntegerPower{x, 2}, expr::Multiply{{make_integer(2), x}}, make_integer(1)}}));
  // Names decide before degree, so y² is written ahead of x², and x² ahead of x·y because its
  // first exponent is larger.
  EXPECT_EQ(polynomial_to_expr(poly({{1, x_to(2)}, {1, kXY}, {1, {{"y", 2}}}})),
            Expr(expr::Add{{expr::IntegerPower{y, 2}, expr::IntegerPower{x, 2}, expr::Multiply{{x, y}}}}));
  EXPECT_EQ(polynomial_to_expr(var("x")), x);
}

}  // namespace
}  // namespace kelvra::core::polynomial_test

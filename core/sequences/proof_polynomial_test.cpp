/*
 * Checks the polynomial arithmetic at its limits and on small cases worked out by hand. Expected
 * values are written straight into the term map or built with the operations themselves, and
 * failures are compared by code and sentence. Several tests read the visit counter of the
 * fixture's meter to tell whether work was charged, or refused before it began.
 */
#include "core/sequences/proof_polynomial.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "core/budget.h"

namespace kelvra::core::proof_polynomial_test {
namespace {

// An exact fraction for expected values. value() throws if the division fails, so a bad test
// constant does not pass unnoticed.
BoundedRational q(std::int64_t numerator, std::int64_t denominator = 1) {
  return rational_divide(rational_from_integer(numerator), rational_from_integer(denominator)).value();
}

// Σ c·m^e·Q^g over the listed (c, e, g).
ProofPolynomial in_m_and_q(std::initializer_list<std::tuple<BoundedRational, int, int>> terms) {
  ProofPolynomial p;
  for (const auto& [c, e, g] : terms) {
    ProofMonomial monomial;
    monomial.exponents[kProofIndexSlot] = static_cast<std::uint8_t>(e);
    monomial.exponents[kProofGeometricSlot] = static_cast<std::uint8_t>(g);
    // Writes the map directly and skips the collecting step. Rows must therefore have nonzero
    // coefficients and different exponents: emplace would silently keep the first of two equal
    // monomials.
    p.terms.emplace(monomial, c);
  }
  return p;
}

// budget stands before meter because the meter is constructed from it.
class ProofPolynomialTest : public ::testing::Test {
 protected:
  ProofPolynomial m = proof_polynomial_variable(kProofIndexSlot);
  ProofPolynomial big_q = proof_polynomial_variable(kProofGeometricSlot);
  ComputationBudget budget = start_computation_budget();
  SequenceMeter meter{budget};

  // For sums that are expected to succeed. value() throws on a refusal, so failures are tested
  // with the plain functions.
  ProofPolynomial plus(ProofPolynomial a, const ProofPolynomial& b) {
    return proof_polynomial_add(std::move(a), b, meter).value();
  }
  ProofPolynomial times(const ProofPolynomial& a, const ProofPolynomial& b) {
    return proof_polynomial_multiply(a, b, meter).value();
  }
  MathError failure_of(const MathOutcome<ProofPolynomial>& outcome) {
    EXPECT_FALSE(outcome);
    // After an unexpected success there is no error to read, so an empty one is returned and the
    // comparison in the caller fails as well.
    return outcome ? MathError{} : outcome.error();
  }
};

// The degree error comes from a multiplication, the power error below from the exponent test
// before any multiplication.
const MathError kDegreeSix{"computation_limit", "Formula checking supports polynomial degree at most six."};
const MathError kPowerOutside{"check_unavailable", "Use a polynomial of degree at most six for this check."};

TEST_F(ProofPolynomialTest, DegreeAndPowerLimits) {
  const ProofPolynomial m_plus_one = plus(m, proof_polynomial_constant(rational_one()));
  const auto sixth = proof_polynomial_power(m_plus_one, 6, meter);
  ASSERT_TRUE(sixth);
  // (m + 1)⁶ has the coefficients 1, 6, 15, 20, 15, 6, 1.
  EXPECT_EQ(sixth->terms.size(), 7u);
  // The single exponent fills slot 0 and leaves the others 0, so this is the m³ term with
  // coefficient 20.
  EXPECT_EQ(sixth->terms.at(ProofMonomial{{3}}), q(20));
  // Seven term pairs are far below the product limit, so it is m⁶·m = m⁷ that is refused.
  EXPECT_EQ(failure_of(proof_polynomial_multiply(*sixth, m, meter)), kDegreeSix);
  EXPECT_EQ(failure_of(proof_polynomial_power(m, 7, meter)), kPowerOutside);
  EXPECT_EQ(failure_of(proof_polynomial_power(m, -1, meter)), kPowerOutside);
  EXPECT_EQ(proof_polynomial_power(m, 0, meter), proof_polynomial_constant(rational_one()));
  // A constant is raised exactly, negative powers too; 0^0 is 1.
  EXPECT_EQ(proof_polynomial_power(proof_polynomial_constant(q(2)), -2, meter), proof_polynomial_constant(q(1, 4)));
  EXPECT_EQ(proof_polynomial_power(ProofPolynomial{}, 0, meter), proof_polynomial_constant(rational_one()));
  EXPECT_EQ(failure_of(proof_polynomial_power(ProofPolynomial{}, -1, meter)),
            (MathError{"undefined_expression", "A negative power of zero is undefined."}));
  // The bound of six does not apply to a constant base. Its exponent has a much larger limit,
  // which belongs to the integer power function.
  EXPECT_EQ(failure_of(proof_polynomial_power(proof_polynomial_constant(q(2)), 1'000'001, meter)).message,
            "The exponent exceeds the finite calculation budget.");
  // A coefficient past 256 bits is a work limit with the rational layer's
  // sentence.
  const ProofPolynomial huge = proof_polynomial_power(proof_polynomial_constant(q(2)), 200, meter).value();
  // 2²⁰⁰ fits into 256 bits but 2²⁰⁰·2²⁰⁰ = 2⁴⁰⁰ does not. The degree is 1, so no polynomial limit
  // gets in the way.
  EXPECT_EQ(failure_of(proof_polynomial_multiply(huge, times(huge, m), meter)),
            (MathError{"computation_limit", "This operation exceeds the 256-bit exact integer limit."}));
}

TEST_F(ProofPolynomialTest, SizeLimitsAreCheckedBeforeTheWork) {
  // 1, the ten variables and five squares: 16 terms of degree at most two.
  ProofPolynomial sixteen = proof_polynomial_constant(rational_one());
  // The constant and ten variables make 11 terms, and the squares of slots 0 to 4 bring them to
  // 16.
  for (std::size_t slot = 0; slot < kProofSlotCount; ++slot) sixteen = plus(sixteen, proof_polynomial_variable(slot));
  for (std::size_t slot = 0; slot < 5; ++slot) {
    const ProofPolynomial v = proof_polynomial_variable(slot);
    sixteen = plus(sixteen, times(v, v));
  }
  ASSERT_EQ(sixteen.terms.size(), 16u);
  // 16·16 = 256 pairs is exactly the product limit and has to pass. The degree stays at four or
  // below.
  const auto square = proof_polynomial_multiply(sixteen, sixteen, meter);
  EXPECT_TRUE(square) << square.error();

  // The square of slot 5 is the seventeenth term, and 17·16 = 272 pairs is over the limit.
  ProofPolynomial seventeen = plus(sixteen, times(proof_polynomial_variable(5), proof_polynomial_variable(5)));
  const std::uint64_t visits_before = meter.visits;
  EXPECT_EQ(failure_of(proof_polynomial_multiply(seventeen, sixteen, meter)),
            (MathError{"computation_limit", "Polynomial expansion exceeds 256 products before collection."}));
  // An unchanged counter shows that the refusal came before the first product was charged.
  EXPECT_EQ(meter.visits, visits_before);

  // 200 + 57 distinct monomials (addition looks at no degree): the 257th
  // fails.
  ProofPolynomial left;
  ProofPolynomial right;
  int made = 0;
  // 17·17 = 289 exponent pairs are enough for 257 different monomials. The first 200 go to left
  // and the other 57 to right, so no two of them merge in the sum.
  for (int a = 0; a < 17 && made < 257; ++a) {
    for (int b = 0; b < 17 && made < 257; ++b, ++made) {
      ProofMonomial monomial;
      // The slots not listed are set to 0. Degrees reach well past six here, which is why the
      // terms are placed in the map and not multiplied out.
      monomial.exponents = {0, static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
      (made < 200 ? left : right).terms.emplace(monomial, rational_one());
    }
  }
  ASSERT_EQ(made, 257);
  EXPECT_EQ(failure_of(proof_polynomial_add(left, right, meter)),
            (MathError{"computation_limit", "Polynomial expansion exceeds 256 monomials."}));
  // With 56 terms left on the right the sum has 200 + 56 = 256, the limit itself, which is
  // allowed.
  right.terms.erase(right.terms.begin());
  EXPECT_EQ(proof_polynomial_add(left, right, meter)->terms.size(), 256u);
}

TEST_F(ProofPolynomialTest, CancellationShiftAndEvaluation) {
  // 2 − 3m + ½·m²·Q, a mix of a constant, a negative coefficient and a term with two variables.
  const ProofPolynomial p = in_m_and_q({{q(2), 0, 0}, {q(-3), 1, 0}, {q(1, 2), 2, 1}});
  const ProofPolynomial zero = plus(p, proof_polynomial_negate(p));
  EXPECT_TRUE(zero.terms.empty());
  EXPECT_EQ(proof_polynomial_latex(zero, "n"), "0");
  EXPECT_EQ(proof_polynomial_constant_value(zero), rational_zero());
  EXPECT_EQ(proof_polynomial_subtract(p, p, meter), ProofPolynomial{});
  EXPECT_EQ(proof_polynomial_constant_value(proof_polynomial_constant(q(5))), q(5));
  EXPECT_EQ(proof_polynomial_constant_value(m), std::nullopt);

  // Pairs of polynomial and shift, matched by position with the expected results below. In the
  // third row m·Q becomes (m + 1)·Q = Q + m·Q: the shift replaces m in its own slot and leaves Q
  // as it is.
  const std::pair<ProofPolynomial, std::int64_t> shifts[] = {{times(m, m), -1}, {proof_polynomial_constant(q(7)), 5},
                                                              {times(big_q, m), 1}, {p, 0}};
  const ProofPolynomial expected[] = {in_m_and_q({{q(1), 0, 0}, {q(-2), 1, 0}, {q(1), 2, 0}}),
                                      proof_polynomial_constant(q(7)), in_m_and_q({{q(1), 0, 1}, {q(1), 1, 1}}), p};
  for (std::size_t row = 0; row < std::size(shifts); ++row) {
    EXPECT_EQ(proof_polynomial_shift_index(shifts[row].first, shifts[row].second, meter), expected[row]) << row;
  }

  const ProofPolynomial two_minus_three_m = in_m_and_q({{q(2), 0, 0}, {q(-3), 1, 0}});
  // 2 − 3·4 = −10.
  EXPECT_EQ(proof_polynomial_evaluate_at_index(two_minus_three_m, 4, meter), q(-10));
  EXPECT_EQ(proof_polynomial_evaluate_at_index(ProofPolynomial{}, 4, meter), q(0));
  EXPECT_EQ(proof_polynomial_evaluate_at_index(times(m, m), -3, meter), q(9));
  // Refused even at index 0, since evaluation has no value for the variable Q.
  const auto unbound = proof_polynomial_evaluate_at_index(plus(big_q, proof_polynomial_constant(q(1))), 0, meter);
  EXPECT_EQ(unbound.error(), (MathError{"check_unavailable", "The candidate contains an unbound proof variable."}));
}

TEST_F(ProofPolynomialTest, LatexInMonomialOrder) {
  // The rows fix the exact text: no sign folding, coefficients of 1 written out, and the order of
  // the map and not that of construction.
  const std::pair<ProofPolynomial, std::string_view> rows[] = {
      {in_m_and_q({{q(1, 2), 1, 0}, {q(1, 2), 2, 0}}), R"(\frac{1}{2}\,n^{1}+\frac{1}{2}\,n^{2})"},
      {in_m_and_q({{q(2), 0, 0}, {q(-3), 1, 0}}), R"(2+-3\,n^{1})"},
      {in_m_and_q({{q(-3), 0, 0}, {q(3), 0, 1}}), R"(-3+3\,q^m^{1})"},
      // Q before u_8 before u_1 before m; each exponent written.
      {plus(plus(plus(times(m, proof_polynomial_variable(3)), proof_polynomial_variable(1)),
                 proof_polynomial_variable(8)),
            plus(big_q, times(m, m))),
       R"(1\,q^m^{1}+1\,u_{8}^{1}+1\,u_{1}^{1}+1\,n^{1}\,u_{3}^{1}+1\,n^{2})"},
  };
  for (const auto& [p, latex] : rows) EXPECT_EQ(proof_polynomial_latex(p, "n"), latex);
}

TEST_F(ProofPolynomialTest, MeterIsChargedPerTermAndItsFailurePasses) {
  const ProofPolynomial two_terms = plus(m, proof_polynomial_constant(q(1)));
  const std::uint64_t before = meter.visits;
  // Adding two terms to two equal ones costs 2 visits, although the result has no new monomials.
  plus(two_terms, two_terms);
  EXPECT_EQ(meter.visits - before, 2u);
  times(two_terms, two_terms);
  // The 2·2 term pairs of the product add 4 visits, and collecting them is not charged again: 2 +
  // 4 = 6.
  EXPECT_EQ(meter.visits - before, 6u);

  // The flag is set after the meter was made and must still reach it. Each operation below has a
  // single term or pair, so its first visit already has to fail.
  budget.cancel_flag->store(true);
  EXPECT_EQ(failure_of(proof_polynomial_add(m, m, meter)).code, "canceled");
  EXPECT_EQ(failure_of(proof_polynomial_multiply(m, m, meter)).code, "canceled");
}

}  // namespace
}  // namespace kelvra::core::proof_polynomial_test

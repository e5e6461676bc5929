// The engine against GMP's own number theory on a fixed-seed sweep: pairs of
// up to 256 bits and small signed values. GMP serves only as the oracle here.

#include <gtest/gtest.h>
#include <gmpxx.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/integers/congruence.h"
#include "core/integers/division.h"
#include "core/integers/euclid.h"
#include "core/integers/factorisation.h"
#include "core/integers/integer_arguments.h"
#include "core/integers/modular.h"
#include "core/integers/primality.h"
#include "core/json/codec_value.h"

namespace kelvra::core::integer_oracle_test {
namespace {

using nlohmann::json;

// Googletest builds a new fixture for each test and SetUp reseeds the generator, so a test meets
// the same operands whether it runs alone or after the others. Adding, dropping or reordering a
// draw inside a test shifts the values that follow it.
class IntegerOracleSweep : public ::testing::Test {
 protected:
  // A signed value of a random width up to `bits`; about a third of them
  // small, where signs and zeros are the cases that go wrong.
  mpz_class draw(unsigned long bits) {
    // The range draw yields 0 to bits - 1, so adding 1 makes the width 1 to `bits`. The fixed
    // width 4 confines a value to 0 to 15 before its sign.
    const unsigned long width =
        mpz_class(random_.get_z_range(3)) == 0 ? 4 : mpz_class(random_.get_z_range(bits)).get_ui() + 1;
    mpz_class value = random_.get_z_bits(width);
    if (random_.get_z_bits(1) == 1) value = -value;
    return value;
  }

  // Without a base argument mpz_class takes it from the prefix, and a leading 0 would mean octal.
  // Canonical text has no leading zeros, so it reads as decimal.
  mpz_class text_value(const json& text) { return mpz_class(text.get<std::string>()); }

  gmp_randclass random_{gmp_randinit_default};
  void SetUp() override { random_.seed(20'261'229); }
};

TEST_F(IntegerOracleSweep, DivisionEuclidAndInverses) {
  for (int round = 0; round < 300; ++round) {
    const mpz_class a = draw(256);
    const mpz_class b = draw(256);
    ComputationBudget budget = start_computation_budget();
    // With b = 0 no remainder can satisfy 0 <= r < |b|, so division is left out while the Euclid
    // trace still runs on such pairs.
    if (sgn(b) != 0) {
      auto divided = integers_euclidean_divide(a, b);
      ASSERT_TRUE(divided) << a << " " << b;
      EXPECT_EQ(b * divided->q + divided->r, a) << a << " " << b;
      // The range and the identity above together fix q and r uniquely, also for negative
      // operands: -7 by -3 must give q = 3 and r = 2.
      EXPECT_TRUE(sgn(divided->r) >= 0 && divided->r < abs(b)) << a << " " << b;
    }
    auto trace = integers_euclid_trace(a, b, budget);
    ASSERT_TRUE(trace) << a << " " << b;
    mpz_class g, s, t;
    mpz_gcdext(g.get_mpz_t(), s.get_mpz_t(), t.get_mpz_t(), a.get_mpz_t(), b.get_mpz_t());
    EXPECT_EQ(trace->gcd, g) << a << " " << b;
    // Bezout coefficients are not unique, so x and y are tested through the identity and not
    // against GMP's s and t.
    EXPECT_EQ(a * trace->x + b * trace->y, g) << a << " " << b;
    for (const EuclidRow& row : trace->rows) {
      EXPECT_EQ(text_value(row.u) * a + text_value(row.v) * b, text_value(row.r)) << a << " " << b;
    }
    const mpz_class m = abs(b);
    // The `continue` ends the round for b of 0, 1 or -1; a check that should cover those must
    // stand above it.
    if (m < 2) continue;
    auto inverse = integers_modular_inverse(a, m, budget);
    ASSERT_TRUE(inverse) << a << " " << m;
    mpz_class expected;
    // GMP leaves `expected` undefined when it returns 0, which is why it is read only under
    // `exists`.
    const bool exists = mpz_invert(expected.get_mpz_t(), a.get_mpz_t(), m.get_mpz_t()) != 0;
    EXPECT_EQ(inverse->exists, exists) << a << " " << m;
    if (exists) {
      EXPECT_EQ(text_value(*inverse->value), expected) << a << " " << m;
      EXPECT_EQ(integers_residue(a * expected, m), 1) << a << " " << m;
    }
  }
}

TEST_F(IntegerOracleSweep, CongruenceRowsSolveTheirCongruence) {
  for (int round = 0; round < 200; ++round) {
    const mpz_class a = draw(256);
    const mpz_class b = draw(256);
    // Even rounds keep the modulus below 4096, odd rounds let it reach 256 bits.
    mpz_class m = abs(draw(round % 2 == 0 ? 12 : 256));
    if (sgn(m) == 0) m = 1;
    ComputationBudget budget = start_computation_budget();
    auto solved = integers_linear_congruence(a, b, m, read_integer_operation_arguments(json{{"count", 256}}), budget);
    ASSERT_TRUE(solved) << a << " " << b << " " << m;
    const json record = write_json_value(*solved);
    const mpz_class g = gcd(a, m);
    // a·x = b (mod m) has solutions exactly when g = gcd(a, m) divides b, and then g of them
    // modulo m. For 6x = 4 (mod 8), g = 2 and the solutions are 2 and 6.
    const bool solvable = mpz_divisible_p(b.get_mpz_t(), g.get_mpz_t()) != 0;
    EXPECT_EQ(record["solutions"]["kind"], solvable ? "residueProgression" : "empty") << a << " " << b << " " << m;
    if (!solvable) continue;
    EXPECT_EQ(text_value(record["solutions"]["count"]), g);
    // The comparison comes first so that get_ui() is taken only of a g below 256; a larger g must
    // fill the 256 rows asked for.
    const std::size_t listed = g < 256 ? g.get_ui() : 256;
    ASSERT_EQ(record["rows"].size(), listed);
    for (const json& row : record["rows"]) {
      const mpz_class x = text_value(row["value"]);
      EXPECT_EQ(integers_residue(a * x - b, m), 0) << a << " " << b << " " << m << " " << x;
      EXPECT_TRUE(sgn(x) >= 0 && x < m);
    }
  }
}

TEST_F(IntegerOracleSweep, FactorsPrimesAndDivisorCounts) {
  ComputationBudget budget = start_computation_budget();
  int complete = 0;
  for (int round = 0; round < 120; ++round) {
    // Within 34 bits every search completes inside the trial budget; the
    // smooth part makes long factor lists.
    const mpz_class small = abs(draw(34));
    // Round 6, for example, multiplies the draw by 2^6 and by 9, so by 576.
    mpz_class n = small * (mpz_class(1) << (round % 7)) * (round % 3 == 0 ? 9 : 1);
    if (sgn(n) == 0) n = 1;
    // The budget restarts before each of the three operations, so the work of one does not count
    // against the next.
    budget = start_computation_budget();
    auto primality = integers_primality(n, budget);
    ASSERT_TRUE(primality) << n;
    const std::string expected_class = n < 2 ? "neither" : mpz_probab_prime_p(n.get_mpz_t(), 30) != 0 ? "prime"
                                                                                                     : "composite";
    EXPECT_EQ(primality->classification, expected_class) << n;
    budget = start_computation_budget();
    auto factorised = integers_factorise(n, budget);
    ASSERT_TRUE(factorised) << n;
    const json factorisation = write_json_value(*factorised);
    // An incomplete factorisation is passed over, not failed; the count after the loop keeps such
    // rounds from emptying the test.
    if (factorisation["status"] != "exact") continue;
    ++complete;
    mpz_class product = 1;
    // The number of divisors is the product of exponent + 1: 12 = 2^2 · 3 gives 3 · 2 = 6. A prime
    // listed twice would still multiply up to n but spoil this count.
    std::uint64_t divisor_count = 1;
    for (const json& factor : factorisation["factors"]) {
      const mpz_class p = text_value(factor["base"]);
      EXPECT_NE(mpz_probab_prime_p(p.get_mpz_t(), 30), 0) << n << " " << p;
      mpz_class power;
      mpz_pow_ui(power.get_mpz_t(), p.get_mpz_t(), factor["exponent"].get<unsigned long>());
      product *= power;
      divisor_count *= factor["exponent"].get<std::uint64_t>() + 1;
    }
    EXPECT_EQ(product, n) << n;
    budget = start_computation_budget();
    auto listed = integers_divisors(n, read_integer_operation_arguments(json{{"count", 256}}), budget);
    ASSERT_TRUE(listed) << n;
    const json divisors = write_json_value(*listed);
    EXPECT_EQ(divisors["count"], std::to_string(divisor_count)) << n;
    // Starting from 0 makes the first divisor prove itself positive; after that the rows must rise
    // strictly, which rules out duplicates.
    mpz_class previous = 0;
    for (const json& row : divisors["rows"]) {
      const mpz_class d = text_value(row);
      EXPECT_TRUE(d > previous && mpz_divisible_p(n.get_mpz_t(), d.get_mpz_t()) != 0) << n << " " << d;
      previous = d;
    }
  }
  // The sweep must mostly reach complete factorisations to test them.
  EXPECT_GT(complete, 100);
}

}  // namespace
}  // namespace kelvra::core::integer_oracle_test

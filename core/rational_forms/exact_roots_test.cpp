/*
 * Checks exact roots from both sides: square roots as a coefficient with prime surds, and indexed
 * roots that are rational or absent. The tables hold values next to the limits, and the wide
 * integers are built from a known root, so the expected answer does not depend on the code under
 * test.
 */
#include "core/rational_forms/exact_roots.h"

#include <gtest/gtest.h>

#include <string>

#include "core/rational_forms/testing/polynomial_terms.h"

namespace kelvra::core::exact_roots_test {
namespace {

using testing::failure_of;
using testing::kPolynomialLimits;
using testing::poly;
using testing::q;

// Both refusals share one code, so the message is what tells them apart.
const MathError kNegativeRadicand{"root_unavailable", "The square root of a negative number is not a real number."};
const MathError kTooManyDigits{"root_unavailable", "The number under the root has more than twelve digits."};

// A new budget for each call keeps one row's work from counting against the next.
MathOutcome<RationalForm> square_root(const BoundedRational& value) {
  ComputationBudget budget = start_computation_budget();
  return rational_form_square_root(value, budget);
}

// The list is taken as it stands, without sorting, so a caller must name the radicands in byte
// order: 101, 11, 13, 3.
Monomial surds(std::initializer_list<const char*> radicands) {
  Monomial monomial;
  for (const char* radicand : radicands) monomial.push_back({std::string("surd:") + radicand, 1});
  return monomial;
}

TEST(ExactRootsTest, SquareRootsSplitIntoACoefficientAndPrimeSurds) {
  const struct {
    BoundedRational radicand;
    Polynomial root;
  } cases[] = {
      {q("0"), Polynomial{}},
      {q("4"), poly({{2}})},
      {q("9", "4"), poly({{q("3", "2")}})},
      {q("12"), poly({{2, surds({"3"})}})},
      {q("1", "2"), poly({{q("1", "2"), surds({"2"})}})},
      {q("6"), poly({{1, surds({"2", "3"})}})},
      // 3^3·7·11·13·37·101·9901, surds in byte order of their names.
      {q("999999999999"), poly({{3, surds({"101", "11", "13", "3", "37", "7", "9901"})}})},
      // A prime above the trial divisors is what remains after them.
      {q("999999000001"), poly({{1, surds({"999999000001"})}})},
      {q("8", "3"), poly({{q("2", "3"), surds({"2", "3"})}})},
  };
  // The rational coefficient carries the whole fraction, so the form's denominator stays one even
  // for 1/2.
  for (const auto& c : cases) {
    MathOutcome<RationalForm> root = square_root(c.radicand);
    ASSERT_TRUE(root) << c.radicand << ": " << root.error();
    EXPECT_EQ(root->numerator, c.root) << c.radicand;
    EXPECT_EQ(root->denominator, polynomial_one());
    EXPECT_TRUE(root->conditions.empty());
  }
}

TEST(ExactRootsTest, SquareRootRefusals) {
  EXPECT_EQ(failure_of(square_root(q("-1"))), kNegativeRadicand);
  // 10^12 is the first value refused, since the bound is exclusive; 999999999999 passes in the
  // table above.
  EXPECT_EQ(failure_of(square_root(q("1000000000000"))), kTooManyDigits);
  // The bound applies to numerator times denominator.
  EXPECT_EQ(failure_of(square_root(q("1000000", "1000001"))), kTooManyDigits);
  // Nine primes to an odd power need nine surd pseudo-symbols.
  EXPECT_EQ(failure_of(square_root(q("223092870"))), kPolynomialLimits);

  // The radicand is a large prime so that trial division reaches divisor 4,096, where the loop
  // first looks at the budget. A small one would leave the loop before that.
  ComputationBudget canceled = start_computation_budget();
  canceled.cancel_flag->store(true);
  EXPECT_EQ(failure_of(rational_form_square_root(q("999999000001"), canceled)).code, "canceled");
}

// Index 4,000,000,000 is past the signed 32-bit range; 1 is still its own root there, and 2 has
// none.
TEST(ExactRootsTest, RootsWithAnIndexAreExactOrNone) {
  const struct {
    std::uint32_t index;
    BoundedRational value;
    std::optional<BoundedRational> root;
  } cases[] = {
      {3, q("-27", "8"), q("-3", "2")},
      {2, q("-4"), std::nullopt},
      {4, q("2"), std::nullopt},
      {5, q("32"), q("2")},
      {2, q("4", "9"), q("2", "3")},
      {2, q("0"), q("0")},
      {1, q("-7", "3"), q("-7", "3")},
      {0, q("1"), std::nullopt},
      {4'000'000'000u, q("1"), q("1")},
      {4'000'000'000u, q("2"), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rational_exact_root(c.index, c.value), c.root) << c.index << " " << c.value;
  }
}

TEST(ExactRootsTest, WideIntegerRootsAreFoundExactly) {
  mpz_class root;
  mpz_ui_pow_ui(root.get_mpz_t(), 3, 80);  // 127 bits: far past a double's precision
  const mpz_class square = root * root;
  EXPECT_EQ(integer_exact_root(2, square), root);
  // One more than a perfect square must give none, though a double could not tell the two numbers
  // apart.
  EXPECT_EQ(integer_exact_root(2, square + 1), std::nullopt);
  EXPECT_EQ(signed_integer_exact_root(3, -(root * root * root)), -root);
  EXPECT_EQ(signed_integer_exact_root(2, -square), std::nullopt);
  EXPECT_EQ(signed_integer_exact_root(5, mpz_class(-243)), mpz_class(-3));
  EXPECT_EQ(integer_exact_root(3, mpz_class(0)), mpz_class(0));
}

}  // namespace
}  // namespace kelvra::core::exact_roots_test

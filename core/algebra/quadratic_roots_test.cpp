/*
 * Checks solving, bisection, ordering, sampling and sign evaluation of roots of degree at most two
 * against values worked out by hand. The tests are mostly tables of cases, each run with a fresh
 * budget, and results are compared exactly because no value is ever rounded. Two tests also pin
 * the number of budget steps, so a change in how work is charged shows up here even when the
 * answers stay right. Where a test sets the cancel flag it does so last, since the same budget
 * refuses work from then on.
 */
#include "core/algebra/quadratic_roots.h"

#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

#include "core/algebra/real_root_json.h"
#include "core/algebra/testing/real_roots.h"
#include "core/rational_forms/testing/polynomial_terms.h"

namespace kelvra::core::quadratic_roots_test {
namespace {

using testing::failure_of;
using testing::monic_root;
using testing::poly;
using testing::q;
using testing::rational_root;

// Powers of x for the term lists given to poly: {3, kX2} is 3x², and a term without a monomial,
// such as {-2}, is a constant.
const Monomial kX{{"x", 1}};
const Monomial kX2{{"x", 2}};
const Monomial kX3{{"x", 3}};

// Writes the list as one JSON text, so a single comparison covers the order of the roots, their
// multiplicity and the branch, and a mismatch prints in readable form.
std::string roots_json(const std::vector<SolvedRoot>& roots) {
  nlohmann::json out = nlohmann::json::array();
  for (const SolvedRoot& solved : roots) {
    // Each inner pair starts with a string, so the braces build a JSON object, not an array of
    // arrays.
    out.push_back({{"multiplicity", solved.multiplicity}, {"root", wire_write_real_root_value(solved.root)}});
  }
  return out.dump();
}

// Prints the ends as exact fractions, so [9/8, 3/2] is compared without any decimal form.
std::string bounds_text(const RootBounds& bounds) {
  std::ostringstream out;
  out << "[" << bounds.lower << ", " << bounds.upper << "]";
  return out.str();
}

TEST(QuadraticRoots, SolvesDegreeAtMostTwo) {
  struct Case {
    const char* name;
    Polynomial polynomial;
    bool complex;
    std::vector<SolvedRoot> expected;
  };
  // The discriminant decides each row. For 6x² − x − 1 it is 1 + 24 = 25, a square, so the roots
  // are (1 ∓ 5)/12, which gives −1/3 and 1/2 as rationals. For 3x² + 6x − 3 the monic form is x² +
  // 2x − 1 with discriminant 8, not a square, so both roots stay quadratic with b = 2 and c = −1.
  // The zero polynomial has no unknown in it and so gives an empty list, not every number.
  const Case cases[] = {
      {"irrational pair, minus first", poly({{1, kX2}, {-2}}), false,
       {{monic_root(0, -2, "minus"), 1}, {monic_root(0, -2, "plus"), 1}}},
      {"rational pair in order", poly({{2, kX2}, {-8}}), false, {{rational_root("-2"), 1}, {rational_root("2"), 1}}},
      {"double root", poly({{1, kX2}, {-2, kX}, {1}}), false, {{rational_root("1"), 2}}},
      {"linear", poly({{2, kX}, {3}}), false, {{rational_root("-3", "2"), 1}}},
      {"nonzero constant", poly({{5}}), false, {}},
      {"zero", Polynomial{}, false, {}},
      {"no real roots", poly({{1, kX2}, {1}}), false, {}},
      {"complex roots kept", poly({{1, kX2}, {1}}), true,
       {{monic_root(0, 1, "minus"), 1}, {monic_root(0, 1, "plus"), 1}}},
      {"made monic", poly({{3, kX2}, {6, kX}, {-3}}), false,
       {{monic_root(2, -1, "minus"), 1}, {monic_root(2, -1, "plus"), 1}}},
      {"fractional roots", poly({{6, kX2}, {-1, kX}, {-1}}), false,
       {{rational_root("-1", "3"), 1}, {rational_root("1", "2"), 1}}},
  };
  for (const Case& c : cases) {
    ComputationBudget budget = start_computation_budget();
    auto roots = solve_quadratic_exact(c.polynomial, "x", c.complex, budget);
    // Must stop the test on failure, because the next line dereferences the result.
    ASSERT_TRUE(roots) << c.name << ": " << roots.error();
    EXPECT_EQ(roots_json(*roots), roots_json(c.expected)) << c.name;
  }
}

TEST(QuadraticRoots, SolvingRefusals) {
  ComputationBudget budget = start_computation_budget();
  // Refused by degree even with rational roots.
  EXPECT_EQ(failure_of(solve_quadratic_exact(poly({{1, kX3}, {-1, kX}}), "x", false, budget)),
            (MathError{"degree_unavailable", "Exact solving admits degree at most two."}));
  // x² + k has an allowed degree in x, so the refusal comes from the second symbol k alone.
  EXPECT_EQ(failure_of(solve_quadratic_exact(poly({{1, kX2}, {1, Monomial{{"k", 1}}}}), "x", false, budget)),
            (MathError{"needs_context", "Give values to the remaining parameters or choose a symbolic operation."}));
  // The equation x = 0 would otherwise be solved at once, so the failure can only come from the
  // flag.
  budget.cancel_flag->store(true);
  EXPECT_EQ(failure_of(solve_quadratic_exact(poly({{1, kX}}), "x", false, budget)).code, "canceled");
}

TEST(QuadraticRoots, BoundsAndBisection) {
  // The bounds follow from R = 1 + max(|b|, |c|) and the vertex −b/2. For x² − x − 5, R = 6 and
  // the vertex is 1/2, giving [1/2, 6]; the branch "other" shows that any text but "minus" takes
  // the upper half.
  const std::pair<RealRoot, std::string_view> first[] = {
      {monic_root(0, -2, "minus"), "[-3, 0]"},
      {monic_root(0, -2, "plus"), "[0, 3]"},
      {monic_root(2, -1, "plus"), "[-1, 3]"},
      {monic_root(-1, -5, "other"), "[1/2, 6]"},
      {rational_root("3"), "[3, 3]"},
  };
  for (const auto& [root, expected] : first) EXPECT_EQ(bounds_text(initial_root_bounds(root).value()), expected);

  // √2 halved three times; √2 − 2 narrows the other way.
  ComputationBudget budget = start_computation_budget();
  RootBounds plus = initial_root_bounds(monic_root(0, -2, "plus")).value();
  RootBounds minus = initial_root_bounds(monic_root(0, -2, "minus")).value();
  // From [0, 3] the midpoint 3/2 has square 9/4 > 2 and becomes the upper end; then 3/4 and 9/8,
  // with squares 9/16 and 81/64 below 2, become the lower end in turn.
  const char* plus_steps[] = {"[0, 3/2]", "[3/4, 3/2]", "[9/8, 3/2]"};
  // Left of the vertex the parabola falls, so a positive value at the midpoint moves the lower end
  // instead: at −3/2 the value is 1/4, and −3/2 replaces −3.
  const char* minus_steps[] = {"[-3/2, 0]", "[-3/2, -3/4]", "[-3/2, -9/8]"};
  for (int step = 0; step < 3; ++step) {
    // The bounds are narrowed in place, so each pass starts from the result of the one before.
    ASSERT_TRUE(refine_root_bounds(monic_root(0, -2, "plus"), plus, budget));
    ASSERT_TRUE(refine_root_bounds(monic_root(0, -2, "minus"), minus, budget));
    EXPECT_EQ(bounds_text(plus), plus_steps[step]);
    EXPECT_EQ(bounds_text(minus), minus_steps[step]);
  }
  // Three passes over two roots at five steps a halving: 3 · 2 · 5 = 30.
  EXPECT_EQ(budget.steps, 30u);
  // A rational root has nothing to narrow and charges nothing.
  RootBounds three = initial_root_bounds(rational_root("3")).value();
  ASSERT_TRUE(refine_root_bounds(rational_root("3"), three, budget));
  EXPECT_EQ(bounds_text(three), "[3, 3]");
  EXPECT_EQ(budget.steps, 30u);
}

TEST(QuadraticRoots, ComparesRoots) {
  using std::strong_ordering;
  struct Case {
    RealRoot x;
    RealRoot y;
    strong_ordering expected;
  };
  // The close rows are settled by squares: (3/2)² = 9/4 is above 2 and (7/5)² = 49/25 is below it.
  // The larger root of x² + 2x − 1 is −1 + √2, about 0.41, and so lies above −√2. Bisection alone
  // could not settle the equal rows, since both sides would keep the same bounds for ever.
  const Case cases[] = {
      {rational_root("1"), monic_root(0, -2, "plus"), strong_ordering::less},
      {monic_root(0, -2, "plus"), rational_root("1"), strong_ordering::greater},
      {monic_root(0, -2, "minus"), monic_root(0, -2, "plus"), strong_ordering::less},
      {monic_root(0, -2, "plus"), monic_root(0, -3, "plus"), strong_ordering::less},
      {monic_root(0, -2, "plus"), rational_root("3", "2"), strong_ordering::less},
      {monic_root(0, -2, "plus"), rational_root("7", "5"), strong_ordering::greater},
      {monic_root(2, -1, "plus"), monic_root(0, -2, "minus"), strong_ordering::greater},
      {rational_root("2"), rational_root("1"), strong_ordering::greater},
      {monic_root(0, -2, "plus"), monic_root(0, -2, "plus"), strong_ordering::equal},
      {rational_root("5"), rational_root("5"), strong_ordering::equal},
  };
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    const Case& c = cases[index];
    ComputationBudget budget = start_computation_budget();
    auto order = compare_real_roots(c.x, c.y, budget);
    ASSERT_TRUE(order) << "case " << index << ": " << order.error();
    EXPECT_EQ(*order, c.expected) << "case " << index;
  }

  // 1 against √2 separates after the three halvings to [9/8, 3/2]: four
  // rounds and three bisection steps.
  ComputationBudget budget = start_computation_budget();
  ASSERT_TRUE(compare_real_roots(rational_root("1"), monic_root(0, -2, "plus"), budget));
  // One step a round and five a halving make 4 + 15 = 19; the rational side adds nothing, as it
  // has no bounds to narrow.
  EXPECT_EQ(budget.steps, 4u * 1 + 3u * 5);

  // The same comparison has just succeeded, so only the flag can make it fail now.
  budget.cancel_flag->store(true);
  EXPECT_EQ(failure_of(compare_real_roots(rational_root("1"), monic_root(0, -2, "plus"), budget)).code, "canceled");
}

TEST(QuadraticRoots, RationalsBetweenRoots) {
  struct Case {
    std::optional<RealRoot> left;
    std::optional<RealRoot> right;
    BoundedRational expected;
  };
  // With one end absent the sample is one past the first, unrefined bounds: √2 starts at [0, 3],
  // which gives 4 and not a number close to √2. With both ends it is the middle of the gap: −√2 in
  // [−3, 0] and 1 are apart at once, giving 1/2, while 1 and 9/8 give 17/16.
  const Case cases[] = {
      {std::nullopt, std::nullopt, q("0")},
      {rational_root("3"), std::nullopt, q("4")},
      {std::nullopt, rational_root("3"), q("2")},
      {monic_root(0, -2, "plus"), std::nullopt, q("4")},
      {std::nullopt, monic_root(0, -2, "minus"), q("-4")},
      {monic_root(0, -2, "minus"), rational_root("1"), q("1", "2")},
      // 1 against √2's bounds [9/8, 3/2].
      {rational_root("1"), monic_root(0, -2, "plus"), q("17", "16")},
  };
  for (std::size_t index = 0; index < std::size(cases); ++index) {
    const Case& c = cases[index];
    ComputationBudget budget = start_computation_budget();
    auto between = rational_between_roots(c.left, c.right, budget);
    ASSERT_TRUE(between) << "case " << index << ": " << between.error();
    EXPECT_EQ(*between, c.expected) << "case " << index;
  }
  // Equal roots never separate: the budget ends the search.
  ComputationBudget budget = start_computation_budget();
  // Halving a rational charges nothing, so the rounds of the search must charge the budget
  // themselves, or this call would not return.
  EXPECT_EQ(failure_of(rational_between_roots(rational_root("3"), rational_root("3"), budget)).code,
            "computation_limit");
}

TEST(QuadraticRoots, SignsAndVanishing) {
  using std::strong_ordering;
  const Polynomial x_minus_one = poly({{1, kX}, {-1}});
  const Polynomial two = poly({{1, kX2}, {-2}});
  const Polynomial three = poly({{1, kX2}, {-3}});
  struct Case {
    const char* name;
    RealRoot root;
    Polynomial polynomial;
    strong_ordering sign;
    bool vanishes;
  };
  // The degree limit of the solver does not apply here: x³ is evaluated too. On both branches x²
  // is 2, so x² − 3 is −1 at either root, while polynomials with odd powers can change sign with
  // the branch.
  const Case cases[] = {
      {"x - 1 at root two", monic_root(0, -2, "plus"), x_minus_one, strong_ordering::greater, false},
      {"x - 1 at minus root two", monic_root(0, -2, "minus"), x_minus_one, strong_ordering::less, false},
      {"1 - x at root two", monic_root(0, -2, "plus"), poly({{-1, kX}, {1}}), strong_ordering::less, false},
      {"x^2 - 2 at plus", monic_root(0, -2, "plus"), two, strong_ordering::equal, true},
      {"x^2 - 2 at minus", monic_root(0, -2, "minus"), two, strong_ordering::equal, true},
      {"x^2 - 3 at plus", monic_root(0, -2, "plus"), three, strong_ordering::less, false},
      {"x^2 - 3 at minus", monic_root(0, -2, "minus"), three, strong_ordering::less, false},
      // x³ at √2 is 2√2 > 0 and at −√2 negative.
      {"cube at plus", monic_root(0, -2, "plus"), poly({{1, kX3}}), strong_ordering::greater, false},
      {"cube at minus", monic_root(0, -2, "minus"), poly({{1, kX3}}), strong_ordering::less, false},
      {"rational zero", rational_root("1"), x_minus_one, strong_ordering::equal, true},
      {"rational positive", rational_root("5", "2"), x_minus_one, strong_ordering::greater, false},
  };
  for (const Case& c : cases) {
    ComputationBudget budget = start_computation_budget();
    auto sign = evaluate_at_quadratic_root(c.root, c.polynomial, "x", budget);
    ASSERT_TRUE(sign) << c.name << ": " << sign.error();
    EXPECT_EQ(*sign, c.sign) << c.name;
    // Asked separately from the sign, on the same budget; in every row it is true exactly where
    // the sign is equal.
    auto vanishes = vanishes_at_quadratic_root(c.root, c.polynomial, "x", budget);
    ASSERT_TRUE(vanishes) << c.name << ": " << vanishes.error();
    EXPECT_EQ(*vanishes, c.vanishes) << c.name;
  }
}

}  // namespace
}  // namespace kelvra::core::quadratic_roots_test

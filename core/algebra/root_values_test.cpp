/*
 * Checks evaluation at roots and the LaTeX of roots and intervals. The evaluation table fixes both
 * the resulting pair and the exact budget spent, so a change in cost fails even when the value
 * stays right. Error cases and text cases follow, each comparing with literals or with text
 * already pinned down.
 */
#include "core/algebra/root_values.h"

#include <gtest/gtest.h>

#include "core/algebra/testing/real_roots.h"
#include "core/rational_forms/testing/polynomial_terms.h"

namespace kelvra::core::root_values_test {
namespace {

using testing::failure_of;
using testing::monic_root;
using testing::poly;
using testing::q;
using testing::rational_root;

// The symbol name here must match the unknown passed to the evaluation, or the terms would count
// as a foreign symbol.
const Monomial kX{{"x", 1}};
const Monomial kX2{{"x", 2}};
const Monomial kX3{{"x", 3}};

TEST(RootValues, PolynomialsAtRationalAndQuadraticRoots) {
  struct Case {
    const char* name;
    RealRoot root;
    Polynomial polynomial;
    ValueAtRoot expected;
    // Budget steps: two a coefficient at a rational root, four at a
    // quadratic one.
    std::uint64_t steps;
  };
  // Absent powers are charged too: x³ + 1 has four coefficients, so 4 · 4 = 16 steps, and the zero
  // polynomial still costs one coefficient. At 1/2, 4x² − x runs 4, then 4 · 1/2 − 1 = 1, then 1 ·
  // 1/2 + 0 = 1/2, at 3 · 2 = 6 steps.
  const Case cases[] = {
      // x² = 2 turns x³ + 1 into 2x + 1.
      {"cube at root two", monic_root(0, -2, "plus"), poly({{1, kX3}, {1}}), {q("2"), q("1")}, 16},
      {"same on the other branch", monic_root(0, -2, "minus"), poly({{1, kX3}, {1}}), {q("2"), q("1")}, 16},
      {"zero", monic_root(0, -2, "plus"), Polynomial{}, {q("0"), q("0")}, 4},
      {"constant", monic_root(0, -2, "plus"), poly({{7}}), {q("0"), q("7")}, 4},
      {"linear stays", monic_root(3, 1, "minus"), poly({{3, kX}, {5}}), {q("3"), q("5")}, 8},
      {"the quadratic itself vanishes", monic_root(-2, -1, "minus"), poly({{1, kX2}, {-2, kX}, {-1}}),
       {q("0"), q("0")}, 12},
      // x² = −x + 1 twice: x³ = x·x² = −x² + x = 2x − 1.
      {"reduction with b", monic_root(1, -1, "plus"), poly({{1, kX3}}), {q("2"), q("-1")}, 16},
      {"rational root", rational_root("1", "2"), poly({{4, kX2}, {-1, kX}}), {q("0"), q("1", "2")}, 6},
  };
  for (const Case& c : cases) {
    // A fresh budget for each case keeps the step count from adding up across the table.
    ComputationBudget budget = start_computation_budget();
    auto value = evaluate_polynomial_at_quadratic_root(c.root, c.polynomial, "x", budget);
    ASSERT_TRUE(value) << c.name << ": " << value.error();
    EXPECT_EQ(value->multiple, c.expected.multiple) << c.name;
    EXPECT_EQ(value->constant, c.expected.constant) << c.name;
    EXPECT_EQ(budget.steps, c.steps) << c.name;
  }
}

TEST(RootValues, EvaluationFailuresPassThrough) {
  ComputationBudget budget = start_computation_budget();
  // The term x·y leaves y behind once x is the unknown; both kinds of root are tried because they
  // take different paths.
  const Polynomial other = poly({{1, Monomial{{"x", 1}, {"y", 1}}}});
  for (const RealRoot& root : {rational_root("1"), monic_root(0, -2, "plus")}) {
    EXPECT_EQ(failure_of(evaluate_polynomial_at_quadratic_root(root, other, "x", budget)).code, "needs_context");
  }
  // Canceled last, as the flag stays set on this shared budget. The polynomial below is in x
  // alone, so cancellation is the one reason left to fail.
  budget.cancel_flag->store(true);
  EXPECT_EQ(failure_of(evaluate_polynomial_at_quadratic_root(monic_root(0, -2, "plus"), poly({{1, kX}}), "x", budget))
                .code,
            "canceled");
}

TEST(RootValues, RootAndIntervalLatex) {
  const std::pair<RealRoot, std::string_view> roots[] = {
      {rational_root("-3", "2"), "-\\frac{3}{2}"},
      {monic_root(-2, -1, "minus"), "\\frac{-(-2) - \\sqrt{(-2)^2-4(1)(-1)}}{2(1)}"},
      {monic_root(0, -2, "plus"), "\\frac{-(0) + \\sqrt{(0)^2-4(1)(-2)}}{2(1)}"},
      {monic_root(0, -2, "Minus"), "\\frac{-(0) + \\sqrt{(0)^2-4(1)(-2)}}{2(1)}"},
  };
  for (const auto& [root, expected] : roots) EXPECT_EQ(quadratic_root_latex(root), expected);

  // Taken from the function under test, whose text for this root is compared with a literal above;
  // the interval cases then check only the brackets, braces and separators.
  const std::string root_two = quadratic_root_latex(monic_root(0, -2, "plus"));
  // The flags come after the ends, lower before upper: true, false around 2 and 5 gives "[2, 5)".
  const std::pair<RootInterval, std::string> intervals[] = {
      {{rational_root("2"), rational_root("5"), true, false}, "[2, 5)"},
      {{std::nullopt, rational_root("3"), false, false}, "(-\\infty, 3)"},
      {{std::nullopt, std::nullopt, false, false}, "(-\\infty, \\infty)"},
      {{std::nullopt, std::nullopt, true, true}, "[-\\infty, \\infty]"},
      // A point whatever the flags; equal values of different kinds are no
      // point (a solver never makes them).
      {{rational_root("4"), rational_root("4"), false, false}, "\\{4\\}"},
      {{monic_root(0, -2, "plus"), monic_root(0, -2, "plus"), true, true}, "\\{" + root_two + "\\}"},
      {{monic_root(0, -2, "minus"), monic_root(0, -2, "plus"), true, true},
       "[" + quadratic_root_latex(monic_root(0, -2, "minus")) + ", " + root_two + "]"},
  };
  for (const auto& [interval, expected] : intervals) EXPECT_EQ(interval_latex(interval), expected);
}

}  // namespace
}  // namespace kelvra::core::root_values_test

/*
 * Checks both ways of finding an equation's roots: exactly, from a rational form with its
 * conditions, and numerically, by fitting sampled values. Forms come from parsed equations, or are
 * built by hand where the conditions must be controlled. An absent result means something
 * different in each: every admissible value solves the equation, or no root could be established.
 */
#include "core/comparison/equation_line_roots.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/algebra/testing/real_roots.h"
#include "core/algebra/testing/relation_forms.h"
#include "core/rational_forms/testing/polynomial_terms.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::equation_line_roots_test {
namespace {

using testing::failure_of;
using testing::monic_root;
using testing::poly;
using testing::rational_root;
using testing::relation_of;

// The id of the letter x as the parsed expressions hold it; the monomials and symbols built by
// hand must use the same one.
constexpr std::string_view kX = "s:x";

MathOutcome<EquationRoots> roots_of(const RationalForm& form, bool complex_domain = false) {
  ComputationBudget budget = start_computation_budget();
  return admissible_equation_roots(form, kX, complex_domain, budget);
}

// An absent list stands for every admissible value, an empty one for no root. The numbers given to
// monic_root read as p and q of x² + px + q, so 0 and −2 give ±√2, the minus root first because
// the lists are compared in order. x/x = 1 has a zero numerator, which returns before any
// condition is looked at.
TEST(EquationLineRoots, DistinctAdmissibleRootsOfWrittenLines) {
  struct Case {
    const char* equation;
    bool complex_domain;
    std::optional<std::vector<RealRoot>> expected;
  };
  const Case cases[] = {
      {"(x^2-1)/(x-1) = 0", false, std::vector{rational_root("-1")}},
      {"x - x = 0", false, std::nullopt},
      {"x/x = 1", false, std::nullopt},
      {"(x-2)^2 = 0", false, std::vector{rational_root("2")}},
      {"x^2 = 2", false, std::vector{monic_root(0, -2, "minus"), monic_root(0, -2, "plus")}},
      {"x^2 = -1", false, std::vector<RealRoot>{}},
      {"x^2 = -1", true, std::vector{monic_root(0, 1, "minus"), monic_root(0, 1, "plus")}},
      {"1/x = 0", false, std::vector<RealRoot>{}},
  };
  for (const Case& c : cases) {
    auto roots = roots_of(relation_of(c.equation).form, c.complex_domain);
    ASSERT_TRUE(roots) << c.equation << ": " << roots.error();
    EXPECT_EQ(roots->every_value(), !c.expected.has_value()) << c.equation;
    EXPECT_EQ(roots->roots, c.expected) << c.equation;
  }
}

TEST(EquationLineRoots, ConditionsRejectRationalAndQuadraticRoots) {
  const Monomial x = {{std::string(kX), 1}};
  const Monomial x2 = {{std::string(kX), 2}};
  RationalForm form;
  // x² − 1 with x − 1 ≠ 0: the root 1 is not admissible.
  form.numerator = poly({{1, x2}, {-1}});
  form.conditions = {poly({{1, x}, {-1}})};
  auto roots = roots_of(form);
  ASSERT_TRUE(roots) << roots.error();
  EXPECT_EQ(roots->roots, std::vector{rational_root("-1")});
  // x² − 2 with x² − 2 ≠ 0 and a condition that never vanishes there: both
  // irrational roots go.
  form.numerator = poly({{1, x2}, {-2}});
  // The condition that does not vanish stands first, so the roots are rejected only if the loop
  // goes on to the second.
  form.conditions = {poly({{1, x}}), poly({{1, x2}, {-2}})};
  roots = roots_of(form);
  ASSERT_TRUE(roots) << roots.error();
  EXPECT_EQ(roots->roots, std::vector<RealRoot>{});
}

// No partial list comes back: a degree above two and a second letter each reach the caller as an
// error with its code.
TEST(EquationLineRoots, SolverFailuresPassOn) {
  EXPECT_EQ(failure_of(roots_of(relation_of("x^3 = 1").form)).code, "degree_unavailable");
  EXPECT_EQ(failure_of(roots_of(relation_of("x + y = 1").form)).code, "needs_context");
}

// ln(x − shift) times 0, added: undefined wherever x ≤ shift, zero elsewhere.
Expr defined_above(Expr expression, std::int64_t shift) {
  using test_support::n;
  Expr logarithm = expr::Real{"ln", test_support::sum({make_symbol(std::string(kX)), n(-shift)})};
  return test_support::sum({std::move(expression), test_support::product({n(0), std::move(logarithm)})});
}

// The samples are tried in the order 0, 1, 2, 3, 5, 7, −1, −3, 0.5, 11. Above 2 they leave 3, 5, 7
// and 11, just enough for a fit; above 4 only 5, 7 and 11, one too few. The fourth root line is
// 2|x| − 6: its first four samples fit 2x − 6, but at −1 the value is −4 and not −8.
TEST(EquationLineRoots, NumericRootOfLinearFractionalLines) {
  struct Case {
    const char* name;
    Expr expression;
    std::optional<double> expected;
  };
  const Expr linear = test_support::read_test_expression("2x - 9");
  const Case cases[] = {
      {"a line, c = 0", test_support::read_test_expression("2x - 3"), 1.5},
      {"a pole at a sample", test_support::read_test_expression("(x+1)/(x-2)"), -1.0},
      {"a pole at 0 needs the second model", test_support::read_test_expression("(x+1)/x"), -1.0},
      {"a parabola misfits the check sample", test_support::read_test_expression("x^2 - 4"), std::nullopt},
      {"a constant has no slope", test_support::read_test_expression("3"), std::nullopt},
      {"defined at four samples", defined_above(linear, 2), 4.5},
      {"defined at three samples", defined_above(linear, 4), std::nullopt},
      // |x| − 5 is x − 5 at every sample from 0 to 5 and not at −1: no line,
      // so its root −5 is not lost.
      {"an even root of an even power", test_support::read_test_expression("(x^2)^{1/2} - 5"), std::nullopt},
      {"a fourth root of a fourth power", test_support::read_test_expression("\\sqrt[4]{16x^4} - 6"), std::nullopt},
      // Undefined below 0, the line of the values it has.
      {"a square of a square root", test_support::read_test_expression("(x^{1/2})^2 - 5"), 5.0},
      {"an odd root of an odd power", test_support::read_test_expression("\\sqrt[3]{x^3} - 5"), 5.0},
  };
  for (const Case& c : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto root = numeric_linear_fractional_root(c.expression, kX, budget);
    ASSERT_EQ(root.has_value(), c.expected.has_value()) << c.name;
    // Presence was asserted equal above, so an expected value exists whenever a root does.
    if (root) {
      EXPECT_NEAR(*root, *c.expected, 1e-9) << c.name;
    }
  }
}

}  // namespace
}  // namespace kelvra::core::equation_line_roots_test

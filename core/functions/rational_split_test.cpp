/*
 * Checks the quotient split and the exact quadratic roots by comparing printed shapes with
 * expected text. Tables of inputs run through split_text and roots_text, which also turn a missing
 * split or a failure into plain strings, so one comparison covers results and refusals. Separate
 * tests set the budget's cancel flag before the call, because the two functions answer it
 * differently: one gives no split, the other an error.
 */
#include "core/functions/rational_split.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/functions/testing/exact_values.h"

namespace kelvra::core::rational_split_test {
namespace {

using namespace kelvra::core::testing;

FunctionExpr x() { return fx_sym("s:x"); }
// Subtraction is built as the addition of a negation, which is why the expected shapes read (s:x +
// -(1)).
FunctionExpr minus(FunctionExpr left, FunctionExpr right) { return fx_add(std::move(left), fx_neg(std::move(right))); }

// "numerator | denominator", or "none".
std::string split_text(const std::optional<RationalSplit>& split) {
  if (!split) return "none";
  return exact_shape(split->numerator) + " | " + exact_shape(split->denominator);
}

// Shapes are compared, not values, so folding matters: (1/x)/(x/3) must come out as 3 over x·x
// with no factor of one left. x²·x² splits because each factor is a leaf of degree two, while x³
// is a single power node and gives none.
TEST(FunctionsRationalSplit, QuotientsOfQuadraticLeaves) {
  const struct {
    const char* name;
    FunctionExpr expression;
    const char* expected;
  } cases[] = {
      {"polynomial body over one", fx_add(fx_ipow(x(), 2), fx_num(1)), "((s:x ^ 2) + 1) | 1"},
      {"quotient", fx_div(fx_add(x(), fx_num(1)), minus(x(), fx_num(1))), "(s:x + 1) | (s:x + -(1))"},
      {"sum of quotients folds its unit factors", fx_add(fx_div(fx_num(1), x()), fx_div(fx_num(1), x())),
       "(s:x + s:x) | (s:x * s:x)"},
      {"negated quotient", fx_neg(fx_div(fx_num(2), x())), "-(2) | s:x"},
      {"quotient of quotients", fx_div(fx_div(fx_num(1), x()), fx_div(x(), fx_num(3))), "3 | (s:x * s:x)"},
      {"degree four as two degree-two leaves", fx_mul(fx_ipow(x(), 2), fx_ipow(x(), 2)), "((s:x ^ 2) * (s:x ^ 2)) | 1"},
      {"constant leaves with pi", fx_div(fx_pi(), minus(x(), fx_pi())), "pi | (s:x + -(pi))"},
      {"square root leaf", fx_call("sqrt", x()), "none"},
      {"square root inside a sum", fx_add(fx_num(1), fx_call("sqrt", x())), "none"},
      {"square root as a divisor", fx_div(x(), fx_call("sqrt", x())), "none"},
      {"cube", fx_ipow(x(), 3), "none"},
      {"unbound symbol", fx_div(fx_num(1), fx_sym("s:y")), "none"},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(split_text(functions_rational_split(test.expression, "s:x", budget)), test.expected) << test.name;
  }
}

// x alone is an admitted leaf, so only the canceled budget can explain the empty result.
TEST(FunctionsRationalSplit, ExhaustedBudgetGivesNone) {
  ComputationBudget canceled = start_computation_budget();
  canceled.cancel_flag->store(true);
  EXPECT_FALSE(functions_rational_split(x(), "s:x", canceled).has_value());
}

// "every input", "none" for the empty list, or the roots' shapes; a failure
// as "code: message".
std::string roots_text(const MathOutcome<QuadraticRoots>& roots) {
  if (!roots) return roots.error().code + ": " + roots.error().message;
  if (roots->every_input) return "every input";
  if (roots->roots.empty()) return "none";
  std::string text;
  for (const FunctionExpr& root : roots->roots) text += (text.empty() ? "" : ", ") + exact_shape(root);
  return text;
}

// The root with −√Δ comes first. For 2 − x² the discriminant is 8, and −√8 / −2 = √2 leads; for x²
// − 2 the same formula gives −√2 first. With c0 = −sin(1) the discriminant 4·sin(1) has no settled
// sign, which must be an error and not an empty list.
TEST(FunctionsQuadraticRoots, DegenerateAndProperQuadratics) {
  const struct {
    const char* name;
    FunctionExpr c0, c1, c2;
    std::string expected;
  } cases[] = {
      {"zero polynomial", fx_num(0), fx_num(0), fx_num(0), "every input"},
      {"nonzero constant", fx_num(3), fx_num(0), fx_num(0), "none"},
      {"linear", fx_num(2), fx_num(4), fx_num(0), "-1/2"},
      {"linear with a pi coefficient", fx_pi(), fx_num(2), fx_num(0), "(-1/2 * pi)"},
      {"negative discriminant", fx_num(1), fx_num(0), fx_num(1), "none"},
      {"double root", fx_num(1), fx_num(-2), fx_num(1), "1"},
      {"two rational roots", fx_num(-8), fx_num(0), fx_num(2), "-2, 2"},
      {"irrational roots, negative first", fx_num(-2), fx_num(0), fx_num(1), "(-1 * sqrt(2)), sqrt(2)"},
      {"leading coefficient negative, positive first", fx_num(2), fx_num(0), fx_num(-1), "sqrt(2), (-1 * sqrt(2))"},
      {"exact discriminant with pi", fx_neg(fx_pi()), fx_num(0), fx_num(1),
       "(-1/2 * sqrt((4 * pi))), (1/2 * sqrt((4 * pi)))"},
      {"discriminant sign unresolved", fx_neg(fx_call("sin", fx_num(1))), fx_num(0), fx_num(1),
       "comparison_unavailable: The quadratic discriminant sign is unresolved."},
  };
  for (const auto& test : cases) {
    // A fresh budget per case keeps one case's steps from counting against the next.
    ComputationBudget budget = start_computation_budget();
    const FunctionQuadraticCoefficients coefficients{test.c0, test.c1, test.c2};
    EXPECT_EQ(roots_text(functions_quadratic_roots(coefficients, budget)), test.expected) << test.name;
  }
}

TEST(FunctionsQuadraticRoots, BudgetFailurePassesOn) {
  ComputationBudget canceled = start_computation_budget();
  canceled.cancel_flag->store(true);
  // x² − 2 has two roots under a normal budget, so the failure comes from the flag alone.
  const auto roots =
      functions_quadratic_roots(FunctionQuadraticCoefficients{fx_num(-2), fx_num(0), fx_num(1)}, canceled);
  ASSERT_FALSE(roots.has_value());
  EXPECT_EQ(roots.error().code, "canceled");
}

}  // namespace
}  // namespace kelvra::core::rational_split_test

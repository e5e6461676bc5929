/*
 * Checks the shared-factor test and the proportionality test on polynomials read from text. Most
 * rows set up a form by hand from a numerator and its conditions, while a few read a whole
 * equation, so that the reduction done by expr_to_rational_form takes part as well. Cancellation
 * and an oversized ratio must come back as failures and not as false.
 */
#include "core/algebra/equation_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/rational_forms/expr_rational_form.h"
#include "core/rational_forms/testing/polynomial_terms.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::equation_forms_test {
namespace {

using testing::failure_of;
using testing::poly;
using testing::q;

// The form of an expression as read, or of a relation's left side minus its
// right side.
RationalForm form_of(std::string_view text) {
  // The text is first read as an item to learn whether it is a relation; if it is not, it is read
  // again as an expression.
  const ScalarItem item = test_support::read_test_item(text);
  auto budget = start_computation_budget();
  MathOutcome<RationalForm> form;
  if (const auto* relation = std::get_if<item::Relation>(&item)) {
    form = expr_to_rational_form(expr_difference(relation->left, relation->right), budget);
  } else {
    form = expr_to_rational_form(test_support::read_test_expression(text), budget);
  }
  EXPECT_TRUE(form) << text;
  return form.value_or(RationalForm{});
}

// The conditions of the form are dropped, which loses nothing for the plain polynomials passed
// here.
Polynomial polynomial_of(std::string_view text) { return form_of(text).numerator; }

TEST(EquationForms, SharedFactorWithACondition) {
  struct Case {
    std::string_view numerator;
    std::vector<std::string_view> conditions;
    bool shares;
  };
  const Case cases[] = {
      {"x^2 - 1", {"x - 1"}, true},
      {"x^2 + 1", {"x - 1"}, false},
      {"x^2 - 1", {}, false},
      {"3", {"x - 1"}, false},
      // Every condition is tried, not only the first.
      {"x^2 - 1", {"x - 2", "x + 1"}, true},
  };
  for (const Case& c : cases) {
    // Numerator and conditions are joined without any reduction, so x² − 1 keeps the factor x − 1
    // that its condition also has.
    RationalForm form{.conditions = {}, .numerator = polynomial_of(c.numerator)};
    for (std::string_view condition : c.conditions) form.conditions.push_back(polynomial_of(condition));
    auto budget = start_computation_budget();
    auto shares = form_shares_factor_with_condition(form, "s:x", budget);
    ASSERT_TRUE(shares) << c.numerator;
    EXPECT_EQ(*shares, c.shares) << c.numerator;
  }

  // Forms of lines as the comparison meets them: the root 0 of x²/x is
  // excluded by its denominator, the root −1 of (x² − 1)/(x − 1) is not.
  auto budget = start_computation_budget();
  EXPECT_TRUE(form_shares_factor_with_condition(form_of("x^2/x = 0"), "s:x", budget).value());
  // A numerator that still had the factor x − 1 would share it with the condition and give true,
  // so false relies on the quotient being reduced to x + 1.
  EXPECT_FALSE(form_shares_factor_with_condition(form_of("(x^2 - 1)/(x - 1) = 0"), "s:x", budget).value());

  ComputationBudget canceled = start_computation_budget();
  canceled.cancel_flag->store(true);
  // This form needs a common divisor, so the canceled budget is met; a numerator without x would
  // return false before using it.
  const RationalForm shared{.conditions = {polynomial_of("x - 1")}, .numerator = polynomial_of("x^2 - 1")};
  EXPECT_EQ(failure_of(form_shares_factor_with_condition(shared, "s:x", canceled)).code, "canceled");
}

TEST(EquationForms, ProportionalPolynomials) {
  struct Case {
    std::string_view first;
    std::string_view second;
    bool proportional;
  };
  // 2x + 4 over x + 2 gives the ratio 2 twice, whereas x + 2 over 2x + 2 gives 1/2 and then 1. In
  // x + 2 and x + 2y the number of terms agrees but the monomials do not.
  const Case cases[] = {
      {"2x + 4", "x + 2", true},
      {"-x - 2", "x + 2", true},
      {"2x + 4", "x + 3", false},
      {"x + 2", "x + 2y", false},
      {"x^2 + x", "x + 1", false},
      {"x + 2", "2x + 2", false},
      {"0", "0", true},
      {"0", "x", false},
      {"x", "0", false},
      {"x + 1", "x", false},
  };
  for (const Case& c : cases) {
    auto proportional = polynomials_proportional(polynomial_of(c.first), polynomial_of(c.second));
    ASSERT_TRUE(proportional) << c.first << " / " << c.second;
    EXPECT_EQ(*proportional, c.proportional) << c.first << " / " << c.second;
  }

  // A ratio beyond the exact bound is a failure, not a "no".
  const BoundedRational big = q("1" + std::string(70, '0'));
  const BoundedRational tiny = q("1", "1" + std::string(70, '0'));
  // The ratio of the coefficients is 10^70 divided by 10^−70, that is 10^140, although each
  // coefficient is accepted by itself.
  EXPECT_EQ(failure_of(polynomials_proportional(poly({{big, {{"x", 1}}}}), poly({{tiny, {{"x", 1}}}}))).code,
            "invalid_expression");
}

}  // namespace
}  // namespace kelvra::core::equation_forms_test

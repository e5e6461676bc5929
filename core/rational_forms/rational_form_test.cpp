/*
 * Checks quotient forms as whole values: the numerator, the denominator and the ordered list of
 * conditions are compared together, so a missed cancellation, a different scale or a reordered
 * condition fails a test. Operands are built from term lists, wrapped as forms over 1, and
 * combined by divide, add, subtract or multiply under a computation budget. The outcome is then
 * unwrapped and compared, or its error is matched against one of the constants below. Surds and
 * other pseudo-symbols enter as ordinary variable names, told apart by their prefix.
 */
#include "core/rational_forms/rational_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/rational_forms/testing/polynomial_terms.h"

namespace kelvra::core::rational_form_test {
namespace {

using testing::failure_of;
using testing::kPolynomialLimits;
using testing::poly;
using testing::q;
using testing::var;

const MathError kUndefined{"undefined_expression", "An original denominator or nonpositive power is undefined."};
const MathError kTooManyConditions{"computation_limit", "The expression exceeds 32 definedness conditions."};
const MathError kTooManyVariables{"computation_limit", "Use at most eight free variables in one calculation."};

const Monomial kX{{"x", 1}};
const Monomial kY{{"y", 1}};
const Monomial kXY{{"x", 1}, {"y", 1}};
const Monomial kSurd2{{"surd:2", 1}};

// Wraps p as written, over 1 and without conditions. It is not normalised here, so whatever an
// expected value shows was done by the operation under test.
RationalForm form_of(Polynomial p) { return RationalForm{{}, std::move(p), polynomial_one()}; }
RationalForm constant(std::string_view numerator, std::string_view denominator = "1") {
  return rational_form_from_rational(q(numerator, denominator));
}

// Each call has a budget of its own, so no table row uses up another's. A failed division is
// reported and then yields the default form, 0 over 1, which lets the remaining rows run.
RationalForm quotient(const RationalForm& a, const RationalForm& b) {
  ComputationBudget budget = start_computation_budget();
  MathOutcome<RationalForm> result = rational_form_divide(a, b, budget);
  EXPECT_TRUE(result) << result.error();
  return result.value_or(RationalForm{});
}

// The divisor is recorded as written, before cancelling: (x^2-1)/(2x-2) keeps 2x-2 as its
// condition although the result is x/2 + 1/2 over 1. Surds leave the denominator through the
// conjugate: 1/(1+√2) = (1-√2)/(1-2) = -1+√2, with no condition because 1+√2 is made of surds
// alone.
TEST(RationalFormTest, QuotientsCancelButKeepTheWrittenDenominator) {
  const struct {
    const char* name;
    RationalForm numerator;
    RationalForm denominator;
    RationalForm expected;
  } cases[] = {
      {"x/x", form_of(var("x")), form_of(var("x")), RationalForm{{var("x")}, polynomial_one(), polynomial_one()}},
      {"2/4", constant("2"), constant("4"), RationalForm{{}, poly({{q("1", "2")}}), polynomial_one()}},
      {"(2x+2)/(4x+4)", form_of(poly({{2, kX}, {2}})), form_of(poly({{4, kX}, {4}})),
       RationalForm{{poly({{4, kX}, {4}})}, poly({{q("1", "2")}}), polynomial_one()}},
      {"(x^2-1)/(2x-2)", form_of(poly({{1, {{"x", 2}}}, {-1}})), form_of(poly({{2, kX}, {-2}})),
       RationalForm{{poly({{2, kX}, {-2}})}, poly({{q("1", "2"), kX}, {q("1", "2")}}), polynomial_one()}},
      {"(x^2 y + x y^2)/(x y)", form_of(poly({{1, {{"x", 2}, {"y", 1}}}, {1, {{"x", 1}, {"y", 2}}}})),
       form_of(poly({{1, kXY}})), RationalForm{{poly({{1, kXY}})}, poly({{1, kX}, {1, kY}}), polynomial_one()}},
      // The greatest monomial of the denominator gets coefficient 1.
      {"x/(2y)", form_of(var("x")), form_of(poly({{2, kY}})),
       RationalForm{{poly({{2, kY}})}, poly({{q("1", "2"), kX}}), var("y")}},
      {"1/√2", constant("1"), form_of(var("surd:2")), RationalForm{{}, poly({{q("1", "2"), kSurd2}}), polynomial_one()}},
      {"1/(1+√2)", constant("1"), form_of(poly({{1}, {1, kSurd2}})),
       RationalForm{{}, poly({{-1}, {1, kSurd2}}), polynomial_one()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quotient(c.numerator, c.denominator), c.expected);
  }
}

TEST(RationalFormTest, SumsDifferencesAndProductsCarryEveryCondition) {
  ComputationBudget budget = start_computation_budget();
  const RationalForm one_over_x = quotient(constant("1"), form_of(var("x")));
  const RationalForm one_over_y = quotient(constant("1"), form_of(var("y")));

  // The operands' conditions come first, a's before b's, and the new common denominator xy is
  // appended after them.
  MathOutcome<RationalForm> sum = rational_form_add(one_over_x, one_over_y, budget);
  ASSERT_TRUE(sum) << sum.error();
  EXPECT_EQ(*sum, (RationalForm{{var("x"), var("y"), poly({{1, kXY}})}, poly({{1, kX}, {1, kY}}), poly({{1, kXY}})}));

  // Both operands carry the condition x, which is stored once. The common denominator x^2 is
  // recorded before the zero numerator reduces the form to 0 over 1, so it stays in the list.
  MathOutcome<RationalForm> difference = rational_form_subtract(one_over_x, one_over_x, budget);
  ASSERT_TRUE(difference) << difference.error();
  EXPECT_EQ(*difference, (RationalForm{{var("x"), poly({{1, {{"x", 2}}}})}, {}, polynomial_one()}));

  MathOutcome<RationalForm> product = rational_form_multiply(form_of(var("x")), one_over_x, budget);
  ASSERT_TRUE(product) << product.error();
  EXPECT_EQ(*product, (RationalForm{{var("x")}, polynomial_one(), polynomial_one()}));

  EXPECT_EQ(failure_of(rational_form_divide(one_over_x, constant("0"), budget)), kUndefined);
  // The divisor here is zero only as the result of a subtraction and still carries conditions; its
  // zero numerator alone makes the division fail.
  EXPECT_EQ(failure_of(rational_form_divide(one_over_x, *difference, budget)), kUndefined);
}

TEST(RationalFormTest, ConditionsSkipConstantsSurdsAndRepeatsUpToThirtyTwo) {
  std::vector<Polynomial> conditions;
  EXPECT_EQ(failure_of(add_definedness_condition(conditions, Polynomial{})), kUndefined);
  // x+1 to x+32 are distinct and fill the list exactly to its limit, so the calls after the loop
  // run against a full list.
  for (std::int64_t k = 1; k <= 32; ++k) {
    ASSERT_TRUE(add_definedness_condition(conditions, poly({{1, kX}, {k}})));
  }
  // None of these adds to the count.
  ASSERT_TRUE(add_definedness_condition(conditions, poly({{1, kX}, {1}})));
  ASSERT_TRUE(add_definedness_condition(conditions, poly({{7}})));
  ASSERT_TRUE(add_definedness_condition(conditions, poly({{1}, {1, kSurd2}})));
  EXPECT_EQ(conditions.size(), 32u);
  EXPECT_EQ(failure_of(add_definedness_condition(conditions, var("y"))), kTooManyConditions);

  // A constant denominator is recorded as nothing.
  EXPECT_TRUE(quotient(form_of(var("x")), constant("3")).conditions.empty());
}

// The two sums have five and four names, nine together, and each is within the limit of eight on
// its own. The quotient counts names across numerator and denominator and reports the form's
// error, while adding the sums fails inside the polynomial with a different message.
TEST(RationalFormTest, VariableLimitsCountPseudoSymbols) {
  ComputationBudget budget = start_computation_budget();
  Polynomial five;
  Polynomial four;
  for (const char* name : {"a", "b", "c", "d", "trig:sen 20"}) {
    five = polynomial_add(five, var(name), budget).value();
  }
  for (const char* name : {"e", "f", "g", "h"}) four = polynomial_add(four, var(name), budget).value();
  EXPECT_EQ(failure_of(rational_form_divide(form_of(five), form_of(four), budget)), kTooManyVariables);
  EXPECT_EQ(failure_of(polynomial_add(five, four, budget)), kPolynomialLimits);
}

TEST(RationalFormTest, SurdClearingStopsAfterFourRounds) {
  ComputationBudget budget = start_computation_budget();
  Polynomial denominator = polynomial_one();
  for (const char* name : {"surd:2", "surd:3", "surd:5", "surd:7", "surd:11"}) {
    denominator = polynomial_add(denominator, var(name), budget).value();
  }
  MathOutcome<RationalForm> form = rational_form_divide(constant("1"), form_of(denominator), budget);
  ASSERT_TRUE(form) << form.error();
  // "surd:11" sorts first in byte order, so "surd:7" is the one left. (With
  // no constant term the four conjugates would multiply it away as well.)
  EXPECT_EQ(polynomial_variables(form->denominator), std::vector<std::string>{"surd:7"});
  // What remains of the denominator holds surd:7 alone, and a polynomial in surds alone is not
  // stored as a condition.
  EXPECT_TRUE(form->conditions.empty());

  // √4 − 2 is zero once the surd is cleared: a division by zero, not a form
  // with a zero denominator.
  EXPECT_EQ(failure_of(rational_form_divide(constant("1"), form_of(poly({{-2}, {1, {{"surd:4", 1}}}})), budget)),
            kUndefined);
}

TEST(RationalFormTest, SurdsAreFoundInEveryPartOfTheForm) {
  const Polynomial x_plus = poly({{1, kX}, {1}});
  struct Case {
    RationalForm form;
    bool expected;
  };
  // The prefix counts with its colon: "surd:" matches even with nothing after it, while "surd" and
  // "surdx" are plain variables.
  const Case cases[] = {
      {form_of(poly({{1, kX}, {1, kSurd2}})), true},
      {RationalForm{{}, var("x"), poly({{1, kY}, {1, {{"surd:", 1}}}})}, true},
      // Only the third condition holds one.
      {RationalForm{{var("x"), var("y"), poly({{1, kX}, {1, {{"surd:3", 1}}}})}, x_plus, polynomial_one()}, true},
      {RationalForm{{var("x"), var("y")}, x_plus, var("y")}, false},
      {form_of(poly({{1, {{"surd", 1}}}, {1, {{"surdx", 1}}}})), false},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(rational_form_mentions_surd(row.form), row.expected)
        << ::testing::PrintToString(row.form.numerator) << " over "
        << ::testing::PrintToString(row.form.denominator);
  }
}

TEST(RationalFormTest, ValuesExpressionsAndLatex) {
  EXPECT_EQ(rational_form_constant_value(quotient(constant("3"), constant("6"))).value(), q("1", "2"));
  // value() unwraps the outcome and leaves the optional: a form with variables is a success
  // holding nothing, not an error.
  EXPECT_EQ(rational_form_constant_value(form_of(var("x"))).value(), std::nullopt);
  EXPECT_EQ(rational_form_constant_value(constant("0")).value(), rational_zero());
  EXPECT_TRUE(constant("0").numerator.is_zero());

  EXPECT_EQ(rational_form_to_expr(form_of(var("s:x"))), make_symbol("s:x"));
  // The prefix "s:" stays in the expression's symbol but is not written in LaTeX, where s:x
  // appears as x.
  const RationalForm reciprocal = quotient(constant("1"), form_of(var("s:x")));
  EXPECT_EQ(rational_form_to_expr(reciprocal), Expr(expr::Divide{make_integer(1), make_symbol("s:x")}));
  EXPECT_EQ(rational_form_to_latex(reciprocal), "\\frac{1}{x}");
}

}  // namespace
}  // namespace kelvra::core::rational_form_test

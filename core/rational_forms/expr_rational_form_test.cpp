/*
 * Checks the conversion of written lines to rational forms from several sides: the LaTeX and
 * conditions it yields or the refusal it gives, the budget steps it charges, and the exact
 * equality built on it. Table rows are read as scalar items by read_scalar_item and then converted
 * or compared, while the trigonometric case builds its tree directly. Each conversion or
 * comparison gets a budget of its own, so no row can spend steps that another row needs or is
 * measured by.
 */
#include "core/rational_forms/expr_rational_form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/latex.h"
#include "core/parser/item_reader.h"

namespace kelvra::core::expr_rational_form_test {
namespace {

// The form's LaTeX with its conditions, or "code: message".
std::string form_of(std::string_view text) {
  // A line that cannot be read, or reads as something other than an expression, becomes a text
  // matching no expected row, so the table reports it as an ordinary mismatch.
  auto reading = read_scalar_item(text, "s");
  if (!reading) return "reading failed: " + reading.error().message;
  const auto* expression = std::get_if<item::Expression>(&reading->item);
  if (expression == nullptr) return "not an expression";
  auto budget = start_computation_budget();
  auto form = expr_to_rational_form(expression->value, budget);
  if (!form) return form.error().code + ": " + form.error().message;
  std::string out = rational_form_to_latex(*form);
  // Conditions follow the form after a bar, which is how x/x shows as "1 | x": the quotient
  // cancels to 1, but x stays on as a condition.
  for (const Polynomial& condition : form->conditions) out += " | " + expr_to_latex(polynomial_to_expr(condition));
  return out;
}

TEST(ExprRationalForm, FormsAndRefusals) {
  // The rows cover values folded to exact numbers, powers whose exponent reduces to a whole number
  // (4/2 gives x^2), and refusals with their full sentence. For 1/(x - x) the denominator is not
  // visibly zero; it becomes zero once worked out, and the refusal must still come.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"x/x", "1 | x"},
      {"x^0", "1 | x"},
      {"3!", "6"},
      {"|-3|", "3"},
      {"\\sqrt{8}/\\sqrt{2}", "2"},
      {"\\sqrt[3]{-8}", "-2"},
      {"x^{4/2}", "x^{2}"},
      {"sen 30\xC2\xB0 + sen 30\xC2\xB0", "1"},
      {"1/(x - x)", "undefined_expression: An original denominator or nonpositive power is undefined."},
      {"x^{1/2}", "real_value: A power with this exponent is a real number."},
      {"\\sqrt[4]{2}", "real_value: This root is a real number."},
      {"tg 90\xC2\xB0", "undefined_expression: The tangent of 90\xC2\xB0 is not a number."},
      {"\\pi", "real_value: This line is worth a real number."},
      {"\\ln x", "real_value: This line is worth a real number."},
      {"|x|", "absolute_unavailable: Only the absolute value of a number is a form; a line with |x| is weighed at "
              "values."},
      {"x!", "count_of_whole_numbers: n! is counted of a whole number."},
      {"f(x)", "missing_definition: Resolve the named function before calculating."},
      {"1000!", "invalid_expression: This operation exceeds the 256-bit exact integer limit."},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(form_of(text), expected) << text;
}

// A count past the 256-bit bound travels exact into the operation that takes
// it in; only a result past the bound is refused.
TEST(ExprRationalForm, CountsPastTheBoundBoundOnlyTheResult) {
  const std::string kOverBound = "invalid_expression: This operation exceeds the 256-bit exact integer limit.";
  // 59! is about 1.4e80 while 2^256 is about 1.2e77, so in 60!/59! both operands are already past
  // the bound and the quotient 60 is not. In 100!/2 and 1/100! an oversized number would remain in
  // the result, so they are refused. The last row fixes which refusal wins when the denominator is
  // zero as well.
  const std::pair<std::string_view, std::string> cases[] = {
      {"60!/59!", "60"},
      {"100!/98!", "9900"},
      {"-100!/98!", "-9900"},
      {"|-100!|/99!", "100"},
      {"x + 100!/98!", "x + 9900"},
      {"(100!)^0", "1"},
      {"mdc(7, 100!)", "7"},
      {"100!", kOverBound},
      {"100! + 1", kOverBound},
      {"100!/2", kOverBound},
      {"1/100!", kOverBound},
      {"x \\cdot 100!", kOverBound},
      {"(100!)^2", kOverBound},
      {"100!/(x - x)", "undefined_expression: An original denominator or nonpositive power is undefined."},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(form_of(text), expected) << text;
}

// The steps a conversion charges, and a budget one step short of them
// failing on the work limit while one with exactly enough passes: sums and
// products of forms over 1 are charged as the products by their denominators
// would charge them, so a limit is reached at the same inputs whichever way
// a form is worked out.
TEST(ExprRationalForm, StepsChargedReachTheLimitAtTheSameInputs) {
  const std::string kPolynomialLimits =
      "computation_limit: Polynomial arithmetic admits eight variables, degree twelve and 256 terms.";
  struct Case {
    std::string_view text;
    std::string form;  // or "code: message"
    std::uint64_t steps;
  };
  // The refused rows each pass a different limit. Nine names pass eight variables, whereas i*0
  // keeps the ninth out of the sum; (x+1)^12 times x reaches degree 13; and (a+b+c+d+1)^7 would
  // have 330 terms, more than 256.
  const Case cases[] = {
      {"2001", "2001", 1},
      {"2x + 1", "2 \\cdot x + 1", 25},
      {"2x + 1 - 1", "2 \\cdot x", 45},
      {"2x - 2000", "2 \\cdot x + -2000", 26},
      {"2x + 1 - 2001 + 2000", "2 \\cdot x", 64},
      {"3(x + 2) - 2x", "x + 6", 57},
      {"x*y + 2y - x", "2 \\cdot y + x \\cdot y + -1 \\cdot x", 55},
      {"(x - 1)(x + 1) + 1", "x^{2}", 67},
      {"(x + 1)^2 - x^2", "2 \\cdot x + 1", 68},
      {"x^{2} + 2x + 1 - (x + 1)^2", "0", 117},
      {"-(x - 5) \\cdot 2x", "-2 \\cdot x^{2} + 10 \\cdot x", 45},
      {"x/2 + 1/3", "\\frac{1}{2} \\cdot x + \\frac{1}{3}", 35},
      {"x/(x + 1) + 1", "\\frac{2 \\cdot x + 1}{x + 1}", 229},
      {"1/x + 1/x - 2/x", "0", 65},
      {"\\sqrt{2} x + \\sqrt{2}", "\\sqrt{2} + x \\cdot \\sqrt{2}", 31},
      {"(\\sqrt{2} + x)(\\sqrt{2} - x)", "-1 \\cdot x^{2} + 2", 54},
      {"a+b+c+d+e+f+g+h+i*0", "h + g + f + e + d + c + b + a", 258},
      // Refused at the same step as well.
      {"a+b+c+d+e+f+g+h+i", kPolynomialLimits, 251},
      {"(x+1)^{12} \\cdot x", kPolynomialLimits, 258},
      {"(a+b+c+d+1)^7", kPolynomialLimits, 3114},
  };
  for (const Case& c : cases) {
    auto reading = read_scalar_item(c.text, "s");
    ASSERT_TRUE(reading) << c.text;
    const Expr& expression = std::get<item::Expression>(reading->item).value;
    auto budget = start_computation_budget();
    auto form = expr_to_rational_form(expression, budget);
    EXPECT_EQ(form ? rational_form_to_latex(*form) : form.error().code + ": " + form.error().message, c.form)
        << c.text;
    // The steps are compared for refused rows too, which pins the point where the work stopped and
    // not just the message.
    EXPECT_EQ(budget.steps, c.steps) << c.text;
    if (!form) continue;
    auto enough = start_computation_budget();
    // Starting with steps already used leaves room for exactly c.steps. For 2x + 1, which costs
    // 25, a start at the limit minus 25 must pass, and a start at the limit minus 24 must be
    // refused.
    enough.steps = kBudgetStepLimit - c.steps;
    EXPECT_TRUE(expr_to_rational_form(expression, enough)) << c.text;
    auto short_by_one = start_computation_budget();
    short_by_one.steps = kBudgetStepLimit - c.steps + 1;
    auto refused = expr_to_rational_form(expression, short_by_one);
    ASSERT_FALSE(refused) << c.text;
    EXPECT_EQ(refused.error().code, "computation_limit") << c.text;
  }
}

// The sine of 10 has no exact value to fold in, so the difference can only reach zero if both
// calls turn into the same variable and cancel.
TEST(ExprRationalForm, SameTrigCallIsOneVariable) {
  auto budget = start_computation_budget();
  const Expr call = expr::Trig{"sen", make_integer(10)};
  auto difference = expr_to_rational_form(expr_difference(call, call), budget);
  ASSERT_TRUE(difference);
  EXPECT_EQ(rational_form_constant_value(*difference).value(), rational_zero());
}

// The equality the trigonometric lines compare arguments and sides with.
TEST(ExprRationalForm, ExactlyEqualBySameValueOnly) {
  struct Case {
    std::string_view left;
    std::string_view right;
    bool equal;
  };
  // The unequal pairs do agree at single points: 2x and x + 1 are both 2 at x = 1. Equality has to
  // hold for the forms as a whole, not at a chosen value.
  const Case cases[] = {
      {"2x", "x + x", true},     {"sen x", "sen x", true}, {"(x+1)^2", "x^2 + 2x + 1", true},
      {"sen x", "cos x", false}, {"2x", "x + 1", false},
  };
  for (const Case& c : cases) {
    auto left = read_scalar_item(c.left, "s");
    auto right = read_scalar_item(c.right, "s");
    ASSERT_TRUE(left && right) << c.left;
    // A spent budget also answers false, so sharing one budget between rows could turn a true row
    // false for lack of steps.
    auto budget = start_computation_budget();
    EXPECT_EQ(exprs_exactly_equal(std::get<item::Expression>(left->item).value,
                                  std::get<item::Expression>(right->item).value, budget),
              c.equal)
        << c.left << " vs " << c.right;
  }
}

}  // namespace
}  // namespace kelvra::core::expr_rational_form_test

/*
 * Checks functions_expression_domain by its printed answer: domain_text folds a domain, an
 * unsettled result and an error into one string, so the three kinds can share an expected column.
 * The first table reads its expressions from text, and the second builds restrictions and an
 * application directly with the constructors.
 */
#include "core/functions/expression_domain.h"

#include <gtest/gtest.h>

#include <string>

#include "core/functions/function_builders.h"
#include "core/functions/function_latex.h"
#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/read_values.h"

namespace kelvra::core::expression_domain_test {
namespace {

using namespace kelvra::core::testing;

// The domain's LaTeX, "none", or "code: message".
std::string domain_text(const FunctionExpr& expression) {
  ComputationBudget budget = start_computation_budget();
  const auto answer = functions_expression_domain(expression, "x", budget);
  if (!answer) return answer.error().code + ": " + answer.error().message;
  // The answer has two layers, and the error test above must come first, because the inner
  // optional can only be read when the call succeeded.
  if (!*answer) return "none";
  return domain_format_latex(**answer);
}

TEST(FunctionsExpressionDomain, ShapesQuotientsAndArithmetic) {
  // "none" means not worked out, not empty: x^3 is defined everywhere and still gives it, while
  // 1/(x-x) has a settled, empty domain. In x/x the point 0 stays out because the quotient is not
  // cancelled.
  const struct {
    const char* text;
    std::string expected;
  } cases[] = {
      {"x/x", "(-\\infty,\\infty)\\setminus\\{0\\}"},
      {"1/(x^2+1)", "\\mathbb{R}"},
      {"1/(x^2-2)", "(-\\infty,\\infty)\\setminus\\{-1 \\cdot \\sqrt{2},\\sqrt{2}\\}"},
      {"1/(x-x)", "\\varnothing"},
      {"log(x-1)", "(1,\\infty)"},
      {"sqrt(4-2x)", "(-\\infty,2]"},
      {"log(-1)", "\\varnothing"},
      {"sqrt(3)*x", "\\mathbb{R}"},
      {"sqrt(x)+1/(x-1)", "[0,\\infty)\\setminus\\{1\\}"},
      {"x^3", "none"},
      {"1/x^3", "none"},
      {"sin(x^2)", "none"},
      {"1/(x^2-sin(1))", "comparison_unavailable: The quadratic discriminant sign is unresolved."},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(domain_text(fx_read(test.text)), test.expected) << test.text;
  }
}

TEST(FunctionsExpressionDomain, RestrictionsAndApplications) {
  // In the first row 2x-4 in [0,2] gives x in [2,3], and the point 0 excluded by 1/x stays listed
  // although it lies outside. In the last row log needs t > 0, so t in (0,5] with t = x+1 gives x
  // in (-1,4].
  const struct {
    const char* name;
    FunctionExpr expression;
    std::string expected;
  } cases[] = {
      {"affine input pulled back", functions_make_restricted(fx_read("1/x"), fx_read("2x-4"), fx_read_domain("[0,2]")),
       "[2,3]\\setminus\\{0\\}"},
      {"input not affine", functions_make_restricted(fx_read("x"), fx_read("x^2"), fx_read_domain("[0,1]")), "none"},
      {"constant input inside", functions_make_restricted(fx_read("x"), fx_num(2), fx_read_domain("[0,3]")),
       "\\mathbb{R}"},
      {"constant input excluded", functions_make_restricted(fx_read("x"), fx_num(2), fx_read_domain("R\\{2}")),
       "\\varnothing"},
      {"constant input undecided",
       functions_make_restricted(
           fx_read("x"), fx_num(2),
           RealDomain{
               {Interval{Box<FunctionExpr>(fx_read("1+sin(1)")), Box<FunctionExpr>(fx_num(3)), true, true}}, {}, {}}),
       "none"},
      {"applied declared function",
       functions_apply_declared(FunctionSpec{.kind = "functionSpec",
                                             .name = "f",
                                             .argument = "t",
                                             .body = fx_read("log(t)"),
                                             .domain = fx_read_domain("[0,5]"),
                                             .codomain = domain_whole_line()},
                                fx_read("x+1")),
       "(-1,4]"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(domain_text(test.expression), test.expected) << test.name;
  }
}

}  // namespace
}  // namespace kelvra::core::expression_domain_test

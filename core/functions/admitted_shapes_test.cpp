/*
 * Turns the optional results of the shape, constant and quadratic readers into short strings and
 * compares them with expected text, so a missing result reads as "none" and one table can mix
 * successes and refusals. The expressions are built with the shared builders, or as raw nodes for
 * restricted and applied bodies. Table rows run under a budget of their own, while cancellation is
 * tested apart by setting the budget's flag before the call.
 */
#include "core/functions/admitted_shapes.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/functions/function_builders.h"
#include "core/functions/testing/exact_values.h"

namespace kelvra::core::admitted_shapes_test {
namespace {

using namespace kelvra::core::testing;
namespace fe = function_expr;

// The id must equal the "s:x" passed to the readers below; a symbol with another id counts as one
// without a value.
FunctionExpr x() { return fx_sym("s:x"); }

// "kind: outerScale, innerScale, innerOffset, outerOffset[, base]" or "none".
std::string shape_text(const std::optional<AdmittedShape>& shape) {
  if (!shape) return "none";
  std::string text = shape->kind + ": " + exact_shape(shape->outer_scale) + ", " + exact_shape(shape->inner_scale) +
                     ", " + exact_shape(shape->inner_offset) + ", " + exact_shape(shape->outer_offset);
  // The base is printed whenever it is present, so a base on a shape other than "power" would also
  // fail the comparison.
  if (shape->base) text += ", base " + exact_shape(*shape->base);
  return text;
}

// Lowest degree first: -(2 * (x * x)) reads "0, 0, -2".
std::string coefficients_text(const std::optional<FunctionQuadraticCoefficients>& coefficients) {
  if (!coefficients) return "none";
  return exact_shape(coefficients->c0) + ", " + exact_shape(coefficients->c1) + ", " + exact_shape(coefficients->c2);
}

// Shared by two tests: `expected` holds shape_text output in one and coefficients_text output in
// the other.
struct ShapeCase {
  const char* name;
  FunctionExpr expression;
  const char* expected;
};

// The rows also pin which of several equal forms is chosen. A linear body keeps inner scale 1 and
// inner offset 0, with everything in the outer pair. A square is completed with inner scale 1: x^2
// + 2x = (x + 1)^2 - 1 gives "1, 1, 1, -1", and (3x + 1)^2 = 9(x + 1/3)^2 gives "9, 1, 1/3, 0".
TEST(FunctionsAdmittedShape, Shapes) {
  // Fills the domain field that restricted and applied nodes require.
  const RealDomain whole = domain_whole_line();
  const ShapeCase cases[] = {
      {"affine 3 - 2x", fx_add(fx_num(3), fx_neg(fx_mul(fx_num(2), x()))), "linear: -2, 1, 0, 3"},
      {"constant", fx_div(fx_pi(), fx_num(2)), "linear: 0, 1, 0, (1/2 * pi)"},
      {"completed square x^2 + 2x", fx_add(fx_ipow(x(), 2), fx_mul(fx_num(2), x())), "square: 1, 1, 1, -1"},
      {"square of an affine", fx_ipow(fx_add(fx_mul(fx_num(3), x()), fx_num(1)), 2), "square: 9, 1, 1/3, 0"},
      {"scaled and shifted sine", fx_add(fx_mul(fx_num(2), fx_call("sin", fx_add(fx_mul(fx_num(3), x()), fx_num(1)))),
                                         fx_neg(fx_num(4))),
       "sin: 2, 3, 1, -4"},
      {"constant on the right of sum and product",
       fx_add(fx_mul(fx_call("log", x()), fx_num(5)), fx_pi()), "log: 5, 1, 0, pi"},
      {"negated call", fx_neg(fx_call("exp", x())), "exp: -1, 1, 0, 0"},
      {"quotient by a constant", fx_div(fx_add(fx_call("atan", x()), fx_num(1)), fx_num(2)),
       "atan: 1/2, 1, 0, 1/2"},
      {"root of a square is abs", fx_call("sqrt", fx_ipow(fx_add(x(), fx_neg(fx_num(1))), 2)), "abs: 1, 1, -1, 0"},
      {"positive real power", fx_rpow(fx_num(2), fx_add(x(), fx_num(1))), "power: 1, 1, 1, 0, base 2"},
      {"power base of e", fx_rpow(fx_e(), fx_mul(fx_num(2), x())), "power: 1, 2, 0, 0, base e"},
      {"power base not positive", fx_rpow(fx_neg(fx_num(2)), x()), "none"},
      {"power base undecided", fx_rpow(fx_sym("s:a"), x()), "none"},
      {"cube", fx_ipow(x(), 3), "none"},
      {"product of three", fx_mul(fx_mul(x(), x()), x()), "none"},
      {"call of a non-affine argument", fx_call("exp", fx_ipow(x(), 2)), "none"},
      {"division by constant zero", fx_div(x(), fx_num(0)), "none"},
      {"two non-constant factors", fx_mul(fx_call("sin", x()), fx_call("cos", x())), "none"},
      {"restricted node looked through",
       fe::Restricted{fx_call("tan", x()), x(), whole}, "tan: 1, 1, 0, 0"},
      {"applied node substituted",
       fe::Applied{"s:t", fx_add(fx_mul(fx_num(2), x()), fx_num(1)), fx_call("sqrt", fx_sym("s:t")), whole},
       "sqrt: 1, 2, 1, 0"},
      {"applied inside a product", fx_mul(fx_num(3), fe::Applied{"s:t", x(), fx_ipow(fx_sym("s:t"), 2), whole}),
       "square: 3, 1, 0, 0"},
  };
  for (const auto& test : cases) {
    // A fresh budget per row keeps the steps spent on one expression from changing the result of
    // the next.
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(shape_text(functions_admitted_shape(test.expression, "s:x", budget)), test.expected) << test.name;
  }
}

TEST(FunctionsAdmittedShape, CanceledBudgetGivesNone) {
  ComputationBudget budget = start_computation_budget();
  // The flag is set before the call; a plain elementary call of x has a shape under a live budget,
  // as the tan row shows, so "none" here comes from the cancellation.
  budget.cancel_flag->store(true);
  EXPECT_EQ(shape_text(functions_admitted_shape(fx_call("sin", x()), "s:x", budget)), "none");
}

// In the row names "input free" means that x occurs free in the expression, not that the
// expression lacks it.
TEST(FunctionsConstantValue, FreeInputOrFailedEvaluationGivesNone) {
  const struct {
    const char* name;
    FunctionExpr expression;
    const char* expected;
  } cases[] = {
      {"closed value", fx_add(fx_num(1), fx_div(fx_num(1), fx_num(2))), "3/2"},
      {"input free", fx_add(x(), fx_num(1)), "none"},
      {"other symbol without value", fx_sym("s:y"), "none"},
      {"division by zero", fx_div(fx_num(1), fx_num(0)), "none"},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto value = functions_constant_value(test.expression, "s:x", budget);
    EXPECT_EQ(value ? exact_shape(*value) : "none", test.expected) << test.name;
  }
}

// Degree is judged by the coefficients and not by counting factors: x * (x + 1) * x keeps a cubic
// term and gives none, while (0 * x^2) * x has a zero cubic term and gives "0, 0, 0".
TEST(FunctionsQuadraticCoefficients, Coefficients) {
  const ShapeCase cases[] = {
      {"square of x + 1", fx_ipow(fx_add(x(), fx_num(1)), 2), "1, 2, 1"},
      {"constant", fx_pi(), "pi, 0, 0"},
      {"negated product", fx_neg(fx_mul(fx_num(2), fx_mul(x(), x()))), "0, 0, -2"},
      {"quotient by a constant", fx_div(fx_add(fx_ipow(x(), 2), fx_num(4)), fx_num(2)), "2, 0, 1/2"},
      {"degree three factors", fx_mul(fx_mul(x(), fx_add(x(), fx_num(1))), x()), "none"},
      {"degree three cancelling", fx_mul(fx_mul(fx_num(0), fx_ipow(x(), 2)), x()), "0, 0, 0"},
      {"other symbol", fx_add(x(), fx_sym("s:y")), "none"},
      {"quotient by the input", fx_div(fx_num(1), x()), "none"},
      {"cube", fx_ipow(x(), 3), "none"},
      {"elementary call", fx_call("sin", x()), "none"},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(coefficients_text(functions_quadratic_coefficients(test.expression, "s:x", budget)), test.expected)
        << test.name;
  }
  ComputationBudget canceled = start_computation_budget();
  // Even the single node x costs a budget step, so a cancelled budget refuses it instead of giving
  // "0, 1, 0".
  canceled.cancel_flag->store(true);
  EXPECT_EQ(coefficients_text(functions_quadratic_coefficients(x(), "s:x", canceled)), "none");
}

}  // namespace
}  // namespace kelvra::core::admitted_shapes_test

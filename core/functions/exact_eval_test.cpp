/*
 * Runs whole expression trees through the exact evaluator and compares the printed result, or
 * "code: message" for a failure, with a literal. Tables cover arithmetic, symbols, powers and
 * logarithm quotients, then the order of the piecewise checks, then domain membership. Two further
 * tests pin the depth limit at its boundary and the number of budget steps. Where several failures
 * are possible, the expected text also fixes which of them is reported first.
 */
#include "core/functions/exact_eval.h"

#include <gtest/gtest.h>

#include <string>

#include "core/functions/testing/exact_values.h"

namespace kelvra::core::exact_eval_test {
namespace {

using namespace kelvra::core::testing;
namespace fe = function_expr;

// Puts successes and failures into one string form, so a single expected column serves both.
std::string eval_text(const MathOutcome<FunctionExpr>& outcome) {
  if (!outcome) return outcome.error().code + ": " + outcome.error().message;
  return exact_shape(outcome.value());
}

FunctionExpr log_of(FunctionExpr argument) { return fx_call("log", std::move(argument)); }

// A default interval has neither end set, so membership in this domain does not restrict the
// input.
RealDomain eval_whole_line() { return RealDomain{{Interval{}}, {}, {}}; }

// The name is printed when a row fails, since the expression alone would be hard to recognize.
struct EvalCase {
  const char* name;
  FunctionExpr expression;
  FunctionBindings bindings;
  std::string expected;
};

TEST(FunctionsEvaluateExact, Values) {
  const std::string depth_limit = "computation_limit: The expression exceeds its depth limit.";
  // Several rows pin an order or a lookup rule. log 1 evaluates to 0 before the quotient is
  // examined, so log 2 / log 1 is a division by zero. The named function's argument is a
  // measurement, yet the failure is missing_definition, which shows that the argument is not
  // evaluated. The plain symbol y is not found under the key "s:y": lookup uses the full id, while
  // the message shows the name without its prefix.
  const EvalCase cases[] = {
      {"arithmetic in a bound symbol",
       fx_add(fx_mul(fx_sym("s:x"), fx_sym("s:x")), fx_num(1)),
       {{"s:x", fx_num(2)}},
       "5"},
      {"a binding in terms of another",
       fx_sym("s:x"),
       {{"s:x", fx_add(fx_sym("s:y"), fx_num(1))}, {"s:y", fx_num(2)}},
       "3"},
      {"multiples of pi", fx_add(fx_div(fx_pi(), fx_num(2)), fx_div(fx_pi(), fx_num(2))), {}, "pi"},
      {"sine at a multiple of pi", fx_call("sin", fx_div(fx_mul(fx_num(7), fx_pi()), fx_num(6))), {}, "-1/2"},
      {"exp of a multiple of a logarithm", fx_call("exp", fx_mul(fx_num(3), log_of(fx_num(2)))), {}, "8"},
      {"a square root kept", fx_mul(fx_call("sqrt", fx_num(8)), fx_e()), {}, "(2 * (sqrt(2) * e))"},
      {"negation", fx_neg(fx_call("sqrt", fx_num(2))), {}, "-(sqrt(2))"},
      {"integer power", fx_ipow(fx_frac("2", "3"), -2), {}, "9/4"},
      {"log 8 over log 2", fx_div(log_of(fx_num(8)), log_of(fx_num(2))), {}, "3"},
      {"log 1/8 over log 2", fx_div(log_of(fx_frac("1", "8")), log_of(fx_num(2))), {}, "-3"},
      {"log 8 over log 3", fx_div(log_of(fx_num(8)), log_of(fx_num(3))), {}, "(log(8) / log(3))"},
      {"log 2 over log 1",
       fx_div(log_of(fx_num(2)), log_of(fx_num(1))),
       {},
       "undefined_expression: Division by zero is undefined."},
      {"real power with an integer exponent", fx_rpow(fx_num(2), fx_num(3)), {}, "8"},
      {"real power kept", fx_rpow(fx_num(2), fx_frac("1", "2")), {}, "(2 ** 1/2)"},
      {"real power of zero",
       fx_rpow(fx_num(0), fx_frac("1", "2")),
       {},
       "undefined_expression: Real exponentiation requires a positive base."},
      {"real power of an undecided base",
       fx_rpow(fx_call("sin", fx_num(1)), fx_num(2)),
       {},
       "undefined_expression: Real exponentiation requires a positive base."},
      {"measurement",
       fe::Approximate{rational_one(), rational_one()},
       {},
       "approximate_input: This measured input supports numerical evaluation; an exact premise is unavailable."},
      {"unbound prefixed symbol", fx_sym("s:x"), {}, "missing_input: Supply a value for x."},
      {"unbound plain symbol", fx_sym("y"), {{"s:y", fx_num(1)}}, "missing_input: Supply a value for y."},
      {"call of a named function",
       fe::FunctionCall{"f:g", fe::Approximate{rational_one(), rational_one()}},
       {},
       "missing_definition: Resolve the captured definition of g."},
      {"symbol bound to itself", fx_sym("x"), {{"x", fx_sym("x")}}, depth_limit},
      {"symbols bound to each other", fx_sym("x"), {{"x", fx_sym("y")}, {"y", fx_sym("x")}}, depth_limit},
      {"left failure first", fx_add(fx_sym("a"), fx_sym("b")), {}, "missing_input: Supply a value for a."},
      {"unknown function", fx_call("ln", fx_num(1)), {}, "invalid_function: Unknown elementary function."},
  };
  for (const EvalCase& test : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(eval_text(functions_evaluate_exact(test.expression, test.bindings, budget)), test.expected) << test.name;
  }
}

// Wraps 1 in the given number of negations, which puts the leaf at a depth equal to the count. An
// even count evaluates back to 1.
FunctionExpr negations_of_one(int count) {
  FunctionExpr value = fx_num(1);
  for (int i = 0; i < count; ++i) value = fx_neg(std::move(value));
  return value;
}

// Tests both sides of the limit, so that an off-by-one change in the comparison is caught.
TEST(FunctionsEvaluateExact, DepthLimit) {
  ComputationBudget budget = start_computation_budget();
  // 64 nodes above the leaf put it at depth 64, the deepest evaluated.
  EXPECT_EQ(eval_text(functions_evaluate_exact(negations_of_one(64), {}, budget)), "1");
  // One more negation moves the leaf to depth 65. Its failure comes back through all the enclosing
  // negations unchanged.
  EXPECT_EQ(eval_text(functions_evaluate_exact(negations_of_one(65), {}, budget)),
            "computation_limit: The expression exceeds its depth limit.");
}

// The count depends on a symbol and its bound expression being separate nodes, each with a step of
// its own.
TEST(FunctionsEvaluateExact, OneStepPerNodeAndCancel) {
  ComputationBudget budget = start_computation_budget();
  ASSERT_TRUE(functions_evaluate_exact(fx_add(fx_num(1), fx_sym("x")), {{"x", fx_num(2)}}, budget).has_value());
  // The sum, the rational, the symbol and its bound expression.
  EXPECT_EQ(budget.steps, 4u);
  // The same budget goes on to the second half: with the flag set, even a lone rational, which
  // needs no arithmetic, must be refused.
  budget.cancel_flag->store(true);
  EXPECT_EQ(eval_text(functions_evaluate_exact(fx_num(1), {}, budget)), "canceled: The calculation was canceled.");
}

// These failures arise before any domain is consulted. An empty piecewise is undefined even when
// the bindings are empty too, so the test for missing pieces has to stay ahead of the test for
// missing bindings.
TEST(FunctionsEvaluateExact, PiecewiseChecksBeforeMembership) {
  const Piece first{"x", eval_whole_line(), fx_num(1)};
  // Uses an argument that no row binds. Placed ahead of a piece that would match x = 0, it still
  // ends the evaluation, because a piece without a bound argument is not skipped.
  const Piece unbound{"t", eval_whole_line(), fx_num(2)};
  struct PiecewiseCase {
    const char* name;
    fe::Piecewise node;
    FunctionBindings bindings;
    std::string expected;
  };
  const PiecewiseCase cases[] = {
      {"no cases, empty bindings", fe::Piecewise{}, {}, "undefined_expression: No piece defines this input."},
      {"empty bindings", fe::Piecewise{{first}}, {}, "missing_input: Supply the piecewise input."},
      {"unbound case argument",
       fe::Piecewise{{unbound, first}},
       {{"x", fx_num(0)}},
       "missing_input: Supply the piecewise input."},
  };
  for (const PiecewiseCase& test : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(eval_text(functions_evaluate_exact(test.node, test.bindings, budget)), test.expected) << test.name;
  }
}

// Until exact domain membership is decided, every membership is undecided:
// the nodes that need one are refused, after their inputs are evaluated.
// Pieces, compositions and restrictions choose by exact membership: inside
// goes on, outside is undefined, and an order that cannot be settled is
// refused rather than guessed.
TEST(FunctionsEvaluateExact, MembershipChoosesAndRefuses) {
  // Open at 0, while the next domain includes 0, so the two cover the line without overlapping.
  const RealDomain negatives{{Interval{std::nullopt, fx_num(0), false, false}}, {}, {}};
  const RealDomain non_negatives{{Interval{fx_num(0), std::nullopt, true, false}}, {}, {}};
  // Its upper end is sqrt 2 + sqrt 2, which exact comparison cannot order
  // against 2 sqrt 2.
  const RealDomain undecided_end{
      {Interval{fx_num(0), fx_add(fx_call("sqrt", fx_num(2)), fx_call("sqrt", fx_num(2))), true, false}}, {}, {}};
  // The second piece squares its input so that the choice shows in the result: 2 gives 4 and -3
  // gives 3. With x in place of the square, a wrong choice would be harder to tell from a right
  // one.
  const FunctionExpr absolute = fe::Piecewise{{Piece{"x", negatives, fx_neg(fx_sym("x"))},
                                               Piece{"x", non_negatives, fx_ipow(fx_sym("x"), 2)}}};
  // Equal in value to the upper end of undecided_end, but written as a product instead of a sum.
  // This is what leaves the membership open.
  const FunctionExpr two_sqrt_two = fx_mul(fx_num(2), fx_call("sqrt", fx_num(2)));
  // The input -1 lies in both the whole line and the negatives, which produces the overlap. For
  // the composition with -1, the expected text is the domain failure and not the square root's
  // own, so membership must be tested before the body is evaluated. A restriction lists its value
  // first and its tested input second: with value 1, the input -2 passes and the result is 1,
  // while the input 2 is refused.
  const EvalCase cases[] = {
      {"the negative piece", absolute, {{"x", fx_num(-3)}}, "3"},
      {"the other piece", absolute, {{"x", fx_num(2)}}, "4"},
      {"no piece", fe::Piecewise{{Piece{"x", negatives, fx_num(1)}}}, {{"x", fx_num(5)}},
       "undefined_expression: No piece defines this input."},
      {"overlapping pieces", fe::Piecewise{{Piece{"x", eval_whole_line(), fx_num(1)}, Piece{"x", negatives, fx_num(2)}}},
       {{"x", fx_num(-1)}}, "overlapping_pieces: Piecewise domains overlap."},
      {"an undecided piece", fe::Piecewise{{Piece{"x", undecided_end, fx_num(1)}}}, {{"x", two_sqrt_two}},
       "membership_unavailable: Piece membership is unresolved."},
      {"a composition inside", fe::Applied{"t", fx_num(2), fx_call("sqrt", fx_sym("t")), non_negatives}, {},
       "sqrt(2)"},
      {"a composition outside", fe::Applied{"t", fx_num(-1), fx_call("sqrt", fx_sym("t")), non_negatives}, {},
       "undefined_expression: The inner output is outside the outer function domain."},
      {"an undecided composition", fe::Applied{"t", two_sqrt_two, fx_sym("t"), undecided_end}, {},
       "membership_unavailable: The composition domain condition is unresolved."},
      {"the composition input fails first", fe::Applied{"t", fx_sym("z"), fx_sym("t"), eval_whole_line()}, {},
       "missing_input: Supply a value for z."},
      {"a restriction inside", fe::Restricted{fx_num(1), fx_num(-2), negatives}, {}, "1"},
      {"a restriction outside", fe::Restricted{fx_num(1), fx_num(2), negatives}, {},
       "undefined_expression: A defining input is outside its required domain."},
      {"an undecided restriction", fe::Restricted{fx_num(1), two_sqrt_two, undecided_end}, {},
       "membership_unavailable: The defining domain condition is unresolved."},
  };
  for (const EvalCase& test : cases) {
    // Membership tests draw on the budget as well, so each row starts with its own.
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(eval_text(functions_evaluate_exact(test.expression, test.bindings, budget)), test.expected)
        << test.name;
  }
}

}  // namespace
}  // namespace kelvra::core::exact_eval_test

/*
 * Checks both conversions against expected trees built by hand or read from text, and compares
 * refusals by code and exact sentence, so rewording a message breaks a test here. The inlining
 * tests share one small group and pass its workspace and scope together. Each run starts with an
 * empty name stack and a fresh budget, because the walk writes to both. Failures are labelled with
 * the case's name or its expected message.
 */
#include "app/group_links/function_notation.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/testing/connected_groups.h"
#include "core/functions/function_builders.h"
#include "core/functions/testing/read_values.h"

namespace kelvra::app {
namespace {

using core::Expr;
using core::FunctionExpr;
using core::functions_make_symbol;
using core::testing::fx_read;

// Whole numbers only, handed over as decimal text above a denominator of 1: 30 becomes "30" over
// "1".
Expr rational(std::int64_t value) {
  return core::expr::Rational{core::rational_from_parts(std::to_string(value), "1").value()};
}
Expr symbol(std::string id) { return core::expr::Symbol{std::move(id)}; }
Expr absolute(Expr value) { return core::expr::Absolute{std::move(value)}; }
Expr root(Expr value) { return core::expr::Root{std::move(value)}; }

TEST(FunctionNotation, ScalarExpressionsConvertThroughTheFoldingConstructors) {
  using namespace core::function_expr;
  struct Case {
    const char* name;
    Expr scalar;
    FunctionExpr expected;
  };
  // A product of several factors nests in pairs from the left, so 2, x, y gives (2·x)·y, and
  // another grouping would fail the comparison. Folding drops a zero term, a divisor of 1 and a
  // pair of negations. A sum without terms is 0 and a product without factors is 1. A call keeps
  // its scoped name while its argument is converted.
  const Case cases[] = {
      {"product 2 x y", core::expr::Multiply{{rational(2), symbol("x"), symbol("y")}},
       Multiply{FunctionExpr{Multiply{fx_read("2"), functions_make_symbol("x")}}, functions_make_symbol("y")}},
      {"sum x 0", core::expr::Add{{symbol("x"), rational(0)}}, functions_make_symbol("x")},
      {"empty sum", core::expr::Add{}, core::functions_zero()},
      {"empty product", core::expr::Multiply{}, core::functions_one()},
      {"double negation", core::expr::Negate{Expr{core::expr::Negate{symbol("x")}}}, functions_make_symbol("x")},
      {"over one", core::expr::Divide{symbol("x"), rational(1)}, functions_make_symbol("x")},
      {"call", core::expr::Call{"S:f", core::expr::IntegerPower{symbol("x"), 2}},
       FunctionCall{"S:f", FunctionExpr{IntegerPower{functions_make_symbol("x"), 2}}}},
  };
  for (const Case& c : cases) {
    auto converted = convert_scalar_to_function_expr(c.scalar);
    // The assertion has to come before the dereference below, which is undefined on a failed
    // result. The streamed text is evaluated only when the assertion fails, so error() is not read
    // on a success.
    ASSERT_TRUE(converted) << c.name << ": " << converted.error().message;
    EXPECT_EQ(*converted, c.expected) << c.name;
  }
}

TEST(FunctionNotation, StepCheckerNotationsAreRefusedFirstLeftToRight) {
  struct Case {
    Expr scalar;
    const char* message;
  };
  // The sum and the quotient each hold two refused notations, which fixes the order of the walk:
  // in x + |x| + √x the absolute value is met first, and in √x / |x| the numerator's root is.
  // Factorials and constants share the general sentence.
  const Case cases[] = {
      {absolute(symbol("x")), "An absolute value is read by the step checker only."},
      {root(symbol("x")), "A square root is read by the step checker only."},
      {core::expr::Add{{symbol("x"), absolute(symbol("x")), root(symbol("x"))}},
       "An absolute value is read by the step checker only."},
      {core::expr::Divide{root(symbol("x")), absolute(symbol("x"))}, "A square root is read by the step checker only."},
      {core::expr::Common{true, {rational(4), rational(6)}}, "mmc and mdc are read by the step checker only."},
      {core::expr::Trig{"sen", rational(30)}, "A function of an angle is read by the step checker only."},
      {core::expr::Factorial{rational(3)}, "This notation is read by the step checker only."},
      {core::expr::Constant{"pi"}, "This notation is read by the step checker only."},
  };
  for (const Case& c : cases) {
    auto converted = convert_scalar_to_function_expr(c.scalar);
    ASSERT_FALSE(converted) << c.message;
    EXPECT_EQ(converted.error().code, "invalid_request");
    EXPECT_EQ(converted.error().message, c.message);
  }
}

// A group "S" whose members define f, g, h and the scalar a, as a student
// types them.
testing::ConnectedGroupBuilder function_group() {
  // The calls in the tests use the scoped form of these names, such as S:f for f. The member a is
  // a value, not a function, and the refusal test relies on that.
  testing::ConnectedGroupBuilder builder;
  builder.member("f", "f(x) = 3").bind("f", "f");
  builder.member("g", "g(x) = x + 1").bind("g", "g");
  builder.member("a", "a := 2").bind("a", "a");
  return builder;
}

// Builds the node directly without consulting a group, so a test can also call a name that has no
// binding, such as S:u.
FunctionExpr call(std::string name, FunctionExpr argument) {
  return core::function_expr::FunctionCall{std::move(name), std::move(argument)};
}

TEST(FunctionNotation, BoundCallsAreInlinedKeepingTheArgument) {
  testing::ConnectedGroupBuilder builder = function_group();
  struct Case {
    const char* name;
    FunctionExpr expression;
    FunctionExpr expected;
  };
  const FunctionExpr one_over_t = fx_read("1/t");
  // With f(x) = 3, f(1/t) becomes 0·(1/t) + 3. A bare 3 would have a value at t = 0, where the
  // call has none. For g(1) the argument is the constant 1, so the zero product folds away and
  // only the body 1 + 1 is left. An expression without calls comes back equal to itself.
  const Case cases[] = {
      // The zero product keeps the argument's domain in the body.
      {"f(1/t)", call("S:f", one_over_t),
       core::functions_make_add(core::functions_make_multiply(core::functions_zero(), one_over_t), fx_read("3"))},
      {"g(1)", call("S:g", fx_read("1")), core::functions_make_add(fx_read("1"), fx_read("1"))},
      {"no calls", fx_read("x^2 + 1"), fx_read("x^2 + 1")},
  };
  for (const Case& c : cases) {
    core::ComputationBudget budget = core::start_computation_budget();
    std::vector<std::string> stack;
    auto inlined = inline_bound_function_calls(c.expression, builder.workspace, builder.group(), stack, budget);
    ASSERT_TRUE(inlined) << c.name << ": " << inlined.error().message;
    EXPECT_EQ(*inlined, c.expected) << c.name;
    // A name left on the stack would look like a call still in progress, and a later run sharing
    // the stack could report a cycle that is not there.
    EXPECT_TRUE(stack.empty()) << c.name;
  }
  // One expansion per node visited: x^2 + 1 has four.
  core::ComputationBudget budget = core::start_computation_budget();
  std::vector<std::string> stack;
  ASSERT_TRUE(inline_bound_function_calls(fx_read("x^2 + 1"), builder.workspace, builder.group(), stack, budget));
  // The four are the sum, the power, x and the 1. The exponent is a plain integer inside the power
  // node and is not charged.
  EXPECT_EQ(budget.definition_nodes, 4u);
}

TEST(FunctionNotation, InliningRefusals) {
  testing::ConnectedGroupBuilder builder = function_group();
  // p and q call each other. Inlining p puts p on the stack, its body adds q, and q's body asks
  // for p again, which is already there. The message lists the stack as it stands, p → q, without
  // repeating p.
  builder.member("p", "p(x) = q(x)").bind("p", "p");
  builder.member("q", "q(x) = p(x) + 1").bind("q", "q");
  // A binding whose provider left the group.
  builder.group().bindings.push_back(ScopeBinding{"S:r", "gone"});
  struct Case {
    FunctionExpr expression;
    const char* code;
    const char* message;
  };
  // The cases stop at different points: S:p in the body of q, S:a at a member that is no function,
  // S:u at a name without a binding, and S:r at a binding whose item is not among the members.
  const Case cases[] = {
      {call("S:p", fx_read("1")), "definition_cycle", "Function cycle: p → q."},
      {call("S:a", fx_read("1")), "invalid_request", "This binding must name a function."},
      {call("S:u", fx_read("1")), "invalid_request", "Confirm the function binding in the shared group."},
      {call("S:r", fx_read("1")), "missing_dependency", "The chosen function definition was removed."},
  };
  for (const Case& c : cases) {
    core::ComputationBudget budget = core::start_computation_budget();
    std::vector<std::string> stack;
    // Inside a sum, so the walk has to reach the call.
    const FunctionExpr inside = core::functions_make_add(fx_read("x"), c.expression);
    auto inlined = inline_bound_function_calls(inside, builder.workspace, builder.group(), stack, budget);
    ASSERT_FALSE(inlined) << c.message;
    EXPECT_EQ(inlined.error().code, c.code);
    EXPECT_EQ(inlined.error().message, c.message);
  }
}

TEST(FunctionNotation, ExpansionsAreBounded) {
  testing::ConnectedGroupBuilder builder = function_group();
  core::ComputationBudget budget = core::start_computation_budget();
  // Starts with the whole allowance used up, so the single node of x is the 1,025th expansion and
  // is refused. This avoids building an expression of over a thousand nodes.
  budget.definition_nodes = 1'024;
  std::vector<std::string> stack;
  auto inlined = inline_bound_function_calls(fx_read("x"), builder.workspace, builder.group(), stack, budget);
  ASSERT_FALSE(inlined);
  EXPECT_EQ(inlined.error().code, "computation_limit");
  EXPECT_EQ(inlined.error().message, "Definition expansion exceeds 1,024 nodes.");
}

}  // namespace
}  // namespace kelvra::app

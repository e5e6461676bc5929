/*
 * Builds small expression trees and domains by hand and checks the floating-point evaluator, the
 * numeric membership test and the ordering of exact roots against known doubles, failure codes and
 * messages. Most evaluation tests go through one helper that hands each expression a fresh visit
 * counter. The tests of limits and counting own the counter instead, because what one call leaves
 * on it decides how the next one ends. Tables of named rows carry most cases, and the row's name
 * is put on the trace so that a failing row can be found.
 */
#include "core/functions/numeric_eval.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/numeric_domains.h"

namespace kelvra::core::numeric_eval_test {
namespace {

namespace fe = function_expr;
using namespace kelvra::core::testing;



// The counter starts at zero on each call and is then dropped, so no row can use up the budget of
// a later one. Tests that need to see the count call the evaluator directly.
MathOutcome<double> evaluate(const FunctionExpr& expression, const NumericBindings& bindings = {}) {
  std::uint64_t visits = 0;
  return functions_evaluate_numeric(expression, bindings, visits);
}

// One row that must succeed. `expected` is compared with a tolerance of a few units in the last
// place, so a row does not pin the last bit of a library function.
struct ValueCase {
  const char* name;
  FunctionExpr expression;
  NumericBindings bindings;
  double expected;
};

TEST(FunctionsEvaluateNumeric, Values) {
  // Halving a double only lowers its exponent, so this is exactly half of the double that acos
  // returns, and doubling it again for the acos row loses nothing.
  const double half_pi = std::acos(-1.0) / 2;
  // The rows cover the node kinds that need no domain. The arithmetic row, for example, is (3·3 +
  // (−1)) / 4 = 2 with x bound to 3, and zero cubed passes because a zero base is refused only for
  // exponents of 0 or below.
  const ValueCase cases[] = {
      {"third", fx_frac("1", "3"), {}, 1.0 / 3},
      {"approximate ignores precision", fe::Approximate{rational_from_parts("5", "4").value(), rational_one()}, {}, 1.25},
      {"pi", fx_pi(), {}, 3.141592653589793},
      {"e", FunctionExpr{fe::E{}}, {}, 2.718281828459045},
      {"symbol", fx_sym("s:x"), {{"s:x", -2.5}}, -2.5},
      {"arithmetic", fx_div(fx_add(fx_mul(fx_num(3), fx_sym("x")), fx_neg(fx_num(1))), fx_num(4)), {{"x", 3}}, 2.0},
      {"zero cubed", fx_ipow(fx_num(0), 3), {}, 0.0},
      {"negative integer power", fx_ipow(fx_num(-2), -3), {}, -0.125},
      {"real power", fx_rpow(fx_num(2), fx_frac("1", "2")), {}, std::sqrt(2.0)},
      {"sqrt", fx_call("sqrt", fx_num(9)), {}, 3.0},
      {"abs", fx_call("abs", fx_num(-4)), {}, 4.0},
      {"log", fx_call("log", FunctionExpr{fe::E{}}), {}, 1.0},
      {"exp", fx_call("exp", fx_num(0)), {}, 1.0},
      {"sin", fx_call("sin", fx_sym("x")), {{"x", 0.5}}, std::sin(0.5)},
      {"cos", fx_call("cos", fx_num(0)), {}, 1.0},
      {"atan", fx_call("atan", fx_num(1)), {}, std::atan(1.0)},
      {"asin", fx_call("asin", fx_num(1)), {}, half_pi},
      {"acos", fx_call("acos", fx_num(-1)), {}, 2 * half_pi},
      // The float nearest π/2 is not π/2: its tangent is large but finite.
      {"tan near a pole", fx_call("tan", fx_sym("x")), {{"x", half_pi}}, std::tan(half_pi)},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto value = evaluate(c.expression, c.bindings);
    // An assertion rather than an expectation, since the next check dereferences the value. It
    // ends the whole test at the first row that fails, so later rows are then not run.
    ASSERT_TRUE(value) << value.error();
    EXPECT_DOUBLE_EQ(*value, c.expected);
  }
}

// One row that must fail. The message is compared as well as the code, because one code covers
// several causes: a zero divisor, a zero base and a non-positive real base all give
// undefined_expression.
struct FailureCase {
  const char* name;
  FunctionExpr expression;
  NumericBindings bindings;
  std::string code;
  std::string message;
};

// The message of the finiteness check that follows every node. Domain errors, overflow and a NaN
// binding all end in it, since the evaluator has no separate test for a negative square root or a
// logarithm of zero.
constexpr const char* kNonFinite = "The numerical value is undefined or outside finite machine range.";

TEST(FunctionsEvaluateNumeric, Failures) {
  // In the product row both factors are finite, about 1e304 each, so the failure arises at the
  // multiplication itself. In the row dividing by exp(1000) it arises in the divisor, before the
  // division is tried.
  const FailureCase cases[] = {
      {"unbound symbol", fx_add(fx_num(1), fx_sym("y")), {{"x", 1}}, "missing_input", "Supply every numerical input."},
      {"one over zero", fx_div(fx_num(1), fx_num(0)), {}, "undefined_expression", "The divisor is zero."},
      {"one over minus zero", fx_div(fx_num(1), fx_neg(fx_num(0))), {}, "undefined_expression", "The divisor is zero."},
      {"zero to the zero", fx_ipow(fx_num(0), 0), {}, "undefined_expression", "This power is undefined."},
      {"zero to the minus two", fx_ipow(fx_num(0), -2), {}, "undefined_expression", "This power is undefined."},
      {"minus zero to the minus one", fx_ipow(fx_neg(fx_num(0)), -1), {}, "undefined_expression", "This power is undefined."},
      // The base is refused before the unbound exponent is looked at.
      {"real power of zero", fx_rpow(fx_num(0), fx_sym("unbound")), {}, "undefined_expression",
       "Real powers require a positive base."},
      {"real power of a negative base", fx_rpow(fx_num(-8), fx_frac("1", "3")), {}, "undefined_expression",
       "Real powers require a positive base."},
      {"sqrt of minus one", fx_call("sqrt", fx_num(-1)), {}, "numerical_unavailable", kNonFinite},
      {"log of zero", fx_call("log", fx_num(0)), {}, "numerical_unavailable", kNonFinite},
      {"asin of two", fx_call("asin", fx_num(2)), {}, "numerical_unavailable", kNonFinite},
      {"exp of 1000", fx_call("exp", fx_num(1000)), {}, "numerical_unavailable", kNonFinite},
      // An infinite child is refused where it arises, never folded back to 0.
      {"one over exp of 1000", fx_div(fx_num(1), fx_call("exp", fx_num(1000))), {}, "numerical_unavailable", kNonFinite},
      {"overflow in a product", fx_mul(fx_call("exp", fx_num(700)), fx_call("exp", fx_num(700))), {}, "numerical_unavailable",
       kNonFinite},
      {"power overflow", fx_ipow(fx_num(10), 400), {}, "numerical_unavailable", kNonFinite},
      {"bound NaN", fx_sym("x"), {{"x", std::numeric_limits<double>::quiet_NaN()}}, "numerical_unavailable", kNonFinite},
      {"unknown name", fx_call("ln", fx_num(1)), {}, "invalid_function", "Unknown function."},
      {"unknown name after its argument", fx_call("ln", fx_sym("x")), {}, "missing_input", "Supply every numerical input."},
      {"function call with its name bound", fe::FunctionCall{"f", fx_sym("x")}, {{"f", 1}, {"x", 1}},
       "missing_definition", "Resolve the function's captured definition."},
      // Left to right: the left failure wins.
      {"first failure", fx_add(fx_sym("y"), fx_div(fx_num(1), fx_num(0))), {}, "missing_input",
       "Supply every numerical input."},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto value = evaluate(c.expression, c.bindings);
    // The streamed value is read only when the assertion fails, which is exactly when there is a
    // value to read.
    ASSERT_FALSE(value) << *value;
    EXPECT_EQ(value.error().code, c.code);
    EXPECT_EQ(value.error().message, c.message);
  }
}

FunctionExpr piecewise(std::vector<Piece> cases) { return fe::Piecewise{std::move(cases)}; }
Piece piece(std::string argument, RealDomain domain, FunctionExpr value) {
  return Piece{std::move(argument), std::move(domain), std::move(value)};
}

// Covers the choice of a piece: exactly one must hold the input. None, more than one, and an
// unbound argument are separate failures.
TEST(FunctionsEvaluateNumeric, Piecewise) {
  // |x| as two pieces (-∞, 0) and [0, ∞).
  const FunctionExpr absolute = piecewise({
      piece("x", RealDomain{{fx_interval(std::nullopt, false, fx_num(0), false)}, {}, {}}, fx_neg(fx_sym("x"))),
      piece("x", RealDomain{{fx_interval(fx_num(0), true, std::nullopt, false)}, {}, {}}, fx_sym("x")),
  });
  EXPECT_EQ(evaluate(absolute, {{"x", -3}}), 3.0);
  // Zero is the shared end. The first piece is open there and the second closed, so exactly one
  // piece holds it; closing both would turn this into an overlap failure.
  EXPECT_EQ(evaluate(absolute, {{"x", 0}}), 0.0);

  // The two domains share [1,2], so x = 1 lies in both, while 0.5 and 2.5 lie in one each.
  const FunctionExpr overlapping = piecewise({piece("x", fx_closed_domain(0, 2), fx_num(1)), piece("x", fx_closed_domain(1, 3), fx_num(2))});
  const FunctionExpr gap = piecewise({piece("x", fx_closed_domain(0, 1), fx_num(1)), piece("x", fx_closed_domain(2, 3), fx_num(2))});
  // The first piece holds the input, but the second is still visited.
  const FunctionExpr second_unbound = piecewise({piece("x", fx_closed_domain(0, 1), fx_num(1)), piece("t", fx_closed_domain(2, 3), fx_num(2))});
  // The empty list is tested before the bindings are, so the same failure is expected with and
  // without an input.
  const FunctionExpr no_pieces = piecewise({});
  // The expression is held by reference, so the trees above must stay alive as named locals for as
  // long as the table is used.
  struct Case {
    const char* name;
    const FunctionExpr& expression;
    NumericBindings bindings;
    std::string code;
    std::string message;
  };
  const Case cases[] = {
      {"overlap", overlapping, {{"x", 1}}, "overlapping_pieces", "Piecewise domains overlap."},
      {"no bindings", overlapping, {}, "missing_input", "Supply the piecewise input."},
      {"argument unbound", gap, {{"y", 1}}, "missing_input", "Supply the piecewise input."},
      {"later argument unbound", second_unbound, {{"x", 0.5}}, "missing_input", "Supply the piecewise input."},
      {"in the gap", gap, {{"x", 1.5}}, "undefined_expression", "No piece defines this input."},
      {"no pieces, no bindings", no_pieces, {}, "undefined_expression", "No piece defines this input."},
      {"no pieces", no_pieces, {{"x", 1}}, "undefined_expression", "No piece defines this input."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto value = evaluate(c.expression, c.bindings);
    ASSERT_FALSE(value) << *value;
    EXPECT_EQ(value.error().code, c.code);
    EXPECT_EQ(value.error().message, c.message);
  }
  // Overlap is judged at the given input, not for the domains as a whole: 0.5 lies only in [0,2]
  // and 2.5 only in [1,3], so both still evaluate.
  EXPECT_EQ(evaluate(overlapping, {{"x", 0.5}}), 1.0);
  EXPECT_EQ(evaluate(overlapping, {{"x", 2.5}}), 2.0);
}

TEST(FunctionsEvaluateNumeric, AppliedAndRestricted) {
  // (t ↦ t² + x on [0, ∞)) applied to x + 1: the body's t is the input, its x
  // the outer binding.
  const FunctionExpr applied = fe::Applied{"t", fx_add(fx_sym("x"), fx_num(1)), fx_add(fx_ipow(fx_sym("t"), 2), fx_sym("x")),
                                           RealDomain{{fx_interval(fx_num(0), true, std::nullopt, false)}, {}, {}}};
  // The input is 2 + 1 = 3, which [0, ∞) admits, and the body gives 3² + 2 = 11.
  EXPECT_EQ(evaluate(applied, {{"x", 2}}), 11.0);
  // The binding replaces an outer value of the same id inside the body.
  const FunctionExpr shadowing = fe::Applied{"x", fx_num(3), fx_mul(fx_sym("x"), fx_sym("x")), fx_all_reals()};
  // The body sees 3, giving 9; reading the outer binding would give 100.
  EXPECT_EQ(evaluate(shadowing, {{"x", 10}}), 9.0);
  // The input is −2 + 1 = −1. The body alone would give the finite value (−1)² − 2 = −1, so only
  // the domain test can refuse it.
  const auto outside = evaluate(applied, {{"x", -2}});
  ASSERT_FALSE(outside);
  EXPECT_EQ(outside.error(), math_error_with_code("undefined_expression",
                                                  "The inner output is outside the outer function domain."));

  // √x defined for x in (0, ∞).
  const FunctionExpr restricted = fe::Restricted{fx_call("sqrt", fx_sym("x")), fx_sym("x"),
                                                 RealDomain{{fx_interval(fx_num(0), false, std::nullopt, false)}, {}, {}}};
  EXPECT_EQ(evaluate(restricted, {{"x", 4}}), 2.0);
  // The square root of 0 is a finite 0, so the refusal can come only from the open end of the
  // restriction.
  const auto refused = evaluate(restricted, {{"x", 0}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(),
            math_error_with_code("undefined_expression", "A defining input is outside its required domain."));
}

// Wraps `inner` in `count` negations, which puts it at depth `count` below the root. An even count
// keeps the value and an odd one flips its sign, so the tests that expect a value use 62 or 64.
FunctionExpr nested_negations(int count, FunctionExpr inner) {
  for (int i = 0; i < count; ++i) inner = fx_neg(std::move(inner));
  return inner;
}

TEST(FunctionsEvaluateNumeric, VisitAndDepthLimits) {
  const MathError limit =
      math_error_with_code("computation_limit", "Numerical sampling reached its node budget.");
  const NumericBindings none;

  std::uint64_t visits = 0;
  EXPECT_EQ(functions_evaluate_numeric(fx_add(fx_num(1), fx_mul(fx_num(2), fx_sym("x"))), {{"x", 1}}, visits), 3.0);
  // One visit per node: the sum, 1, the product, 2 and x.
  EXPECT_EQ(visits, 5u);

  // The counter is raised before it is compared, and the limit itself is still allowed. This call
  // therefore takes the last visit, and the next one goes over.
  visits = kNumericVisitLimit - 1;
  EXPECT_EQ(functions_evaluate_numeric(fx_num(7), none, visits), 7.0);
  EXPECT_EQ(visits, kNumericVisitLimit);
  EXPECT_EQ(functions_evaluate_numeric(fx_num(7), none, visits), std::unexpected(limit));
  // A counter at its maximum stays spent instead of wrapping to zero.
  visits = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(functions_evaluate_numeric(fx_num(7), none, visits), std::unexpected(limit));
  EXPECT_EQ(visits, std::numeric_limits<std::uint64_t>::max());

  // The constant inside 64 negations sits at depth 64; inside 65 at depth 65.
  visits = 0;
  EXPECT_EQ(functions_evaluate_numeric(nested_negations(64, fx_num(5)), none, visits), 5.0);
  visits = 0;
  EXPECT_EQ(functions_evaluate_numeric(nested_negations(65, fx_num(5)), none, visits), std::unexpected(limit));
  visits = 0;
  EXPECT_EQ(functions_evaluate_numeric_node(fx_num(5), none, visits, kNumericDepthLimit), 5.0);
  EXPECT_EQ(functions_evaluate_numeric_node(fx_num(5), none, visits, kNumericDepthLimit + 1), std::unexpected(limit));

  // Domain bounds count on the same counter but start again at depth 0: the
  // bound -(-(-(-1/2))) of four nodes evaluates although its node sits at
  // depth 62.
  const FunctionExpr restricted = fe::Restricted{
      fx_sym("x"), fx_sym("x"),
      RealDomain{{fx_interval(nested_negations(3, fx_frac("-1", "2")), true, std::nullopt, false)}, {}, {}}};
  const FunctionExpr deep = nested_negations(62, restricted);
  visits = 0;
  // The bound is −1/2 negated three times, so 1/2, and x = 1 lies above it. Continued from the
  // depth of the restriction, the four bound nodes would pass the limit of 64.
  EXPECT_EQ(functions_evaluate_numeric(deep, {{"x", 1}}, visits), 1.0);
  // 62 negations, the node, its input, the bound and its value.
  EXPECT_EQ(visits, 62u + 1u + 1u + 4u + 1u);
  // The budget runs out inside a domain test: the bound fails, so the input
  // is outside, and the next node finds the counter spent.
  visits = kNumericVisitLimit - 2;
  // The restriction and its input take the last two visits, and the bound's first node goes over
  // the limit.
  const auto spent = functions_evaluate_numeric(restricted, {{"x", 1}}, visits);
  ASSERT_FALSE(spent);
  // The membership test turns a failed bound into a plain no, so a spent budget first shows as an
  // undefined expression. Callers see computation_limit only from the next node evaluated outside
  // a domain test.
  EXPECT_EQ(spent.error().code, "undefined_expression");
  EXPECT_EQ(functions_evaluate_numeric(fx_num(1), none, visits), std::unexpected(limit));
}

TEST(DomainContainsValueNumeric, Membership) {
  const RealDomain closed_open{{fx_interval(fx_num(0), true, fx_num(1), false)}, {}, {}};
  const RealDomain open_closed{{fx_interval(fx_num(0), false, fx_num(1), true)}, {}, {}};
  const RealDomain open_unit{{fx_interval(fx_num(0), false, fx_num(1), false)}, {}, {}};
  const RealDomain point{{fx_interval(fx_num(2), true, fx_num(2), true)}, {}, {}};
  // An interval with neither end set holds every finite x, so in this domain and the next two only
  // the exclusions can refuse a value.
  const RealDomain without_zero{{Interval{}}, {fx_num(0)}, {}};
  const RealDomain without_integers{{Interval{}}, {}, {PeriodicExclusion{fx_num(0), fx_num(1)}}};
  // tan's domain: the line less π/2 + kπ.
  const RealDomain tangent{{Interval{}}, {}, {PeriodicExclusion{fx_div(fx_pi(), fx_num(2)), fx_pi()}}};
  // At x = 0 the quotient is 0/0, a NaN, which never equals zero after its whole part is removed,
  // so the point stays in the domain.
  const RealDomain zero_period{{Interval{}}, {}, {PeriodicExclusion{fx_num(0), fx_num(0)}}};
  // Bounds that fail to evaluate: the first interval admits nothing, the
  // point and the exclusion exclude nothing.
  const RealDomain failing{{fx_interval(fx_call("log", fx_num(0)), true, std::nullopt, false), fx_closed_domain(5, 6).intervals[0]},
                           {fx_sym("x")},
                           {PeriodicExclusion{fx_num(0), fx_div(fx_num(1), fx_num(0))}}};
  // The open upper end is the evaluator's own π. The row at acos(−1) expects it to equal that
  // double exactly and so to be left out.
  const RealDomain two_intervals{{fx_interval(std::nullopt, false, fx_num(-1), true), fx_interval(fx_num(1), true, fx_pi(), false)},
                                 {},
                                 {}};
  struct Case {
    const char* name;
    const RealDomain& domain;
    double x;
    bool expected;
  };
  const RealDomain line = fx_all_reals();
  // No intervals at all means nothing is held, in contrast to one interval without ends, which is
  // the whole line.
  const RealDomain empty;
  const double half_pi = std::acos(-1.0) / 2;
  // For the periodic rows the test looks for a whole quotient (x − offset) / period. At 3π/2 it is
  // (3π/2 − π/2) / π = 1, so x is excluded; with integers excluded, 3.5 leaves a fraction of 0.5
  // and stays.
  const Case cases[] = {
      {"line", line, -1e300, true},
      {"empty", empty, 0, false},
      {"[0,1) at 0", closed_open, 0, true},
      {"[0,1) at 1", closed_open, 1, false},
      {"(0,1] at 1", open_closed, 1, true},
      {"(0,1] at 0", open_closed, 0, false},
      {"(0,1) at 0.5", open_unit, 0.5, true},
      {"(0,1) below", open_unit, -0.5, false},
      {"[2,2] at 2", point, 2, true},
      {"[2,2] beside", point, std::nextafter(2.0, 3.0), false},
      {"R less 0 at 0", without_zero, 0, false},
      {"R less 0 at -0", without_zero, -0.0, false},
      {"R less 0 at 1", without_zero, 1, true},
      {"integers excluded at 3", without_integers, 3.0, false},
      {"integers excluded at -3", without_integers, -3.0, false},
      {"integers excluded at 3.5", without_integers, 3.5, true},
      {"tan at π/2", tangent, half_pi, false},
      {"tan at 3π/2", tangent, 3 * half_pi, false},
      {"tan at 1", tangent, 1.0, true},
      {"zero period", zero_period, 0, true},
      {"failing bounds at 0", failing, 0, false},
      {"failing bounds at 5.5", failing, 5.5, true},
      {"second interval", two_intervals, 3, true},
      {"between intervals", two_intervals, 0, false},
      {"first interval's closed end", two_intervals, -1, true},
      {"second interval's open end", two_intervals, std::acos(-1.0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t visits = 0;
    EXPECT_EQ(domain_contains_value_numeric(c.domain, c.x, visits), c.expected);
  }
}

TEST(DomainContainsValueNumeric, SharesTheCounter) {
  // Each end and the point are one node each; the first interval holds 0.5,
  // so the second is never looked at.
  const RealDomain domain{{fx_closed_domain(0, 1).intervals[0], fx_closed_domain(2, 3).intervals[0]}, {fx_num(5)}, {}};
  // Starting at 10 shows that the test adds to the caller's counter rather than resetting it: two
  // ends and one point make 13. Looking at the second interval as well would make 15.
  std::uint64_t visits = 10;
  EXPECT_TRUE(domain_contains_value_numeric(domain, 0.5, visits));
  EXPECT_EQ(visits, 13u);
  // With the counter spent every bound fails: nothing is admitted.
  visits = kNumericVisitLimit;
  EXPECT_FALSE(domain_contains_value_numeric(domain, 0.5, visits));
}

// The comparison serves as a sort predicate, so it must be a strict order: an expression never
// comes before itself.
TEST(NumericOrderBefore, SortsRootsByValue) {
  const FunctionExpr minus_one = fx_num(-1);
  const FunctionExpr one = fx_num(1);
  const FunctionExpr root_two = fx_call("sqrt", fx_num(2));
  const FunctionExpr unevaluable = fx_call("sqrt", fx_num(-1));
  const FunctionExpr half = fx_frac("1", "2");
  std::vector<FunctionExpr> roots{one, root_two, minus_one};
  std::ranges::sort(roots, numeric_order_before);
  EXPECT_EQ(roots, (std::vector<FunctionExpr>{minus_one, one, root_two}));
  // The root that cannot be evaluated sorts where 0 would.
  roots = {one, half, unevaluable, minus_one};
  // With 1/2 in the list the place of the failed root is certain: it counts as 0, between −1 and
  // 1/2.
  std::ranges::sort(roots, numeric_order_before);
  EXPECT_EQ(roots, (std::vector<FunctionExpr>{minus_one, unevaluable, half, one}));

  const FunctionExpr minus_zero = fx_neg(fx_num(0));
  // The two zeros are equal as doubles but not in this order: the integer key of −0 is −1 and that
  // of +0 is 0.
  EXPECT_TRUE(numeric_order_before(minus_zero, fx_num(0)));
  EXPECT_FALSE(numeric_order_before(fx_num(0), minus_zero));
  EXPECT_FALSE(numeric_order_before(root_two, root_two));
  // About −1e304 against −1. Among negative values the larger magnitude must sort first, the
  // reverse of how their raw bits compare as signed integers.
  EXPECT_TRUE(numeric_order_before(fx_neg(fx_call("exp", fx_num(700))), minus_one));
  EXPECT_FALSE(numeric_order_before(fx_call("exp", fx_num(700)), fx_num(2)));
}

}  // namespace
}  // namespace kelvra::core::numeric_eval_test

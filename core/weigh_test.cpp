#include "core/weigh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace kelvra::core::weigh_test {
namespace {

const MathError kExpansionLimitError{
    "computation_limit",
    "This expression requires more symbolic expansion than the current notebook supports."};
const MathError kInvalidDivision{"invalid_expression", "Division by zero is undefined."};
const MathError kUndefinedDivision{"undefined_expression", "Division by zero is undefined."};
const MathError kZeroToZero{"undefined_expression", "Zero to the zero power is unresolved."};
const MathError kNegativeTargetPower{"variable_denominator",
                                     "Negative target powers require a later rational-function "
                                     "operation."};
const MathError kVariableDenominator{"variable_denominator",
                                     "This operation requires a denominator independent of the "
                                     "target; its nonzero condition is retained."};
const MathError kAbsoluteUnavailable{
    "absolute_unavailable", "An absolute value of the unknown is weighed by the rational forms."};
const MathError kTrigWithoutValue{
    "needs_context",
    "A function of an angle that is not 0°, 30°, 45°, 60° or 90° is worth only itself."};
const MathError kTangentUndefined{"undefined_expression", "The tangent of 90° is not a number."};
const MathError kRootUnavailable{"root_unavailable",
                                 "Square roots are calculated by the rational forms."};
const MathError kRealValue{"real_value",
                           "This line is worth a real number, compared to within 10⁻⁹ of its "
                           "size."};
const MathError kDerivative{"needs_context", "A derivative is computed before its line is compared."};
const MathError kCall{"dependent_definition", "Function calls require the connected-definition profile."};
const MathError kDegree{"degree_unavailable",
                        "Polynomial calculation currently supports degree at most two."};
const MathError kCommonNotWhole{"common_of_whole_numbers",
                                "mmc and mdc are of whole numbers greater than zero."};
const MathError kCountNotWhole{"count_of_whole_numbers",
                               "n!, ⁿCₖ and ⁿAₖ are counted of whole numbers."};
const MathError kTooLarge{"computation_limit", "This number is too large."};
const MathError kOperationLimit{"invalid_expression",
                                "This operation exceeds the 256-bit exact integer limit."};

constexpr std::string_view kX = "s:x";
constexpr std::string_view kY = "s:y";

BoundedRational q(long numerator, long denominator = 1) {
  MathOutcome<BoundedRational> value = rational_check_bound(mpq_class(numerator, denominator));
  EXPECT_TRUE(value.has_value());
  return value ? *value : BoundedRational();
}

Expr r(long numerator, long denominator = 1) { return make_rational(q(numerator, denominator)); }
Expr x() { return make_symbol(std::string(kX)); }
Expr y() { return make_symbol(std::string(kY)); }
Expr neg(Expr value) { return expr::Negate{std::move(value)}; }
Expr add(std::vector<Expr> terms) { return expr::Add{std::move(terms)}; }
Expr mul(std::vector<Expr> factors) { return expr::Multiply{std::move(factors)}; }
Expr div(Expr numerator, Expr denominator) {
  return expr::Divide{std::move(numerator), std::move(denominator)};
}
Expr pow(Expr base, std::int32_t exponent) { return expr::IntegerPower{std::move(base), exponent}; }
Expr trig(const char* function, long degrees) { return expr::Trig{function, r(degrees)}; }
Expr fact(Expr value) { return expr::Factorial{std::move(value)}; }

TargetPolynomial poly(std::initializer_list<std::pair<std::uint32_t, BoundedRational>> terms) {
  TargetPolynomial polynomial;
  for (const auto& [power, coefficient] : terms) polynomial.terms.emplace(power, coefficient);
  return polynomial;
}

// A polynomial with the powers 0 .. count − 1, every coefficient 1.
TargetPolynomial dense(std::uint32_t count) {
  TargetPolynomial polynomial;
  for (std::uint32_t power = 0; power < count; ++power) polynomial.terms.emplace(power, q(1));
  return polynomial;
}

MathOutcome<TargetPolynomial> weigh(const Expr& expression, std::string_view target = kX,
                                    const ScalarContext& context = {}) {
  std::uint64_t counter = 0;
  return scalar_weigh_expression(expression, target, context, counter);
}

TEST(ScalarWeighExpressionTest, Polynomials) {
  const struct {
    const char* what;
    Expr expression;
    TargetPolynomial expected;
  } cases[] = {
      {"x", x(), poly({{1, q(1)}})},
      {"2x + 3", add({mul({r(2), x()}), r(3)}), poly({{0, q(3)}, {1, q(2)}})},
      {"x - x", add({x(), neg(x())}), poly({})},
      {"(x + 1)^2", pow(add({x(), r(1)}), 2), poly({{0, q(1)}, {1, q(2)}, {2, q(1)}})},
      {"(x + 1)^3", pow(add({x(), r(1)}), 3),
       poly({{0, q(1)}, {1, q(3)}, {2, q(3)}, {3, q(1)}})},
      {"empty sum", add({}), poly({})},
      {"empty product", mul({}), poly({{0, q(1)}})},
      {"(x^2 + x)/2", div(add({pow(x(), 2), x()}), r(2)), poly({{1, q(1, 2)}, {2, q(1, 2)}})},
      {"2^-2", pow(r(2), -2), poly({{0, q(1, 4)}})},
      {"(x - 1)(x + 1)", mul({add({x(), r(-1)}), add({x(), r(1)})}), poly({{0, q(-1)}, {2, q(1)}})},
      {"0^3", pow(r(0), 3), poly({})},
      {"x^0", pow(x(), 0), poly({{0, q(1)}})},
      {"|-3|", expr::Absolute{r(-3)}, poly({{0, q(3)}})},
      {"sen 210", trig("sen", 210), poly({{0, q(-1, 2)}})},
      {"tg 45", trig("tg", 45), poly({{0, q(1)}})},
      {"cos 90", trig("cos", 90), poly({})},
      {"mdc(12, 18) x", mul({expr::Common{true, {r(12), r(18)}}, x()}), poly({{1, q(6)}})},
      {"5!", fact(r(5)), poly({{0, q(120)}})},
      {"C(5, 2)", expr::Count{"comb", r(5), r(2)}, poly({{0, q(10)}})},
      // Counts past the 256-bit bound travel exact into the operation that
      // takes them in; only its result has to fit.
      {"1000!/999!", div(fact(r(1000)), fact(r(999))), poly({{0, q(1000)}})},
      {"-100!/98!", div(neg(fact(r(100))), fact(r(98))), poly({{0, q(-9900)}})},
      {"|-100!|/98!", div(expr::Absolute{neg(fact(r(100)))}, fact(r(98))), poly({{0, q(9900)}})},
      // 57! is within the bound and 58! is not.
      {"57!·x/58!", div(mul({fact(r(57)), x()}), fact(r(58))), poly({{1, q(1, 58)}})},
      {"(x + 1)/57!·58!", mul({div(add({x(), r(1)}), fact(r(57))), fact(r(58))}),
       poly({{0, q(58)}, {1, q(58)}})},
      {"C(1000, 500)/C(1000, 501)",
       div(expr::Count{"comb", r(1000), r(500)}, expr::Count{"comb", r(1000), r(501)}),
       poly({{0, q(501, 500)}})},
      {"2 + 100!/100!", add({r(2), div(fact(r(100)), fact(r(100)))}), poly({{0, q(3)}})},
      {"(100!)^0", pow(fact(r(100)), 0), poly({{0, q(1)}})},
      {"mdc(7, 100!)", expr::Common{true, {r(7), fact(r(100))}}, poly({{0, q(7)}})},
  };
  for (const auto& c : cases) {
    MathOutcome<TargetPolynomial> weighed = weigh(c.expression);
    ASSERT_TRUE(weighed.has_value()) << c.what << ": " << weighed.error();
    EXPECT_EQ(*weighed, c.expected) << c.what;
  }
}

TEST(ScalarWeighExpressionTest, SymbolsTakeTheTargetOrTheirContextValue) {
  const ScalarContext with_y{{"s:y", q(5)}};
  ASSERT_TRUE(weigh(y(), kX, with_y).has_value());
  EXPECT_EQ(*weigh(y(), kX, with_y), poly({{0, q(5)}}));

  MathOutcome<TargetPolynomial> missing = weigh(y());
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(),
            (MathError{"needs_context", "Supply a value for y or choose it as the target."}));

  // The target wins over a context value for the same id.
  const ScalarContext with_x{{"s:x", q(7)}};
  EXPECT_EQ(*weigh(x(), kX, with_x), poly({{1, q(1)}}));
  // With no target every symbol needs a value.
  EXPECT_EQ(*weigh(x(), "", with_x), poly({{0, q(7)}}));
  EXPECT_FALSE(weigh(x(), "").has_value());

  // |x| in y with x = −2.
  const ScalarContext negative_x{{"s:x", q(-2)}};
  EXPECT_EQ(*weigh(expr::Absolute{x()}, kY, negative_x), poly({{0, q(2)}}));

  EXPECT_EQ(report_missing_symbol_value("w:reading:z").message,
            "Supply a value for z or choose it as the target.");
  EXPECT_EQ(report_missing_symbol_value("t").message, "Supply a value for t or choose it as the target.");
}

TEST(ScalarWeighExpressionTest, RefusalsCarryTheirCodes) {
  const struct {
    const char* what;
    Expr expression;
    MathError expected;
  } cases[] = {
      {"0^0", pow(r(0), 0), kZeroToZero},
      {"(x - x)^0", pow(add({x(), neg(x())}), 0), kZeroToZero},
      {"0^-1", pow(r(0), -1), kInvalidDivision},
      {"x^-1", pow(x(), -1), kNegativeTargetPower},
      {"x/0", div(x(), r(0)), kInvalidDivision},
      {"0/0", div(r(0), r(0)), kUndefinedDivision},
      {"(x - x)/(1 - 1)", div(add({x(), neg(x())}), add({r(1), r(-1)})), kUndefinedDivision},
      {"1/x", div(r(1), x()), kVariableDenominator},
      {"|x|", expr::Absolute{x()}, kAbsoluteUnavailable},
      {"tg 90", trig("tg", 90), kTangentUndefined},
      {"tg 270", trig("tg", 270), kTangentUndefined},
      {"sen 20", trig("sen", 20), kTrigWithoutValue},
      {"sen of 2·15", expr::Trig{"sen", mul({r(2), r(15)})}, kTrigWithoutValue},
      {"sen 45", trig("sen", 45), kRootUnavailable},
      {"root", expr::Root{r(4)}, kRootUnavailable},
      {"pi", expr::Constant{"pi"}, kRealValue},
      {"ln", expr::Real{"ln", r(2)}, kRealValue},
      {"power", expr::Power{r(2), r(1, 2)}, kRealValue},
      {"nth root", expr::NthRoot{3, r(8)}, kRealValue},
      {"derivative", expr::Derivative{x(), "s:x", 1, std::nullopt}, kDerivative},
      {"call", expr::Call{"s:f", x()}, kCall},
      {"mdc(x, 2)", expr::Common{true, {x(), r(2)}}, kCommonNotWhole},
      {"mdc(12)", expr::Common{true, {r(12)}}, kCommonNotWhole},
      {"x!", fact(x()), kCountNotWhole},
      {"(1/2)!", fact(r(1, 2)), kCountNotWhole},
      {"C(x, 2)", expr::Count{"comb", x(), r(2)}, kCountNotWhole},
      {"C(5, x)", expr::Count{"comb", r(5), x()}, kCountNotWhole},
      // A count past the bound is exact, but it never becomes a coefficient
      // itself, and arithmetic with a result past the bound is refused.
      {"58!", fact(r(58)), kOperationLimit},
      {"1000!", fact(r(1000)), kOperationLimit},
      {"1000^1000 as arr_rep", expr::Count{"arr_rep", r(1000), r(1000)}, kOperationLimit},
      {"-100!", neg(fact(r(100))), kOperationLimit},
      {"100! + 1", add({fact(r(100)), r(1)}), kOperationLimit},
      {"x · 100!", mul({x(), fact(r(100))}), kOperationLimit},
      {"1/100!", div(r(1), fact(r(100))), kOperationLimit},
      {"100!/2", div(fact(r(100)), r(2)), kOperationLimit},
      {"100!/99!^2 (a power of the count)", div(fact(r(100)), pow(fact(r(99)), 2)),
       kOperationLimit},
      {"(100!)^-1", pow(fact(r(100)), -1), kOperationLimit},
      {"100!/0", div(fact(r(100)), r(0)), kInvalidDivision},
      {"(100!)!", fact(fact(r(100))), kCountNotWhole},
      {"C(100!, 2)", expr::Count{"comb", fact(r(100)), r(2)}, kCountNotWhole},
      // mdc and mmc take the count in exactly; their accumulator is bounded.
      {"mdc(100!, 7)", expr::Common{true, {fact(r(100)), r(7)}}, kTooLarge},
      {"mmc(7, 100!)", expr::Common{false, {r(7), fact(r(100))}}, kTooLarge},
      // A failure deep inside ends the whole weighing.
      {"2 + (3 · 1/x)", add({r(2), mul({r(3), div(r(1), x())})}), kVariableDenominator},
  };
  for (const auto& c : cases) {
    MathOutcome<TargetPolynomial> weighed = weigh(c.expression);
    ASSERT_FALSE(weighed.has_value()) << c.what;
    EXPECT_EQ(weighed.error(), c.expected) << c.what;
  }
}

TEST(ScalarWeighExpressionTest, LeastCommonMultiplePastTheBound) {
  mpz_class two_to_200;
  mpz_ui_pow_ui(two_to_200.get_mpz_t(), 2, 200);
  const Expr a = make_rational(*rational_check_bound(mpq_class(two_to_200)));
  const Expr b = make_rational(*rational_check_bound(mpq_class(two_to_200 + 1)));
  MathOutcome<TargetPolynomial> weighed = weigh(expr::Common{false, {a, b}});
  ASSERT_FALSE(weighed.has_value());
  EXPECT_EQ(weighed.error(), kTooLarge);
}

TEST(ScalarWeighExpressionTest, EveryVisitIsCharged) {
  const ScalarContext none;
  // 2·x + 3: Add, Multiply, 2, x, 3 are five visits; the product 1·2 and
  // 2·x one unit each; the additions one unit per addend term.
  std::uint64_t counter = 0;
  ASSERT_TRUE(scalar_weigh_expression(add({mul({r(2), x()}), r(3)}), kX, none, counter));
  EXPECT_EQ(counter, 5u + 2u + 2u);

  // A count past the bound is charged as a polynomial of one term: nine
  // visits, the sum x + 1, the product 1·(x + 1)/57!, then two units for
  // its two terms times 58!.
  counter = 0;
  ASSERT_TRUE(scalar_weigh_expression(
      mul({div(add({x(), r(1)}), fact(r(57))), fact(r(58))}), kX, none, counter));
  EXPECT_EQ(counter, 9u + 2u + 2u + 2u);

  counter = kExpansionLimit - 1;
  EXPECT_TRUE(scalar_weigh_expression(x(), kX, none, counter).has_value());
  EXPECT_EQ(counter, kExpansionLimit);
  MathOutcome<TargetPolynomial> refused = scalar_weigh_expression(x(), kX, none, counter);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), kExpansionLimitError);
  EXPECT_EQ(counter, kExpansionLimit);

  // The visit is charged before the node is looked at: a root at the limit
  // reports the limit, not the root.
  counter = kExpansionLimit;
  refused = scalar_weigh_expression(expr::Root{r(2)}, kX, none, counter);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), kExpansionLimitError);

  // A sum too long for one counter stops on its own.
  std::vector<Expr> ones(kExpansionLimit, r(1));
  refused = weigh(add(std::move(ones)));
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), kExpansionLimitError);
}

TEST(ScalarWeighExpressionTest, RunawayPowersStopAtTheirLimits) {
  // (x + 1)^300 would need 301 terms.
  MathOutcome<TargetPolynomial> weighed = weigh(pow(add({x(), r(1)}), 300));
  ASSERT_FALSE(weighed.has_value());
  EXPECT_EQ(weighed.error().code, "computation_limit");
  // x^(2^31 − 1) · x^(2^31 − 1) · x^(2^31 − 1) leaves the 32-bit powers.
  const Expr huge = pow(x(), std::numeric_limits<std::int32_t>::max());
  weighed = weigh(mul({huge, huge, huge}));
  ASSERT_FALSE(weighed.has_value());
  EXPECT_EQ(weighed.error(), kExpansionLimitError);
  // The most negative exponent is negated without overflow: 1^(−2^31) is 1.
  weighed = weigh(pow(r(1), std::numeric_limits<std::int32_t>::min()));
  ASSERT_TRUE(weighed.has_value()) << weighed.error();
  EXPECT_EQ(*weighed, poly({{0, q(1)}}));
  // 2^1000 leaves the bound of the coefficients.
  weighed = weigh(pow(r(2), 1000));
  ASSERT_FALSE(weighed.has_value());
  EXPECT_EQ(weighed.error(), kOperationLimit);
}

TEST(TargetPolynomialTest, AddIntoKeepsTheInvariants) {
  std::uint64_t counter = 0;
  MathOutcome<TargetPolynomial> sum = target_polynomial_add_into(
      poly({{0, q(1)}, {2, q(3)}}), poly({{0, q(-1)}, {1, q(4)}, {2, q(1)}}), counter);
  ASSERT_TRUE(sum.has_value());
  EXPECT_EQ(*sum, poly({{1, q(4)}, {2, q(4)}}));
  EXPECT_EQ(counter, 3u);

  // A 257th term is refused; an existing power still adds.
  counter = 0;
  sum = target_polynomial_add_into(dense(256), poly({{256, q(1)}}), counter);
  ASSERT_FALSE(sum.has_value());
  EXPECT_EQ(sum.error(), kExpansionLimitError);
  counter = 0;
  sum = target_polynomial_add_into(dense(256), poly({{255, q(-1)}, {256, q(1)}}), counter);
  ASSERT_TRUE(sum.has_value());
  EXPECT_EQ(sum->terms.size(), 256u);
}

TEST(TargetPolynomialTest, MultiplyChargesBeforeWorking) {
  std::uint64_t counter = 0;
  MathOutcome<TargetPolynomial> product = target_polynomial_multiply(dense(200), dense(200), counter);
  ASSERT_FALSE(product.has_value());
  EXPECT_EQ(product.error(), kExpansionLimitError);
  EXPECT_EQ(counter, 0u);

  product = target_polynomial_multiply(poly({{1, q(2)}}), poly({}), counter);
  ASSERT_TRUE(product.has_value());
  EXPECT_EQ(*product, poly({}));

  // (1 + x)(1 − x): the middle terms cancel and leave no entry.
  product = target_polynomial_multiply(poly({{0, q(1)}, {1, q(1)}}), poly({{0, q(1)}, {1, q(-1)}}),
                                       counter);
  ASSERT_TRUE(product.has_value());
  EXPECT_EQ(*product, poly({{0, q(1)}, {2, q(-1)}}));
  EXPECT_EQ(counter, 4u);
}

TEST(TargetPolynomialTest, ValueAt) {
  std::uint64_t counter = 0;
  MathOutcome<BoundedRational> value =
      target_polynomial_value_at(poly({{0, q(1)}, {2, q(1)}}), q(3), counter);
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(*value, q(10));
  // Power 0: one term charge; power 2: one squaring, one product, one term.
  EXPECT_EQ(counter, 2u + 1u + 1u + 2u);

  value = target_polynomial_value_at(poly({}), q(3), counter);
  EXPECT_EQ(value, q(0));
  // (1/2)x³ − x at −2/3: −4/27 + 18/27.
  value = target_polynomial_value_at(poly({{1, q(-1)}, {3, q(1, 2)}}), q(-2, 3), counter);
  EXPECT_EQ(value, q(14, 27));
}

TEST(TargetPolynomialTest, FromConstant) {
  EXPECT_EQ(target_polynomial_from_constant(q(0)), poly({}));
  EXPECT_EQ(target_polynomial_from_constant(q(-3, 4)), poly({{0, q(-3, 4)}}));
}

TEST(ChargeWorkTest, ChargesUpToTheLimit) {
  std::uint64_t counter = 16'000;
  EXPECT_TRUE(charge_work(counter, 384).has_value());
  EXPECT_EQ(counter, kExpansionLimit);
  counter = 16'000;
  EXPECT_EQ(charge_work(counter, 385), std::unexpected(kExpansionLimitError));
  EXPECT_EQ(counter, 16'000u);
  EXPECT_FALSE(charge_work(counter, std::numeric_limits<std::uint64_t>::max()));
  EXPECT_EQ(counter, 16'000u);
}

TEST(EvaluateExprExactlyTest, ClosedExpressions) {
  EXPECT_EQ(evaluate_expr_exactly(add({r(1, 2), r(1, 3)})), q(5, 6));
  EXPECT_EQ(evaluate_expr_exactly(r(0)), q(0));
  EXPECT_EQ(evaluate_expr_exactly(add({x(), neg(x())})).error().message,
            "Supply a value for x or choose it as the target.");
  EXPECT_EQ(evaluate_expr_exactly(mul({r(2), r(3)})), q(6));
}

TEST(ScalarQuadraticCoefficientsTest, DegreeAtMostTwo) {
  const ScalarContext none;
  EXPECT_EQ(scalar_quadratic_coefficients(add({mul({r(3), pow(x(), 2)}), r(-1)}), kX, none),
            (QuadraticCoefficients{q(3), q(0), q(-1)}));
  EXPECT_EQ(scalar_quadratic_coefficients(r(5), kX, none), (QuadraticCoefficients{q(0), q(0), q(5)}));
  EXPECT_EQ(scalar_quadratic_coefficients(pow(x(), 3), kX, none), std::unexpected(kDegree));
  EXPECT_EQ(scalar_quadratic_coefficients(y(), kX, none).error().code, "needs_context");
}

}  // namespace
}  // namespace kelvra::core::weigh_test

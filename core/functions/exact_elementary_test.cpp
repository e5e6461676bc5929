/*
 * Checks exact elementary evaluation by turning each outcome into one string and comparing it with
 * a literal. A success becomes the printed shape of its expression and a failure becomes "code:
 * message", so a table row can pin either one. Because shapes are compared rather than numeric
 * values, a result equal in value but built in another form fails. Separate tests pin the budget
 * charge of square-factor trials, cancellation, and the two lower-level sine and π-multiple
 * functions.
 */
#include "core/functions/exact_elementary.h"

#include <gtest/gtest.h>

#include <string>

#include "core/functions/testing/exact_values.h"

namespace kelvra::core::exact_elementary_test {
namespace {

using namespace kelvra::core::testing;

// Serves both result types used here. A plain expression is printed directly; otherwise the value
// is an optional, where "none" marks a success that holds no expression, distinct from a failure.
template <typename Value>
std::string elementary_text(const MathOutcome<Value>& outcome) {
  if (!outcome) return outcome.error().code + ": " + outcome.error().message;
  if constexpr (std::is_same_v<Value, FunctionExpr>) {
    return exact_shape(*outcome);
  } else {
    return *outcome ? exact_shape(**outcome) : "none";
  }
}

// Keeps the rational on the left of the product, so pi_times("7", "6") is 7/6 · π. The table also
// writes the same angle as (7 · π) / 6 to show that both forms are recognized.
FunctionExpr pi_times(std::string_view numerator, std::string_view denominator) {
  return fx_mul(fx_frac(numerator, denominator), fx_pi());
}

// The argument is handed over as built, without a prior evaluation, so its shape matters as well
// as its value.
struct ElementaryCase {
  const char* function;
  FunctionExpr argument;
  std::string expected;
};

TEST(FunctionsEvaluateElementaryExact, Values) {
  const std::string sqrt_negative = "undefined_expression: Square root requires a nonnegative real argument.";
  const std::string log_nonpositive = "undefined_expression: The real logarithm requires a positive argument.";
  const std::string outside_unit = "undefined_expression: The inverse-trigonometric input must be in [-1,1].";
  const std::string unknown = "invalid_function: Unknown elementary function.";
  // Some rows mark where a rule stops. 8978 is 2 · 67², and 67 lies above the trial limit of 64,
  // so the root stays whole, while 1/8 = 1/4 · 1/2 gives 1/2 · sqrt(1/2). exp(3 · log 2) becomes
  // 2³ = 8, but the multiplier 1/2 is no integer and the call is kept. The sign of π can be
  // decided and that of sin(1) cannot, so sqrt(π) is kept and sqrt(sin(1)) is refused.
  const ElementaryCase cases[] = {
      // Square roots: exact roots, square factors taken out, the rest kept.
      {"sqrt", fx_num(8), "(2 * sqrt(2))"},
      {"sqrt", fx_num(72), "(6 * sqrt(2))"},
      {"sqrt", fx_frac("1", "8"), "(1/2 * sqrt(1/2))"},
      {"sqrt", fx_frac("9", "4"), "3/2"},
      {"sqrt", fx_num(0), "0"},
      {"sqrt", fx_num(8978), "sqrt(8978)"},
      {"sqrt", fx_num(-1), sqrt_negative},
      {"sqrt", fx_pi(), "sqrt(pi)"},
      {"sqrt", fx_call("sin", fx_num(1)), "condition_unavailable: The square-root condition is unresolved."},
      // Logarithm and exponential.
      {"log", fx_num(1), "0"},
      {"log", fx_e(), "1"},
      {"log", fx_call("exp", fx_num(2)), "2"},
      {"log", fx_num(0), log_nonpositive},
      {"log", fx_num(-2), log_nonpositive},
      {"log", fx_num(8), "log(8)"},
      {"log", fx_call("sin", fx_num(1)), "condition_unavailable: The logarithm argument's positivity is unresolved."},
      {"exp", fx_num(0), "1"},
      {"exp", fx_num(1), "e"},
      {"exp", fx_call("log", fx_num(5)), "5"},
      {"exp", fx_mul(fx_num(3), fx_call("log", fx_num(2))), "8"},
      {"exp", fx_mul(fx_num(-2), fx_call("log", fx_num(2))), "1/4"},
      {"exp", fx_mul(fx_frac("1", "2"), fx_call("log", fx_num(2))), "exp((1/2 * log(2)))"},
      {"exp", fx_num(2), "exp(2)"},
      // Sine, cosine and tangent at multiples of π and of their inverses.
      {"sin", pi_times("1", "6"), "1/2"},
      {"cos", pi_times("1", "3"), "1/2"},
      {"sin", pi_times("-1", "4"), "(-1/2 * sqrt(2))"},
      {"cos", fx_pi(), "-1"},
      {"tan", pi_times("1", "4"), "1"},
      {"sin", pi_times("7", "6"), "-1/2"},
      {"sin", fx_div(fx_mul(fx_num(7), fx_pi()), fx_num(6)), "-1/2"},
      {"cos", pi_times("-5", "6"), "(-1/2 * sqrt(3))"},
      {"sin", pi_times("25", "2"), "1"},
      {"tan", pi_times("1", "2"), "undefined_expression: Division by zero is undefined."},
      {"sin", pi_times("1", "5"), "sin((1/5 * pi))"},
      {"sin", fx_num(1), "sin(1)"},
      {"sin", fx_num(0), "0"},
      {"sin", fx_call("asin", fx_frac("1", "3")), "1/3"},
      {"cos", fx_call("asin", fx_frac("1", "3")), "cos(asin(1/3))"},
      // Inverse functions.
      {"asin", fx_frac("1", "2"), "(1/6 * pi)"},
      {"acos", fx_frac("1", "2"), "(1/3 * pi)"},
      {"acos", fx_num(1), "0"},
      {"acos", fx_num(-1), "pi"},
      {"acos", fx_num(0), "(1/2 * pi)"},
      {"asin", fx_mul(fx_frac("-1", "2"), fx_call("sqrt", fx_num(3))), "(-1/3 * pi)"},
      {"asin", fx_num(2), outside_unit},
      {"acos", fx_num(-2), outside_unit},
      {"asin", fx_frac("1", "3"), "asin(1/3)"},
      {"asin", fx_call("sin", fx_num(1)),
       "condition_unavailable: The inverse-trigonometric input bounds are unresolved."},
      {"atan", fx_num(1), "(1/4 * pi)"},
      {"atan", fx_num(-1), "(-1/4 * pi)"},
      {"atan", fx_num(0), "0"},
      {"atan", fx_num(2), "atan(2)"},
      {"atan", fx_div(fx_num(1), fx_mul(fx_frac("1", "2"), fx_call("sqrt", fx_num(3)))), "atan((1 / (1/2 * sqrt(3))))"},
      {"atan", fx_div(fx_frac("1", "2"), fx_mul(fx_frac("1", "2"), fx_call("sqrt", fx_num(3)))), "(1/6 * pi)"},
      // Absolute value.
      {"abs", fx_frac("-3", "2"), "3/2"},
      {"abs", fx_neg(fx_pi()), "pi"},
      {"abs", fx_e(), "e"},
      {"abs", fx_call("sin", fx_num(1)), "condition_unavailable: The sign of this exact value is unresolved."},
      // Names outside the ten.
      {"sinh", fx_num(1), unknown},
      {"ln", fx_num(1), unknown},
  };
  for (const ElementaryCase& test : cases) {
    // A new budget for every row keeps the steps of earlier rows from adding up.
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(elementary_text(functions_evaluate_elementary_exact(test.function, test.argument, budget)), test.expected)
        << test.function << "(" << exact_shape(test.argument) << ")";
  }
}

// Pins exact step counts, so a change in how the trials are charged shows up here even when the
// values stay right.
TEST(FunctionsEvaluateElementaryExact, SquareFactorTrialsAreCharged) {
  ComputationBudget budget = start_computation_budget();
  // No square up to 64² divides 8978 = 2 · 67², so all trials from 2 to 64 fail, which makes 64 -
  // 2 + 1 = 63 steps and nothing more.
  ASSERT_TRUE(functions_evaluate_elementary_exact("sqrt", fx_num(8978), budget).has_value());
  // The call, the sign comparison, and the 63 trial factors.
  EXPECT_EQ(budget.steps, 1u + 1u + 63u);
  // The count must start from zero again, hence a second budget.
  ComputationBudget second = start_computation_budget();
  ASSERT_TRUE(functions_evaluate_elementary_exact("sqrt", fx_num(72), second).has_value());
  // 72 = 2² · 18 = 2² · 3² · 2: two factors taken out.
  EXPECT_EQ(second.steps, 1u + 1u + 63u + 2u);
}

// exp(0) would otherwise give 1. With the flag set before the call, the cancellation must win over
// even an immediate special value.
TEST(FunctionsEvaluateElementaryExact, CancelEndsEvaluation) {
  ComputationBudget budget = start_computation_budget();
  budget.cancel_flag->store(true);
  EXPECT_EQ(elementary_text(functions_evaluate_elementary_exact("exp", fx_num(0), budget)),
            "canceled: The calculation was canceled.");
}

// A denominator of 12 yields an empty success, not an error. For -7/4 the cosine equals that of
// π/4. The tangent at π/6 stays the quotient of sine and cosine, 1/2 over 1/2 · sqrt(3), without
// being simplified.
TEST(FunctionsTrigAtPiMultiple, DenominatorsOutsideTheTableGiveNone) {
  ComputationBudget budget = start_computation_budget();
  EXPECT_EQ(elementary_text(functions_trig_at_pi_multiple("sin", rational_from_parts("1", "12").value(), budget)),
            "none");
  EXPECT_EQ(elementary_text(functions_trig_at_pi_multiple("cos", rational_from_parts("-7", "4").value(), budget)),
            "(1/2 * sqrt(2))");
  EXPECT_EQ(elementary_text(functions_trig_at_pi_multiple("tan", rational_from_parts("1", "6").value(), budget)),
            "(1/2 / (1/2 * sqrt(3)))");
}

// One unit of k is 15°, and 24 units are a full turn: 27 reduces to 3, which is 45°, and 20 is
// 300°, whose sine is -1/2 · sqrt(3). Negative k covers the odd symmetry of the sine.
TEST(FunctionsExactSineTwelfths, Table) {
  const std::pair<std::int64_t, std::string> cases[] = {
      {0, "0"},
      {12, "0"},
      {-12, "0"},
      {6, "1"},
      {-6, "-1"},
      {18, "-1"},
      {2, "1/2"},
      {14, "-1/2"},
      {3, "(1/2 * sqrt(2))"},
      {27, "(1/2 * sqrt(2))"},
      {-3, "(-1/2 * sqrt(2))"},
      {8, "(1/2 * sqrt(3))"},
      {20, "(-1/2 * sqrt(3))"},
  };
  for (const auto& [k, expected] : cases) {
    EXPECT_EQ(elementary_text(functions_exact_sine_twelfths(k)), expected) << k;
  }
  // These k are odd and not multiples of 3, so they reduce to 15° or 75°; for example 7 is 105°,
  // which has the sine of 75°.
  for (const std::int64_t k : {1, 5, 7, 11, 13, 17, 19, 23, -1}) {
    EXPECT_EQ(elementary_text(functions_exact_sine_twelfths(k)),
              "exact_unavailable: This angle has no admitted exact reduction.")
        << k;
  }
}

}  // namespace
}  // namespace kelvra::core::exact_elementary_test

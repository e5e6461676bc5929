/*
 * Checks the affine helpers through tables: reading scale and offset out of an expression, the
 * value of an outer shape, its real domain, and the image and preimage of a domain under an affine
 * map. The text helpers turn every result into a string, with failures as "code: message", so an
 * expected literal pins the exact form of a result and not only its value. A case whose function
 * needs a budget starts its own, so no case spends what another relies on.
 */
#include "core/functions/affine_forms.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/functions/function_builders.h"
#include "core/functions/testing/exact_values.h"

namespace kelvra::core::affine_forms_test {
namespace {

using namespace kelvra::core::testing;

// The name must match the "s:x" that the coefficient test passes as the input. Any other symbol,
// such as "s:y" there, counts as foreign and yields no coefficients.
FunctionExpr x() { return fx_sym("s:x"); }

// An absent end does not say which infinity it stands for, so the caller passes "-inf" for a lower
// end and "inf" for an upper one.
std::string end_text(const std::optional<Box<FunctionExpr>>& end, const char* absent) {
  return end ? exact_shape(**end) : absent;
}

// "[a, b) \ {p} \ (o + k q)" with absent ends as -inf and inf; "empty" for no
// interval and no exclusion.
std::string domain_text(const RealDomain& domain) {
  std::string text;
  for (const Interval& interval : domain.intervals) {
    if (!text.empty()) text += " u ";
    text += interval.lower_closed ? "[" : "(";
    text += end_text(interval.lower, "-inf") + ", " + end_text(interval.upper, "inf");
    text += interval.upper_closed ? "]" : ")";
  }
  // Exclusions come after all intervals and so read as taken out of the whole union, not out of
  // the last interval.
  for (const FunctionExpr& point : domain.excluded_points) text += " \\ {" + exact_shape(point) + "}";
  for (const PeriodicExclusion& exclusion : domain.periodic_exclusions) {
    text += " \\ (" + exact_shape(*exclusion.offset) + " + k " + exact_shape(*exclusion.positive_period) + ")";
  }
  return text.empty() ? "empty" : text;
}

std::string outcome_text(const MathOutcome<RealDomain>& outcome) {
  if (!outcome) return outcome.error().code + ": " + outcome.error().message;
  return domain_text(*outcome);
}

// The initializers are positional and must follow the member order of AdmittedShape. The base is
// left empty, so a test of the "power" kind has to set it afterwards or expect the error for a
// missing base.
AdmittedShape shape_of(std::string kind, FunctionExpr inner_scale, FunctionExpr inner_offset) {
  return AdmittedShape{std::move(kind),         fx_num(1), std::move(inner_scale),
                       std::move(inner_offset), fx_num(0), std::nullopt};
}

// Expected texts are "scale, offset": 3 * (x - 2) is 3x - 6 and gives "3, -6", while sqrt(4) has
// no x and gives "0, 2". x / x gives "none" although it equals 1 wherever it is defined, because a
// divisor containing the input is not reduced.
TEST(FunctionsAffineCoefficients, Coefficients) {
  const struct {
    const char* name;
    FunctionExpr expression;
    const char* expected;
  } cases[] = {
      {"scaled difference", fx_mul(fx_num(3), fx_add(x(), fx_neg(fx_num(2)))), "3, -6"},
      {"quotient by a constant", fx_div(fx_add(fx_mul(fx_num(2), x()), fx_num(4)), fx_num(2)), "1, 2"},
      {"constant factor on the right", fx_mul(x(), fx_pi()), "pi, 0"},
      {"negation", fx_neg(fx_add(x(), fx_num(1))), "-1, -1"},
      {"constant", fx_call("sqrt", fx_num(4)), "0, 2"},
      {"x over x", fx_div(x(), x()), "none"},
      {"x times x", fx_mul(x(), x()), "none"},
      {"other symbol without value", fx_add(x(), fx_sym("s:y")), "none"},
      {"division by zero", fx_div(x(), fx_num(0)), "none"},
      {"call of the input", fx_call("sin", x()), "none"},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto pair = functions_affine_coefficients(test.expression, "s:x", budget);
    const std::string text = pair ? exact_shape(pair->first) + ", " + exact_shape(pair->second) : "none";
    EXPECT_EQ(text, test.expected) << test.name;
  }
}

TEST(FunctionsShapeOuterValue, ByKind) {
  AdmittedShape power = shape_of("power", fx_num(1), fx_num(0));
  // The base has to be set before the table is built, since the table stores a copy of the shape.
  power.base = fx_num(2);
  // The linear row expects "(1 + 1)" rather than 2, because that kind hands its value back
  // untouched. The other successful rows are evaluated: (-3/2)^2 is 9/4, 2^3 is 8 and sin(pi/6) is
  // 1/2.
  const struct {
    const char* name;
    AdmittedShape shape;
    FunctionExpr value;
    const char* expected;
  } cases[] = {
      {"linear keeps the value unevaluated", shape_of("linear", fx_num(1), fx_num(0)), fx_add(fx_num(1), fx_num(1)),
       "(1 + 1)"},
      {"square", shape_of("square", fx_num(1), fx_num(0)), fx_frac("-3", "2"), "9/4"},
      {"power", power, fx_num(3), "8"},
      {"elementary call", shape_of("sin", fx_num(1), fx_num(0)), fx_div(fx_pi(), fx_num(6)), "1/2"},
      {"log outside its domain", shape_of("log", fx_num(1), fx_num(0)), fx_num(0),
       "undefined_expression: The real logarithm requires a positive argument."},
      {"power without base", shape_of("power", fx_num(1), fx_num(0)), fx_num(1),
       "invalid_expression: A power shape needs its base."},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto value = functions_shape_outer_value(test.shape, test.value, budget);
    const std::string text = value ? exact_shape(*value) : value.error().code + ": " + value.error().message;
    EXPECT_EQ(text, test.expected) << test.name;
  }
}

// The closedness of each end matters: log excludes 0 where sqrt includes it. For tan the real line
// stays one interval and the poles pi/2 + k pi are carried as a periodic exclusion.
TEST(FunctionsOuterRealDomain, ByKind) {
  const struct {
    const char* kind;
    const char* expected;
  } cases[] = {
      {"log", "(0, inf)"},
      {"sqrt", "[0, inf)"},
      {"asin", "[-1, 1]"},
      {"acos", "[-1, 1]"},
      {"atan", "(-inf, inf)"},
      {"linear", "(-inf, inf)"},
      {"tan", "(-inf, inf) \\ ((1/2 * pi) + k pi)"},
  };
  for (const auto& test : cases) EXPECT_EQ(domain_text(functions_outer_real_domain(test.kind)), test.expected);
}

TEST(DomainAffineImage, Images) {
  // This is [1, 2) without 3/2. Under -2x + 1 the ends 1 and 2 go to -1 and -3 and the hole goes
  // to -2. Closedness travels with its end, which gives (-3, -1] without -2.
  RealDomain half_open = domain_single_interval(fx_num(1), fx_num(2), true, false);
  half_open.excluded_points.push_back(fx_frac("3", "2"));
  RealDomain half_line = RealDomain{{Interval{fx_num(0), std::nullopt, false, false}}, {}, {}};
  // A zero scale sends every point of a nonempty domain to the offset, so the image is [5, 5] and
  // the hole disappears, while the empty domain must stay empty. Reversing the tan domain negates
  // the offset of the exclusion but keeps its period positive.
  const struct {
    const char* name;
    RealDomain domain;
    FunctionExpr scale, offset;
    const char* expected;
  } cases[] = {
      {"reversing swaps ends and closedness", half_open, fx_neg(fx_num(2)), fx_num(1), "(-3, -1] \\ {-2}"},
      {"increasing keeps the order", half_open, fx_num(2), fx_num(0), "[2, 4) \\ {3}"},
      {"reversed half line", half_line, fx_neg(fx_num(1)), fx_num(0), "(-inf, 0)"},
      {"periodic exclusion reversed", functions_outer_real_domain("tan"), fx_neg(fx_num(1)), fx_num(0),
       "(-inf, inf) \\ ((-1/2 * pi) + k pi)"},
      {"zero scale on a nonempty domain", half_open, fx_num(0), fx_num(5), "[5, 5]"},
      {"zero scale on the empty domain", RealDomain{}, fx_num(0), fx_num(5), "empty"},
      {"undecided direction", half_open, fx_sym("s:a"), fx_num(0),
       "comparison_unavailable: The affine direction is unresolved."},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(outcome_text(domain_affine_image(test.domain, test.scale, test.offset, budget)), test.expected)
        << test.name;
  }
}

TEST(FunctionsOuterDomainPreimage, Preimages) {
  // The inner map is solved for x: 2x - 4 > 0 gives (2, inf), and 4 - x >= 0 gives (-inf, 4] with
  // the direction reversed. With scale 0 the input is constant, so the answer is the whole line or
  // nothing. For sin(1)^2 + cos(1)^2 - 1, which equals 0, membership is not decided exactly, and
  // an error is expected instead of a guess.
  const struct {
    const char* name;
    AdmittedShape shape;
    const char* expected;
  } cases[] = {
      {"log(2x - 4)", shape_of("log", fx_num(2), fx_neg(fx_num(4))), "(2, inf)"},
      {"sqrt(4 - x)", shape_of("sqrt", fx_neg(fx_num(1)), fx_num(4)), "(-inf, 4]"},
      {"asin(2x)", shape_of("asin", fx_num(2), fx_num(0)), "[-1/2, 1/2]"},
      {"constant inside", shape_of("log", fx_num(0), fx_num(3)), "(-inf, inf)"},
      {"constant outside", shape_of("log", fx_num(0), fx_neg(fx_num(1))), "empty"},
      {"constant undecided",
       shape_of("log", fx_num(0),
                fx_add(fx_add(fx_ipow(fx_call("sin", fx_num(1)), 2), fx_ipow(fx_call("cos", fx_num(1)), 2)),
                       fx_neg(fx_num(1)))),
       "membership_unavailable: The constant input's domain membership is unresolved."},
      {"scale without value", shape_of("log", fx_sym("s:a"), fx_num(0)), "missing_input: Supply a value for a."},
  };
  for (const auto& test : cases) {
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(outcome_text(functions_outer_domain_preimage(test.shape, budget)), test.expected) << test.name;
  }
}

}  // namespace
}  // namespace kelvra::core::affine_forms_test

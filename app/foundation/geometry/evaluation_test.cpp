/*
 * Tests both evaluation entry points by comparing whole answers: JSON for functions, object
 * reports for constructions. The function tests read bodies and domains from text, then cover the
 * exact path, the numeric path, the failure statuses and stopped budgets. The construction tests
 * run one sample through evaluate_construction_nominal and compare its reports with what
 * core::geometry_check_construction gives for hand-written nominal copies. Evaluations start with
 * a budget of their own, so no step count or cancellation carries over between cases.
 */
#include "app/foundation/geometry/evaluation.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "app/json/geometry_value_displays.h"
#include "core/functions/function_expr_json.h"
#include "core/functions/function_latex.h"
#include "core/functions/testing/exact_values.h"
#include "core/functions/testing/read_values.h"
#include "core/geometry/construction_check.h"
#include "core/wire/geometry_json.h"

namespace kelvra::app::geometry_evaluation_test {
namespace {

using namespace kelvra::core::testing;
using nlohmann::json;

core::BoundedRational rational(const char* numerator, const char* denominator) {
  return std::get<core::function_expr::Rational>(fx_frac(numerator, denominator).variant()).value;
}

// A measurement of numerator/denominator to within 1/100.
core::FunctionExpr measured(const char* numerator, const char* denominator = "1") {
  return core::function_expr::Approximate{rational(numerator, denominator), rational("1", "100")};
}

// The argument is the bare symbol x, so a body must write its input as x, and any other letter,
// such as a, needs an entry in the input values.
core::FunctionSpec spec_of(const char* body, const char* domain = "R") {
  return core::FunctionSpec{"functionSpec", "f", "x", fx_read(body), fx_read_domain(domain), fx_read_domain("R")};
}

// A mathematical failure still comes back as a JSON answer. Only a failed call marks the test
// failed here, and it returns null JSON because ASSERT_TRUE cannot be used in a function that
// returns a value.
json evaluate(const core::FunctionSpec& spec, const core::FunctionExpr& input, const core::FunctionBindings& values) {
  core::ComputationBudget budget = core::start_computation_budget();
  auto answer = evaluate_function_at_input(spec, input, values, budget);
  EXPECT_TRUE(answer) << answer.error().code << ": " << answer.error().message;
  return answer ? write_function_value_answer_value(*answer) : json();
}

TEST(EvaluateFunctionAtInput, ExactValuesAnswerValueDisplays) {
  // With x = 3 and a = 1/2 the value is 9 + 1/2 = 19/2. The whole object is compared, so an extra
  // member would fail the test too.
  const json answer = evaluate(spec_of("x^2 + a"), fx_num(3), {{"a", fx_frac("1", "2")}});
  EXPECT_EQ(answer, (json{{"status", "exact"},
                          {"input", write_value_display(fx_num(3))},
                          {"value", write_value_display(fx_frac("19", "2"))}}));
}

// One measured operand is enough for the numeric path: in the first case x is exactly 1/2 and only
// a is measured, and 0.5 + 1.5 = 2 is marked approximate. In the third case the values bind x to
// 7, yet the input 1 wins and the answer is 1.
TEST(EvaluateFunctionAtInput, MeasuredInputsAnswerNominalNumbers) {
  const struct {
    const char* name;
    const char* body;
    core::FunctionExpr input;
    core::FunctionBindings values;
    double input_number;
    // Fixed notation with ten decimals, however large the number: 10^70 prints all 71 whole digits
    // of the nearest double.
    const char* value_latex;
    double value_number;
  } cases[] = {
      {"measured input value only", "x + a", fx_frac("1", "2"), {{"a", measured("3", "2")}}, 0.5,
       "\\approx 2.0000000000", 2.0},
      {"measured input", "x", measured("-1", "2"), {}, -0.5, "\\approx -0.5000000000", -0.5},
      {"the argument's own name among the values is replaced", "x", measured("1"), {{"x", fx_num(7)}}, 1.0,
       "\\approx 1.0000000000", 1.0},
      {"a value past 10^52 keeps every digit", "x * 10^70", measured("1"), {}, 1.0,
       "\\approx 10000000000000000725314363815292351261583744096465219555182101554790400.0000000000", 1e70},
  };
  for (const auto& c : cases) {
    const json answer = evaluate(spec_of(c.body), c.input, c.values);
    EXPECT_EQ(answer["status"], "approximate") << c.name;
    // The measurement member holds the input expression as given, even when the input itself is
    // exact, like the 1/2 of the first case.
    EXPECT_EQ(answer["input"], (json{{"latex", core::functions_format_latex(c.input)},
                                     {"approximation", c.input_number},
                                     {"measurement", core::wire_write_function_expr_value(c.input)}}))
        << c.name;
    EXPECT_EQ(answer["value"], (json{{"latex", c.value_latex}, {"approximation", c.value_number}})) << c.name;
    EXPECT_EQ(answer["diagnostic"], (json{{"message", kMeasuredFunctionValueMessage}})) << c.name;
  }
}

// The fourth case binds c to the symbol b. The body x + a does not use c, yet the numeric path
// answers missingInput, because an unused value without a number still counts. A failed answer
// carries no value at all.
TEST(EvaluateFunctionAtInput, FailuresAreStatusesWithTheirDiagnostic) {
  const struct {
    const char* name;
    core::FunctionSpec spec;
    core::FunctionExpr input;
    core::FunctionBindings values;
    const char* status;
    const char* code;
    const char* message;  // checked when given
    bool numeric;
  } cases[] = {
      {"exact, outside the domain", spec_of("x", "[0,1]"), fx_num(2), {}, "outsideDomain", "outside_domain",
       "This input is outside the declared domain.", false},
      {"nominal, outside the domain", spec_of("x", "[0,1]"), measured("2"), {}, "outsideDomain", "outside_domain",
       "The nominal input is outside the declared domain.", true},
      {"exact, unbound symbol", spec_of("x + a"), fx_num(1), {}, "missingInput", "missing_input", nullptr, false},
      {"nominal, an input value that names another symbol", spec_of("x + a"), fx_num(1),
       {{"a", measured("1")}, {"c", fx_sym("b")}}, "missingInput", "missing_input", "Supply every numerical input.",
       true},
      {"exact, division by zero", spec_of("1/x"), fx_num(0), {}, "undefined", "undefined_expression", nullptr, false},
  };
  for (const auto& c : cases) {
    const json answer = evaluate(c.spec, c.input, c.values);
    EXPECT_EQ(answer["status"], c.status) << c.name;
    EXPECT_EQ(answer["diagnostic"]["code"], c.code) << c.name;
    if (c.message != nullptr) {
      EXPECT_EQ(answer["diagnostic"]["message"], c.message) << c.name;
    }
    // A failed numeric answer shows its input as latex alone, without the approximation and
    // measurement of a successful one. The exact path keeps its usual value display.
    const json input =
        c.numeric ? json{{"latex", core::functions_format_latex(c.input)}} : write_value_display(c.input);
    EXPECT_EQ(answer["input"], input) << c.name;
    EXPECT_FALSE(answer.contains("value")) << c.name;
  }
}

TEST(EvaluateFunctionAtInput, StoppedBudgetsFailTheCall) {
  // The exact path gives up past the work limit instead of answering a status.
  core::ComputationBudget spent = core::start_computation_budget();
  spent.steps = core::kBudgetStepLimit + 1;
  auto exact = evaluate_function_at_input(spec_of("x^2"), fx_num(3), {}, spent);
  ASSERT_FALSE(exact);
  EXPECT_EQ(exact.error().code, "computation_limit");

  // The numeric path does its work first and then answers the budget's stop.
  core::ComputationBudget canceled = core::start_computation_budget();
  // The flag is set before the call. Without it x at a measured 1 would answer 1, so the error
  // shows that the budget is consulted even when the arithmetic succeeds.
  canceled.cancel_flag->store(true);
  auto nominal = evaluate_function_at_input(spec_of("x"), measured("1"), {}, canceled);
  ASSERT_FALSE(nominal);
  EXPECT_EQ(nominal.error().code, "canceled");
}

core::GeometryObject object(const char* id, core::Constructor constructor) { return {id, id, std::move(constructor)}; }

core::GeometryObject free_point(const char* id, core::FunctionExpr x, core::FunctionExpr y) {
  return object(id, core::construct::FreePoint{std::move(x), std::move(y)});
}

// A(a, 0), B(1, 1), a circle of radius 2 about A, the line AB, their upper
// intersection, a curve of f and a midpoint of an object that does not exist.
std::vector<core::GeometryObject> sample_construction() {
  // At a = 0 the line is y = x and the circle is x^2 + y^2 = 4, so P is (sqrt 2, sqrt 2). No
  // object has the id Z that M needs, and the call is still expected to succeed.
  return {free_point("A", fx_sym("a"), fx_num(0)),
          free_point("B", fx_num(1), fx_num(1)),
          object("c", core::construct::Circle{"A", fx_num(2)}),
          object("l", core::construct::Line{"A", "B"}),
          object("P", core::construct::Intersection{"l", "c", "upper"}),
          object("g", core::construct::FunctionCurve{"f"}),
          object("M", core::construct::Midpoint{"A", "Z"})};
}

core::GeometryDeclaredFunctions functions_with_body(const char* body) { return {{"f", spec_of(body)}}; }

std::vector<core::GeometryObjectReport> check(const std::vector<core::GeometryObject>& objects,
                                              const core::FunctionBindings& values,
                                              const core::GeometryDeclaredFunctions& functions) {
  core::ComputationBudget budget = core::start_computation_budget();
  auto reports = core::geometry_check_construction(objects, values, functions, budget);
  EXPECT_TRUE(reports) << reports.error();
  return reports.value_or(std::vector<core::GeometryObjectReport>{});
}

// Each nominal copy differs from its case only where something is measured: approx(1, 0.1) becomes
// 1, so x + approx(1, 0.1) must report the same as x + 1, and a measured 0 for a the same as an
// exact 0.
TEST(EvaluateConstructionNominal, ExactUnlessSomethingMeasuredTakesPart) {
  const std::vector<core::GeometryObject> objects = sample_construction();
  const core::FunctionBindings exact_a{{"a", fx_num(0)}};
  const struct {
    const char* name;
    std::vector<core::GeometryObject> objects;
    core::FunctionBindings values;
    core::GeometryDeclaredFunctions functions;
    bool measured;
    // What the reports must equal: the exact check of these.
    std::vector<core::GeometryObject> nominal_objects;
    core::FunctionBindings nominal_values;
    core::GeometryDeclaredFunctions nominal_functions;
  } cases[] = {
      {"exact", objects, exact_a, functions_with_body("x^2"), false, objects, exact_a, functions_with_body("x^2")},
      {"a measured input value", objects, {{"a", measured("0")}}, functions_with_body("x^2"), true, objects, exact_a,
       functions_with_body("x^2")},
      {"only a declared function's body measured", objects, exact_a, functions_with_body("x + approx(1, 0.1)"), true,
       objects, exact_a, functions_with_body("x + 1")},
      {"a measured coordinate",
       [&] {
         // Index 1 is B. Its nominal copy is (1, 1) again, so the unchanged sample gives the
         // expected reports.
         auto copy = objects;
         copy[1] = free_point("B", measured("1"), fx_num(1));
         return copy;
       }(),
       exact_a, functions_with_body("x^2"), true, objects, exact_a, functions_with_body("x^2")},
  };
  for (const auto& c : cases) {
    core::ComputationBudget budget = core::start_computation_budget();
    auto evaluated = evaluate_construction_nominal(c.objects, c.values, c.functions, budget);
    ASSERT_TRUE(evaluated) << c.name << ": " << evaluated.error().message;
    EXPECT_EQ(evaluated->measured, c.measured) << c.name;
    EXPECT_EQ(evaluated->reports, check(c.nominal_objects, c.nominal_values, c.nominal_functions)) << c.name;
  }
}

TEST(EvaluateConstructionNominal, AFailedCheckFailsTheCall) {
  std::vector<core::GeometryObject> objects = sample_construction();
  // B takes the id A, a duplicate, while the measured a selects the nominal copies. Unlike the
  // missing Z, this fails the whole call, and the check's message must arrive unchanged.
  objects[1].id = "A";
  core::ComputationBudget budget = core::start_computation_budget();
  auto evaluated = evaluate_construction_nominal(objects, {{"a", measured("0")}}, {}, budget);
  ASSERT_FALSE(evaluated);
  EXPECT_EQ(evaluated.error().code, "invalid_geometry");
  EXPECT_EQ(evaluated.error().message, "Use unique object identities and nonempty labels up to 80 characters.");
}

}  // namespace
}  // namespace kelvra::app::geometry_evaluation_test

/*
 * Runs geometry_measure_points over two tables, one of inputs that have a measurement and one of
 * inputs that are refused. Each row holds a first value, an optional second value and a selector,
 * and the loop starts a fresh budget for it, so rows cannot use up each other's steps. Results are
 * compared as exact expressions, with no tolerance, and refusals against a full MathError built
 * from its code and message.
 */
#include "core/geometry/measurements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/functions/exact_eval.h"
#include "core/functions/function_builders.h"
#include "core/functions/testing/exact_values.h"

namespace kelvra::core::measurements_test {
namespace {

using namespace kelvra::core::testing;
namespace gv = geometry_value;
namespace ct = construct;

GeometryValue point_at(std::int64_t x, std::int64_t y) { return gv::Point{{fx_num(x), fx_num(y)}}; }

// Gets an expected value from the evaluator, so the table need not spell out the shape it gives,
// as for √2 below. The check has to be an EXPECT: ASSERT returns without a value, which a function
// with a result cannot do. On failure the symbol "?" comes back and the table is still built.
FunctionExpr exact(const FunctionExpr& expression, const FunctionBindings& bindings = {}) {
  ComputationBudget budget = start_computation_budget();
  auto value = functions_evaluate_exact(expression, bindings, budget);
  EXPECT_TRUE(value.has_value()) << value.error();
  return value.value_or(fx_sym("?"));
}

TEST(GeometryMeasurePoints, ExactCoordinatesAndDistances) {
  const GeometryValue circle = gv::Circle{{fx_num(0), fx_num(0)}, fx_num(1), false};
  // For x the second value plays no part: a circle there does no harm, while a segment under
  // "distance" is refused in the next test.
  const struct {
    const char* name;
    GeometryValue first;
    std::optional<GeometryValue> second;
    const char* selector;
    FunctionExpr expected;
  } cases[] = {
      {"3-4-5", point_at(0, 0), point_at(3, 4), "distance", fx_num(5)},
      {"diagonal of the unit square", point_at(0, 0), point_at(1, 1), "distance", exact(fx_call("sqrt", fx_num(2)))},
      {"a point and itself", point_at(2, -7), point_at(2, -7), "distance", fx_num(0)},
      {"x beside a circle", point_at(2, -7), circle, "x", fx_num(2)},
      {"y alone", point_at(2, -7), std::nullopt, "y", fx_num(-7)},
  };
  for (const auto& [name, first, second, selector, expected] : cases) {
    ComputationBudget budget = start_computation_budget();
    // An empty second value is passed as a null pointer; otherwise the pointer leads into the row,
    // which outlives the call.
    const auto measured = geometry_measure_points(first, second ? &*second : nullptr, selector, budget);
    ASSERT_TRUE(measured.has_value()) << name << ": " << measured.error();
    EXPECT_EQ(*measured, expected) << name << ": " << exact_shape(*measured);
  }
}

TEST(GeometryMeasurePoints, RefusalsPointFirstSelectorLast) {
  const GeometryValue segment = gv::Segment{{fx_num(0), fx_num(0)}, {fx_num(1), fx_num(0)}};
  const MathError not_a_point = math_error_with_code("geometry_type", "Choose a point for this input.");
  const MathError unknown = math_error_with_code("invalid_measurement", "Choose x, y or distance.");
  // The segment row has two faults, a wrong type and an unknown selector, and expects the type
  // error, which fixes the order of the checks. "X" and "Distance" fix that selectors are matched
  // with their case.
  const struct {
    const char* name;
    GeometryValue first;
    std::optional<GeometryValue> second;
    const char* selector;
    MathError error;
  } cases[] = {
      {"distance without a second point", point_at(0, 0), std::nullopt, "distance",
       math_error_with_code("missing_input", "Choose two points.")},
      {"distance to a segment", point_at(0, 0), segment, "distance", not_a_point},
      {"a segment, whatever the selector", segment, point_at(0, 0), "length", not_a_point},
      {"upper-case X", point_at(0, 0), std::nullopt, "X", unknown},
      {"Distance", point_at(0, 0), point_at(1, 1), "Distance", unknown},
  };
  for (const auto& [name, first, second, selector, error] : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto measured = geometry_measure_points(first, second ? &*second : nullptr, selector, budget);
    ASSERT_FALSE(measured.has_value()) << name;
    EXPECT_EQ(measured.error(), error) << name;
  }
}

}  // namespace
}  // namespace kelvra::core::measurements_test

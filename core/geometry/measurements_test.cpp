#include "core/geometry/measurements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/functions/exact_eval.h"
#include "core/functions/function_builders.h"
#include "core/functions/testing/exact_values.h"
#include "core/geometry/testing/geometry_values.h"

namespace kelvra::core::measurements_test {
namespace {

using namespace kelvra::core::testing;
namespace gv = geometry_value;
namespace ct = construct;

FunctionExpr exact(const FunctionExpr& expression, const FunctionBindings& bindings = {}) {
  ComputationBudget budget = start_computation_budget();
  auto value = functions_evaluate_exact(expression, bindings, budget);
  EXPECT_TRUE(value.has_value()) << value.error();
  return value.value_or(fx_sym("?"));
}

TEST(GeometryMeasurePoints, ExactCoordinatesAndDistances) {
  const GeometryValue circle = gv::Circle{{fx_num(0), fx_num(0)}, fx_num(1), false};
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
    const auto measured = geometry_measure_points(first, second ? &*second : nullptr, selector, budget);
    ASSERT_TRUE(measured.has_value()) << name << ": " << measured.error();
    EXPECT_EQ(*measured, expected) << name << ": " << exact_shape(*measured);
  }
}

TEST(GeometryMeasurePoints, RefusalsPointFirstSelectorLast) {
  const GeometryValue segment = gv::Segment{{fx_num(0), fx_num(0)}, {fx_num(1), fx_num(0)}};
  const MathError not_a_point = math_error_with_code("geometry_type", "Choose a point for this input.");
  const MathError unknown = math_error_with_code("invalid_measurement", "Choose x, y or distance.");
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

GeometryObject object(std::string id, Constructor constructor) { return {id, id, std::move(constructor)}; }

TEST(GeometryReadMeasurement, CoordinateReadings) {
  const FunctionSpec f{"functionSpec", "f", "x", fx_ipow(fx_sym("x"), 2), domain_whole_line(), domain_whole_line()};
  const std::vector<GeometryObject> objects = {
      object("A", ct::FreePoint{fx_num(0), fx_num(0)}), object("B", ct::FreePoint{fx_num(1), fx_num(1)}),
      object("c", ct::Circle{"A", fx_sym("r")}),        object("l", ct::Line{"A", "B"}),
      object("X", ct::Intersection{"l", "c", "upper"}), object("P", ct::PointOnFunction{"f", fx_sym("t")}),
  };
  const GeometryDeclaredFunctions functions{{"f", f}};
  const FunctionExpr applied = functions_apply_declared(f, fx_sym("t"));
  ComputationBudget budget = start_computation_budget();

  const auto y = geometry_read_measurement(objects, "P", "y", functions, budget);
  ASSERT_TRUE(y.has_value()) << y.error();
  EXPECT_EQ(*y, applied);
  const auto x = geometry_read_measurement(objects, "P", "x", functions, budget);
  ASSERT_TRUE(x.has_value()) << x.error();
  EXPECT_EQ(*x, fx_add(fx_sym("t"), fx_mul(fx_num(0), applied)));

  // The reading keeps the parameter r; at r = 2 it is exactly √2.
  const auto upper = geometry_read_measurement(objects, "X", "x", functions, budget);
  ASSERT_TRUE(upper.has_value()) << upper.error();
  EXPECT_EQ(exact_shape(exact(*upper, {{"r", fx_num(2)}})), "sqrt(2)");
}

TEST(GeometryReadMeasurement, RefusalsConstructionThenPointThenSelector) {
  const std::vector<GeometryObject> objects = {
      object("A", ct::FreePoint{fx_num(0), fx_num(0)}),
      object("B", ct::FreePoint{fx_num(1), fx_num(1)}),
      object("v", ct::Vector{"A", "B"}),
      object("l", ct::Line{"A", "B"}),
      object("c", ct::Circle{"A", fx_num(1)}),
  };
  std::vector<GeometryObject> repeated = objects;
  repeated.push_back(object("A", ct::FreePoint{fx_num(2), fx_num(2)}));
  const MathError not_a_point = math_error_with_code("geometry_type", "Choose a point for this input.");
  const MathError x_or_y = math_error_with_code("invalid_measurement", "Choose x or y.");
  const struct {
    const char* name;
    const std::vector<GeometryObject>& construction;
    const char* id;
    const char* selector;
    std::string code;
    std::optional<MathError> error;
  } cases[] = {
      {"a vector", objects, "v", "x", "geometry_type", not_a_point},
      {"a line", objects, "l", "y", "geometry_type", not_a_point},
      {"a circle, with a wrong selector", objects, "c", "distance", "geometry_type", not_a_point},
      {"distance of a point", objects, "A", "distance", "invalid_measurement", x_or_y},
      {"upper-case Y", objects, "A", "Y", "invalid_measurement", x_or_y},
      {"a repeated id, with a wrong selector", repeated, "A", "distance", "invalid_geometry", std::nullopt},
  };
  for (const auto& [name, construction, id, selector, code, error] : cases) {
    ComputationBudget budget = start_computation_budget();
    const auto read = geometry_read_measurement(construction, id, selector, {}, budget);
    ASSERT_FALSE(read.has_value()) << name;
    EXPECT_EQ(read.error().code, code) << name;
    if (error) {
      EXPECT_EQ(read.error(), *error) << name;
    }
  }
}

}  // namespace
}  // namespace kelvra::core::measurements_test

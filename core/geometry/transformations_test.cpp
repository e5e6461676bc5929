/*
 * Drives the translation, rotation, reflection and dilation value maps from tables of cases. Small
 * factories bind a map's parameters into a ValueMap, which takes just a value and a budget, so one
 * loop can run all four maps. Results are compared as short text, in which a failure appears as
 * its code and message, so images and errors share one table. A second test pins that unsupported
 * kinds are refused before any step is charged.
 */
#include "core/geometry/transformations.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/geometry/testing/geometry_values.h"

namespace kelvra::core::transformations_test {
namespace {

using namespace kelvra::core::testing;

using ValueMap = std::function<MathOutcome<GeometryValue>(const GeometryValue&, ComputationBudget&)>;

// The cosine and sine are integers here, so the usable angles are multiples of a quarter turn. For
// centre (1, 1) with c = -1 and s = 0, the point (2, 1) has offset (1, 0), which turns to (-1, 0)
// and lands on (0, 1).
ValueMap rotation_about(GeometryPoint centre, std::int64_t c, std::int64_t s) {
  // Captures by copy, because the returned map outlives this call's parameters.
  return [=](const GeometryValue& value, ComputationBudget& budget) {
    return geometry_rotate_value(value, centre, fx_num(c), fx_num(s), std::nullopt, budget);
  };
}
// For the mirror y = x the foot of (0, 1) is (1/2, 1/2), so 2F − X gives (1, 0). The direction
// need not have unit length.
ValueMap reflection_in(GeometryPoint origin, GeometryPoint direction) {
  return [=](const GeometryValue& value, ComputationBudget& budget) {
    return geometry_reflect_value(value, origin, direction, std::nullopt, budget);
  };
}
ValueMap translation_by(GeometryPoint displacement) {
  return [=](const GeometryValue& value, ComputationBudget& budget) {
    return geometry_translate_value(value, displacement, std::nullopt, budget);
  };
}
// The radius factor |k| is the caller's, as evaluation passes it.
ValueMap dilation_about(GeometryPoint centre, std::int64_t k) {
  // The centre is mapped with the signed k and the radius with |k|. With k = -3 about (1, 0), the
  // centre (0, 0) goes to 1 - 3·(0 - 1) = 4 on the x axis, while radius 2 becomes 6.
  return [=](const GeometryValue& value, ComputationBudget& budget) {
    return geometry_dilate_value(value, centre, fx_num(k), fx_num(k < 0 ? -k : k), budget);
  };
}

TEST(GeometryTransformValue, ImagesOfEachKind) {
  // Given by the points (0, 0) and (1, 0). Dilated by -1 about (3, 7) they become (6, 14) and (5,
  // 14), hence the expected direction (-1, 0): the sign of the difference is kept.
  const GeometryValue x_axis = line_along(gp(0, 0), gp(1, 0));
  const struct {
    const char* name;
    ValueMap map;
    GeometryValue value;
    const char* expected;
  } cases[] = {
      {"quarter turn", rotation_about(gp(0, 0), 0, 1), point_at(1, 0), "point (0, 1)"},
      {"quarter turn back", rotation_about(gp(0, 0), 0, -1), point_at(1, 0), "point (0, -1)"},
      {"half turn about another centre", rotation_about(gp(1, 1), -1, 0), point_at(2, 1), "point (0, 1)"},
      {"mirror y = x", reflection_in(gp(0, 0), gp(1, 1)), point_at(0, 1), "point (1, 0)"},
      {"point of the mirror", reflection_in(gp(0, 0), gp(1, 1)), point_at(2, 2), "point (2, 2)"},
      {"line in the mirror y = x", reflection_in(gp(0, 0), gp(1, 1)), x_axis, "line (0, 0) along (0, 1)"},
      {"line dilated by -1", dilation_about(gp(3, 7), -1), x_axis, "line (6, 14) along (-1, 0)"},
      {"dilation by 2", dilation_about(gp(1, 1), 2), point_at(2, 3), "point (3, 5)"},
      {"dilation by -1", dilation_about(gp(1, 1), -1), point_at(2, 3), "point (0, -1)"},
      {"dilation by 0", dilation_about(gp(1, 1), 0), point_at(2, 3), "point (1, 1)"},
      {"circle dilated by -3: radius times |k|", dilation_about(gp(1, 0), -3), circle_about(gp(0, 0), fx_num(2)),
       "circle (4, 0) radius 6"},
      {"circle dilated by 0 becomes degenerate", dilation_about(gp(0, 0), 0), circle_about(gp(1, 1), fx_num(3)),
       "degenerate circle (0, 0) radius 0"},
      {"translated degenerate circle stays degenerate", translation_by(gp(1, 2)), circle_about(gp(0, 0), fx_num(0)),
       "degenerate circle (1, 2) radius 0"},
      {"rotated degenerate circle", rotation_about(gp(0, 0), 0, 1), circle_about(gp(1, 0), fx_num(0)),
       "degenerate circle (0, 1) radius 0"},
      {"reflected circle keeps its radius", reflection_in(gp(0, 0), gp(1, 0)), circle_about(gp(0, 2), fx_num(3)),
       "circle (0, -2) radius 3"},
      {"segment dilated by 0", dilation_about(gp(1, 1), 0), geometry_value::Segment{gp(0, 0), gp(2, 0)},
       "segment (1, 1) to (1, 1)"},
      {"vector dilated by 0", dilation_about(gp(1, 1), 0), geometry_value::Vector{gp(0, 0), gp(2, 0)},
       "vector (1, 1) to (1, 1)"},
      {"translated vector", translation_by(gp(1, 2)), geometry_value::Vector{gp(0, 0), gp(2, 0)},
       "vector (1, 2) to (3, 2)"},
      {"line dilated by 0", dilation_about(gp(1, 1), 0), x_axis,
       "undefined_geometry: Coincident points do not define a line."},
      {"zero mirror", reflection_in(gp(0, 0), gp(0, 0)), point_at(1, 1),
       "undefined_expression: Division by zero is undefined."},
  };
  for (const auto& c : cases) {
    // Each case starts a fresh budget, so the work of one row cannot affect the next.
    ComputationBudget budget = start_computation_budget();
    EXPECT_EQ(outcome_shape(c.map(c.value, budget)), c.expected) << c.name;
  }
}

TEST(GeometryTransformValue, CurvesAndSetsAreRefusedBeforeArithmetic) {
  // The mirror has a zero direction on purpose. Reflecting a point in it fails with a division by
  // zero, so getting the refusal instead proves that the kind is checked first.
  const ValueMap maps[] = {translation_by(gp(1, 0)), rotation_about(gp(0, 0), 0, 1), reflection_in(gp(0, 0), gp(0, 0)),
                           dilation_about(gp(0, 0), 2)};
  const GeometryValue values[] = {geometry_value::FunctionCurve{"f"}, geometry_value::CoincidentSet{},
                                  geometry_value::EmptySet{}};
  for (const ValueMap& map : maps) {
    for (const GeometryValue& value : values) {
      ComputationBudget budget = start_computation_budget();
      EXPECT_EQ(outcome_shape(map(value, budget)),
                "geometry_transform_unavailable: Choose a point, vector, line, segment or circle.")
          << geometry_shape(value);
      // Zero steps shows that the refusal came before any charged work.
      EXPECT_EQ(budget.steps, 0u) << geometry_shape(value);
    }
  }
}

}  // namespace
}  // namespace kelvra::core::transformations_test

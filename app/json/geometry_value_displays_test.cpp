/*
 * Checks the number, LaTeX and exact form written for an expression, the recursive replacement
 * inside JSON, and the two JSON forms of geometry reports. Expected exact JSON comes from the core
 * writers, so these tests pin what this layer adds or changes rather than how an expression is
 * encoded.
 */
#include "app/json/geometry_value_displays.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/functions/function_expr_json.h"
#include "core/functions/testing/exact_values.h"
#include "core/wire/geometry_json.h"

namespace kelvra::app::geometry_value_displays_test {
namespace {

using namespace kelvra::core::testing;
using nlohmann::json;

json expr(const core::FunctionExpr& value) { return core::wire_write_function_expr_value(value); }

TEST(WriteValueDisplay, ExactFormLatexAndNumber) {
  const json third = write_value_display(fx_frac("1", "3"));
  // The literal is the double nearest to 1/3, and the comparison allows no tolerance.
  EXPECT_EQ(third["approximation"], json(0.3333333333333333));
  EXPECT_EQ(third["approximationKind"], "numerical-rendering");
  EXPECT_EQ(third["exact"], expr(fx_frac("1", "3")));
  EXPECT_EQ(third["latex"], "\\frac{1}{3}");
  // The four members are checked above; the size catches an extra one.
  EXPECT_EQ(third.size(), 4u);

  // A symbol without a value has no number, and that is no failure.
  const json unbound = write_value_display(fx_add(fx_sym("a"), fx_num(1)));
  EXPECT_TRUE(unbound["approximation"].is_null());
  EXPECT_EQ(unbound["exact"], expr(fx_add(fx_sym("a"), fx_num(1))));
}

TEST(ApproximateEmbeddedExpressions, ReplacesOnlyWhatReadsAsAnExpression) {
  const json sqrt2 = expr(fx_call("sqrt", fx_num(2)));
  // The rows cover three outcomes for an object with `kind`: its number, null when the expression
  // has no value, and a member-by-member copy when it does not read as an expression. In the last
  // row the bare string "rational" stays, because only objects are tried as expressions.
  const struct {
    const char* name;
    json input;
    json expected;
  } cases[] = {
      {"rational in an array", json::array({expr(fx_frac("1", "4")), "text"}), json::array({0.25, "text"})},
      {"nested under a key", json{{"a", json{{"b", sqrt2}}}}, json{{"a", json{{"b", std::sqrt(2.0)}}}}},
      {"unbound symbol becomes null", json{{"v", expr(fx_sym("a"))}}, json{{"v", nullptr}}},
      {"another record's kind stays, fields converted",
       json{{"kind", "point"}, {"point", json{{"x", sqrt2}, {"y", expr(fx_num(-3))}}}},
       json{{"kind", "point"}, {"point", json{{"x", std::sqrt(2.0)}, {"y", -3.0}}}}},
      {"a malformed rational stays an object", json{{"kind", "rational"}, {"value", "x"}},
       json{{"kind", "rational"}, {"value", "x"}}},
      {"scalars unchanged", json::array({nullptr, true, 7, "rational"}), json::array({nullptr, true, 7, "rational"})},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(approximate_embedded_expressions(c.input), c.expected) << c.name;
  }
}

TEST(WriteGeometryRendering, ReportsWithNumbersInPlaceOfExpressions) {
  const core::FunctionExpr root2 = fx_call("sqrt", fx_num(2));
  // P holds the point (sqrt 2, -sqrt 2) and no diagnostic; Q holds a diagnostic and no value, so
  // its null has to survive the conversion.
  std::vector<core::GeometryObjectReport> reports{
      {"P", "P", "defined", core::GeometryValue{core::geometry_value::Point{{root2, fx_neg(root2)}}}, std::nullopt,
       {"A", "c"}},
      {"Q", "Q", "undefined", std::nullopt, core::MathError{"undefined_expression", "No point."}, {}},
  };
  const json rendering = write_geometry_rendering(reports);
  // Ends the test on a wrong size, because indexing a const array past its end is undefined.
  ASSERT_EQ(rendering.size(), 2u);
  const json& point = rendering[0];
  EXPECT_EQ(point["value"]["kind"], "point");
  // Unlike the exact comparisons above, this one tolerates a few units in the last place.
  EXPECT_DOUBLE_EQ(point["value"]["point"]["x"].get<double>(), std::sqrt(2.0));
  EXPECT_DOUBLE_EQ(point["value"]["point"]["y"].get<double>(), -std::sqrt(2.0));
  EXPECT_EQ(point["dependencies"], json::array({"A", "c"}));
  const json& missing = rendering[1];
  EXPECT_TRUE(missing["value"].is_null());
  EXPECT_EQ(missing["diagnostic"], (json{{"code", "undefined_expression"}, {"message", "No point."}}));
  EXPECT_EQ(missing["status"], "undefined");
}

TEST(WriteConstructionEvaluationValue, MeasuredValuesBecomeNominal) {
  const core::GeometryValue point{core::geometry_value::Point{{fx_num(1), fx_frac("1", "2")}}};
  const std::vector<core::GeometryObjectReport> reports{
      {"P", "P", "defined", point, std::nullopt, {"A"}},
      {"M", "M", "undefined", std::nullopt, core::MathError{"missing_dependency", "Gone."}, {"A", "Z"}},
  };
  std::vector<json> exact;
  // The unmodified reports serve twice: as the whole expected result when nothing is measured, and
  // as the base of the nominal one.
  for (const auto& report : reports) exact.push_back(core::wire_write_geometry_object_report_value(report));

  const json as_checked = write_construction_evaluation_value(reports, false);
  EXPECT_EQ(as_checked, json(exact));

  const json nominal = write_construction_evaluation_value(reports, true);
  json expected_point = exact[0];
  // Written from the point itself, so the check does not rely on how the value was moved.
  expected_point["nominalValue"] = core::wire_write_geometry_value_value(point);
  expected_point["value"] = nullptr;
  expected_point["status"] = "approximate";
  // The message is spelled out instead of taken from kNominalConstructionMessage, so a change to
  // that constant fails here.
  expected_point["diagnostic"] = {{"code", "approximate_inputs"},
                                  {"message", "Nominal construction from measured inputs; exact relations are "
                                              "unavailable."}};
  // An object without a value keeps its status and diagnostic.
  EXPECT_EQ(nominal, json::array({expected_point, exact[1]}));
}

}  // namespace
}  // namespace kelvra::app::geometry_value_displays_test

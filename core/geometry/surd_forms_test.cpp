/*
 * Checks geometry_surd_form through the LaTeX of its result, so a row fixes the order of terms and
 * the placing of factors as well as the value. The tables cover values that have a form and values
 * left without one; a separate test covers the budget error. The last test runs a whole
 * construction, whose coordinates stay short and close exactly only if like roots are collected at
 * every step.
 */
#include "core/geometry/surd_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/functions/function_builders.h"
#include "core/functions/function_latex.h"
#include "core/functions/testing/exact_values.h"
#include "core/geometry/construction_check.h"

namespace kelvra::core::surd_forms_test {
namespace {

using namespace kelvra::core::testing;

FunctionExpr root(FunctionExpr value) { return fx_call("sqrt", std::move(value)); }
FunctionExpr root(std::int64_t value) { return root(fx_num(value)); }
FunctionExpr minus(FunctionExpr left, FunctionExpr right) { return fx_add(std::move(left), fx_neg(std::move(right))); }

// Folds the three outcomes into one text: an error with its code, "none" for a value without a
// form, and otherwise the LaTeX. An unexpected outcome then shows up as a plain string mismatch.
std::string written(const FunctionExpr& value) {
  ComputationBudget budget = start_computation_budget();
  auto form = geometry_surd_form(value, budget);
  if (!form) return "error: " + form.error().code;
  if (!*form) return "none";
  return functions_format_latex(**form);
}

TEST(GeometrySurdForm, CollectsLikeRootsAndFindsRootsInTheField) {
  // The two radicands are conjugate, with product 100 − 20 = 80. After √(10 + 2√5) is in the
  // field, √(10 − 2√5) must be found there and not added, so that the product comes out as √80 =
  // 4√5.
  const FunctionExpr ten_plus = fx_add(fx_num(10), fx_mul(fx_num(2), root(5)));
  const FunctionExpr ten_minus = minus(fx_num(10), fx_mul(fx_num(2), root(5)));
  const struct {
    const char* name;
    FunctionExpr value;
    const char* latex;
  } cases[] = {
      {"rational", fx_div(fx_num(6), fx_num(4)), "\\frac{3}{2}"},
      {"square factor", root(8), "2 \\cdot \\sqrt{2}"},
      {"square factor that is the whole content", root(fx_add(fx_num(4), fx_mul(fx_num(4), root(3)))),
       "2 \\cdot \\sqrt{1 + \\sqrt{3}}"},
      {"square of a fraction", root(fx_frac("9", "4")), "\\frac{3}{2}"},
      {"like roots", fx_add(root(2), fx_mul(fx_num(3), root(2))), "4 \\cdot \\sqrt{2}"},
      {"a product of roots is no new root", minus(fx_mul(root(2), root(3)), root(6)), "0"},
      {"rationalised", fx_div(fx_num(1), fx_add(fx_num(1), root(2))), "-1 + \\sqrt{2}"},
      {"denested", root(fx_add(fx_num(3), fx_mul(fx_num(2), root(2)))), "1 + \\sqrt{2}"},
      {"conjugate roots", fx_mul(root(ten_plus), root(ten_minus)), "4 \\cdot \\sqrt{5}"},
      {"content taken out", root(fx_div(ten_plus, fx_num(16))), "\\frac{1}{4} \\cdot \\sqrt{10 + 2 \\cdot \\sqrt{5}}"},
      {"negative power", fx_ipow(root(2), -3), "\\frac{1}{4} \\cdot \\sqrt{2}"},
  };
  for (const auto& [name, value, latex] : cases) EXPECT_EQ(written(value), latex) << name;
}

TEST(GeometrySurdForm, LeavesEverythingElseToTheEvaluator) {
  // Roots of different primes are independent, so none is found among the ones before it. The
  // first six fill kSurdRootLimit and √17 is the one turned down.
  std::vector<FunctionExpr> many_roots = {root(2), root(3), root(5), root(7), root(11), root(13), root(17)};
  FunctionExpr seven_roots = fx_num(1);
  for (FunctionExpr& r : many_roots) seven_roots = fx_mul(std::move(seven_roots), std::move(r));
  // The division by zero row needs √6 to be recognised as √2·√3; only then is the denominator the
  // empty sum. The negative radicand, √2 − 2, shows its sign only by its numeric value.
  const struct {
    const char* name;
    FunctionExpr value;
  } cases[] = {
      {"symbol", fx_add(fx_sym("a"), root(2))},
      {"pi", fx_mul(fx_pi(), root(2))},
      {"another function", fx_call("sin", fx_num(1))},
      {"negative radicand", root(minus(root(2), fx_num(2)))},
      {"division by zero", fx_div(fx_num(1), minus(fx_mul(root(2), root(3)), root(6)))},
      {"more roots than the limit", seven_roots},
  };
  for (const auto& [name, value] : cases) EXPECT_EQ(written(value), "none") << name;
}

TEST(GeometrySurdForm, BudgetRefusalIsTheFailure) {
  ComputationBudget budget = start_computation_budget();
  // The budget starts out used up, so the charge for the first square root is already refused. The
  // result must then be an error and not "none".
  budget.steps = kBudgetStepLimit;
  auto form = geometry_surd_form(fx_mul(root(2), root(3)), budget);
  ASSERT_FALSE(form.has_value());
  EXPECT_EQ(form.error().code, "computation_limit");
}

// Stepped around its circle by circle–circle intersections, each vertex
// built on the one before, the regular pentagon closes exactly on its first
// vertex, and every vertex keeps the short form of its field.
TEST(GeometrySurdForm, PentagonSteppedAroundClosesExactly) {
  namespace ct = construct;
  // The side of a regular pentagon in a circle of radius 1, about 1.1756.
  const FunctionExpr side = root(fx_div(minus(fx_num(5), root(5)), fx_num(2)));
  std::vector<GeometryObject> objects = {{"O", "O", ct::FreePoint{fx_num(0), fx_num(0)}},
                                         {"P0", "P0", ct::FreePoint{fx_num(1), fx_num(0)}},
                                         {"rim", "rim", ct::Circle{"O", fx_num(1)}}};
  // Each round adds the circle about the last vertex, then its intersection with the rim, so an
  // object follows those it names. Round 0 makes C0 about P0 and the vertex P1; round 4 makes P5,
  // which must land on P0.
  for (int v = 0; v < 5; ++v) {
    const std::string circle = "C" + std::to_string(v);
    objects.push_back({circle, circle, ct::Circle{"P" + std::to_string(v), side}});
    const std::string vertex = "P" + std::to_string(v + 1);
    objects.push_back({vertex, vertex, ct::Intersection{"rim", circle, "left"}});
  }
  ComputationBudget budget = start_computation_budget();
  auto reports = geometry_check_construction(objects, {}, {}, budget);
  ASSERT_TRUE(reports.has_value()) << reports.error();
  // An id without a value gives "missing", which fails the comparison with a readable text. It is
  // meant for points only, since std::get throws for another kind of value.
  const auto point_of = [&](const std::string& id) {
    for (const GeometryObjectReport& report : *reports) {
      if (report.id == id && report.value) {
        const auto& point = std::get<geometry_value::Point>(*report.value).point;
        return functions_format_latex(point.x) + " ; " + functions_format_latex(point.y);
      }
    }
    return std::string("missing");
  };
  // P1 is about (0.309, 0.951), so "left" steps counter-clockwise from (1, 0). P4 is its mirror
  // image in the x-axis, and P5 must have the very text of the starting point.
  EXPECT_EQ(point_of("P1"), "-\\frac{1}{4} + \\frac{1}{4} \\cdot \\sqrt{5} ; \\frac{1}{4} \\cdot \\sqrt{10 + 2 \\cdot \\sqrt{5}}");
  EXPECT_EQ(point_of("P4"), "-\\frac{1}{4} + \\frac{1}{4} \\cdot \\sqrt{5} ; -\\frac{1}{4} \\cdot \\sqrt{10 + 2 \\cdot \\sqrt{5}}");
  EXPECT_EQ(point_of("P5"), "1 ; 0");
}

}  // namespace
}  // namespace kelvra::core::surd_forms_test

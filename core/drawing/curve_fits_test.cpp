#include "core/drawing/curve_fits.h"

#include <gtest/gtest.h>

#include <string_view>

#include "core/testing/expr_trees.h"

namespace kelvra::core::curve_fits_test {
namespace {

BoundedRational q(std::string_view numerator, std::string_view denominator = "1") {
  return rational_from_parts(numerator, denominator).value();
}

TEST(CurveFits, ParabolaFitsOfAnswers) {
  const struct {
    std::string_view text;
    std::optional<QuadraticCoefficients> fit;
  } cases[] = {
      {"y=x^2-2x", QuadraticCoefficients{q("1"), q("-2"), q("0")}},
      {"2y=x^2", QuadraticCoefficients{q("1", "2"), q("0"), q("0")}},
      // y on both sides, and a line as a parabola with a = 0.
      {"y+x=2y-x^2+3", QuadraticCoefficients{q("1"), q("1"), q("-3")}},
      {"y=2x+1", QuadraticCoefficients{q("0"), q("2"), q("1")}},
      {"y=x^3", std::nullopt},        // second differences −6, 0, 6
      {"y=3", std::nullopt},          // no x
      {"x^2+y^2=1", std::nullopt},    // not linear in y
      {"y=x+z", std::nullopt},        // a third letter
      {"x=2", std::nullopt},          // no y
      {"x·y=1", std::nullopt},        // no y at x = 0
      {"y=1/(x-1)", std::nullopt},    // undefined at x = 1
      {"y=", std::nullopt},           // unreadable
  };
  for (const auto& [text, fit] : cases) {
    EXPECT_EQ(drawing_fit_quadratic(text), fit) << text;
  }
  const std::optional<std::vector<BoundedRational>> points =
      sample_relation_points(kelvra::test_support::read_test_item("3y=x"), std::vector<std::int64_t>{-1, 5});
  EXPECT_EQ(points, (std::vector<BoundedRational>{q("-1", "3"), q("5", "3")}));
}

TEST(CurveFits, LineFitsOfAnswers) {
  EXPECT_EQ(drawing_fit_line("y+2=3x"), (LineFit{q("3"), q("-2")}));
  EXPECT_EQ(drawing_fit_line("2y=x-1"), (LineFit{q("1", "2"), q("-1", "2")}));
  EXPECT_EQ(drawing_fit_line("y=x^2"), std::nullopt);
  EXPECT_EQ(drawing_fit_line("y=5"), std::nullopt);
}

TEST(CurveFits, ValuesAndVertices) {
  const QuadraticCoefficients parabola{q("1"), q("-2"), q("0")};
  EXPECT_EQ(evaluate_quadratic_at(parabola, q("3")), q("3"));
  EXPECT_EQ(evaluate_quadratic_at(parabola, q("1", "2")), q("-3", "4"));
  EXPECT_EQ(parabola_vertex(parabola), (Vertex{q("1"), q("-1")}));
  EXPECT_EQ(parabola_vertex({q("-2"), q("2"), q("1")}), (Vertex{q("1", "2"), q("3", "2")}));
  EXPECT_EQ(parabola_vertex({q("0"), q("1"), q("1")}), std::nullopt);

  // Past the value bound: no value rather than a wrong one.
  const BoundedRational huge = rational_power(q("2"), 200).value();
  EXPECT_EQ(evaluate_quadratic_at(parabola, huge), std::nullopt);
}

}  // namespace
}  // namespace kelvra::core::curve_fits_test

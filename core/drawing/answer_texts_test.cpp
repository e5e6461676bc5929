/*
 * Pins the exact spelling of the answer texts, character by character, and the range of curve
 * texts the reader takes. The writers are run over tables of coefficients and points, with stress
 * on signs, missing terms and the ends of the 64-bit range. The reader is tried on the writer's
 * own output, then on looser spellings, then on texts it must refuse.
 */
#include "core/drawing/answer_texts.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvra::core::answer_texts_test {
namespace {

BoundedRational q(std::string_view numerator, std::string_view denominator = "1") {
  return rational_from_parts(numerator, denominator).value();
}

TEST(AnswerTexts, LinesAndParabolas) {
  // The rows cover each sign of slope and intercept, a coefficient of one or minus one that
  // shrinks to its sign, and a zero in either place or both.
  const struct {
    BoundedRational slope;
    BoundedRational intercept;
    std::string_view text;
  } lines[] = {
      {q("2"), q("3"), "y=2x+3"},     {q("-1"), q("-1", "2"), "y=-x-1/2"}, {q("1", "2"), q("0"), "y=x/2"},
      {q("0"), q("5"), "y=5"},        {q("0"), q("0"), "y=0"},            {q("-1"), q("0"), "y=-x"},
      {q("3"), q("-5"), "y=3x-5"},    {q("0"), q("-1", "2"), "y=-1/2"},   {q("-2", "3"), q("1"), "y=-2x/3+1"},
      {q("-1", "3"), q("0"), "y=-x/3"},
  };
  for (const auto& [slope, intercept, text] : lines) {
    EXPECT_EQ(format_coefficient_text(slope, intercept), text);
  }

  // The row with a = 0 must come out as a plain line, and the rows with b = c = 0 must end right
  // after the square.
  const struct {
    QuadraticCoefficients coefficients;
    std::string_view text;
  } parabolas[] = {
      {{q("1"), q("-3"), q("2")}, "y=x^2-3x+2"},  {{q("2"), q("0"), q("0")}, "y=2x^2"},
      {{q("1"), q("0"), q("-4")}, "y=x^2-4"},     {{q("1", "2"), q("1"), q("0")}, "y=x^2/2+x"},
      {{q("0"), q("2"), q("1")}, "y=2x+1"},       {{q("-1"), q("0"), q("0")}, "y=-x^2"},
      {{q("-3", "4"), q("0"), q("1")}, "y=-3x^2/4+1"},
  };
  for (const auto& [coefficients, text] : parabolas) {
    EXPECT_EQ(format_quadratic_text(coefficients), text);
  }
}

TEST(AnswerTexts, LineThroughTwoPoints) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // For (min, 0) and (max, 1) the x difference is 2^64 - 1, so the slope is 1/(2^64 - 1) and the
  // intercept 2^63/(2^64 - 1), already in lowest terms. For (min, max) and (max, min) the slope is
  // -1 and the intercept max + min = -1.
  const struct {
    LatticePoint first;
    LatticePoint second;
    std::string_view text;
  } cases[] = {
      {{0, 1}, {2, 5}, "y=2x+1"},
      {{3, 0}, {3, 7}, "x=3"},
      {{0, 0}, {3, 1}, "y=x/3"},
      {{2, 3}, {-2, 3}, "y=3"},
      // Differences past the 64-bit range, taken exactly.
      {{kMin, kMin}, {kMax, kMax}, "y=x"},
      {{kMin, kMax}, {kMax, kMin}, "y=-x-1"},
      {{kMin, 0}, {kMax, 1}, "y=x/18446744073709551615+9223372036854775808/18446744073709551615"},
      {{kMin, 5}, {kMin, -5}, "x=-9223372036854775808"},
  };
  for (const auto& [first, second, text] : cases) {
    EXPECT_EQ(line_text_through_points(first, second), text);
  }
}

TEST(AnswerTexts, CurveAnswersReadBack) {
  const std::vector<LatticePoint> points{{-1, 1}, {0, 0}, {1, 1}};
  EXPECT_EQ(format_curve_answer(points), "curva (-1;1) (0;0) (1;1)");
  EXPECT_EQ(read_curve_answer(format_curve_answer(points)), points);
  // Both ends of the 64-bit range have to survive the trip through text.
  const std::vector<LatticePoint> extremes{{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}};
  EXPECT_EQ(read_curve_answer(format_curve_answer(extremes)), extremes);

  EXPECT_EQ(read_curve_answer("  curva (0;0)   (1;-2) "), (std::vector<LatticePoint>{{0, 0}, {1, -2}}));
  // A plus sign and a negative zero are accepted and vanish in the value, so such texts equal
  // their plain forms.
  EXPECT_EQ(read_curve_answer("curva\t(+3;-0)\n"), (std::vector<LatticePoint>{{3, 0}}));
  // No gap is needed after the word, and leading zeros do not change a number: 007 reads as 7.
  const std::pair<std::string_view, std::vector<LatticePoint>> reads[] = {
      {"curva(1;2)", {{1, 2}}},
      {"  curva (+5;007)  ", {{5, 7}}},
      // Every Unicode white space parts and trims: U+00A0, U+3000, U+2028, U+0085.
      {"\u00A0curva\u00A0(0;1)\u3000(2;-3)\u2028", {{0, 1}, {2, -3}}},
      {"curva (4;4)\xC2\x85", {{4, 4}}},
  };
  for (const auto& [text, expected] : reads) EXPECT_EQ(read_curve_answer(text), expected) << text;
  // In "curva (0; 0)" the inner space splits the point into "(0;" and "0)", neither of which is a
  // whole piece. The two long numbers lie just one step outside the 64-bit range.
  for (const std::string_view refused : {
           "curva", "  curva  ", "", "curva (0;0) (1,2)", "curva (0; 0)", "curve (0;0)", "curva (0;0)x",
           "curva (+-1;0)", "curva (1;)", "curva (;1)", "curva (1;2;3)", "curva (9223372036854775808;0)",
           "curva (0;-9223372036854775809)", "curva (0x1;0)", "curva (a;b)", "curva (1;2) x", "Curva (1;2)",
           "curvas (1;2)",
           // A zero-width space is no white space: it stays inside the word.
           "curva (1;2)\u200B(3;4)",
       }) {
    EXPECT_EQ(read_curve_answer(refused), std::nullopt) << refused;
  }
}

}  // namespace
}  // namespace kelvra::core::answer_texts_test

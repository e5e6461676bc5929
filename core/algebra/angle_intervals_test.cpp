/*
 * Checks that written intervals of angles are read into exact half-turns, that texts without an
 * exact interval are refused, and that intervals are written back in a row's brackets. Reading is
 * compared on the whole struct, so the ends, both closed flags and the unit must agree together.
 * Single ends are also read directly, because there the caller chooses the unit that an interval
 * finds from its own text.
 */
#include "core/algebra/angle_intervals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/algebra/angle_forms.h"

namespace kelvra::core::angle_intervals_test {
namespace {

// Arguments follow the written order, end and flag together, while the struct takes both ends
// before both flags. Ends are half-turns even when in_degrees is set, so 360° is passed as 2, 1.
AngleInterval interval(std::int64_t lower_p, std::int64_t lower_q, bool lower_closed, std::int64_t upper_p,
                       std::int64_t upper_q, bool upper_closed, bool in_degrees) {
  return {rational_fraction(lower_p, lower_q), rational_fraction(upper_p, upper_q), lower_closed, upper_closed,
          in_degrees};
}

TEST(AngleIntervals, ReadsIntervalsInRadiansAndDegrees) {
  struct Case {
    std::string_view text;
    AngleInterval read;
  };
  // "(" and "]" in front both mean an open lower end, and the two conventions may be mixed in one
  // text, as in "[-45°; 45°)". That case gives -45/180 = -1/4 and 1/4.
  const Case cases[] = {
      {"[0, 2π[", interval(0, 1, true, 2, 1, false, false)},
      {"x \\in \\left[0;\\pi\\right]", interval(0, 1, true, 1, 1, true, false)},
      {"]0°, 360°[", interval(0, 1, false, 2, 1, false, true)},
      {"(0^\\circ, 360^\\circ)", interval(0, 1, false, 2, 1, false, true)},
      {"x ∈ ]0^{\\circ}; 90^(°)]", interval(0, 1, false, 1, 2, true, true)},
      {"θ ∈ [−π/2, π/2]", interval(-1, 2, true, 1, 2, true, false)},
      {"  t\\in\\lbrack \\frac{\\pi}{6} , \\frac{5\\pi}{6}\\rbrack ", interval(1, 6, true, 5, 6, true, false)},
      {"[-45°; 45°)", interval(-1, 4, true, 1, 4, false, true)},
      {"[π, π]", interval(1, 1, true, 1, 1, true, false)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_angle_interval_text(c.text), std::optional<AngleInterval>(c.read)) << c.text;
  }
}

TEST(AngleIntervals, RefusesTextsThatAreNoExactIntervalOfAngles) {
  // Braces are not accepted as brackets on either side, a letter such as a has no exact value, and
  // √2 · π is no rational multiple of π.
  const std::string_view refused[] = {
      "2x ∈ [0, π]",  // two characters before "∈"
      "x ∈ [0, \\infty[", "[0, ∞[",
      "[2π, 0]",  // lower above upper
      "[0 2π]",  // no separator
      "[", "", "∈ [0, π]",
      "[0, 1]",  // 1 is no multiple of π
      "[0, 180]",  // degrees without a mark
      "[0°, π]",  // π in degrees
      "[0, \\sqrt{2}π]", "[a, 2π]", "{0, π}", "[0, π}", "[x = 0, π]",
  };
  for (const std::string_view text : refused) EXPECT_FALSE(read_angle_interval_text(text)) << text;
}

TEST(AngleIntervals, ReadsOneEndInTheUnitAsked) {
  // Surrounding spaces are allowed, and the π is divided out: 3π/4 gives 3/4.
  EXPECT_EQ(read_angle_interval_endpoint(" 3π/4 ", false), rational_fraction(3, 4));
  EXPECT_EQ(read_angle_interval_endpoint("270^\\circ", true), rational_fraction(3, 2));
  // -30 with no mark counts as degrees because the caller says so: -30/180 = -1/6. A bare 30 asked
  // for in radians is refused just below.
  EXPECT_EQ(read_angle_interval_endpoint("-30", true), rational_fraction(-1, 6));
  EXPECT_FALSE(read_angle_interval_endpoint("30", false));
  EXPECT_FALSE(read_angle_interval_endpoint("π", true));
  EXPECT_FALSE(read_angle_interval_endpoint("kπ", false));
}

TEST(AngleIntervals, WritesTheIntervalBackInTheRowsBrackets) {
  // The texts are the open bracket, the close bracket and the separator; the first two are used
  // for open ends alone.
  const NotationInterval english{"(", ")", ", "};
  const NotationInterval portuguese{"]", "[", " ; "};
  struct Case {
    AngleInterval interval;
    const NotationInterval* notation;
    std::string_view latex;
  };
  const Case cases[] = {
      {interval(0, 1, true, 2, 1, false, false), &english, "[0, 2\\pi)"},
      {interval(0, 1, true, 2, 1, false, false), &portuguese, "[0 ; 2\\pi["},
      {interval(-1, 2, false, 1, 2, true, false), &portuguese, "]-\\frac{\\pi}{2} ; \\frac{\\pi}{2}]"},
      {interval(0, 1, false, 2, 1, false, true), &english, "(0^\\circ, 360^\\circ)"},
      {interval(1, 6, true, 5, 6, true, true), &portuguese, "[30^\\circ ; 150^\\circ]"},
  };
  for (const Case& c : cases) EXPECT_EQ(angle_interval_latex(c.interval, *c.notation), c.latex) << c.latex;

  // What is read is written back with the ends it was read with.
  const auto read = read_angle_interval_text("x ∈ ]0°; 360°[");
  ASSERT_TRUE(read);
  // The ends and their open state survive the round trip, but the spacing and the degree spelling
  // come from the writer: "; " returns as " ; " and "°" as "^\circ".
  EXPECT_EQ(angle_interval_latex(*read, portuguese), "]0^\\circ ; 360^\\circ[");
}

}  // namespace
}  // namespace kelvra::core::angle_intervals_test

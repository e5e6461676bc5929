/*
 * Tests the equation detector on typed lines and the drawing classifier on lattice points. Most of
 * the expected values come from y=x²−4x+3 with vertex (2;−1), whose turned curve is −x²+4x−5 and
 * whose mirrored curve is x²+4x+3.
 */
#include "core/slips/parabola_slips.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>
#include <variant>

#include "core/testing/slip_tables.h"

namespace kelvra::core::parabola_slips_test {
namespace {

QuadraticCoefficients triple(std::int64_t a, std::int64_t b, std::int64_t c) {
  return {rational_from_integer(a), rational_from_integer(b), rational_from_integer(c)};
}

std::vector<SlipSlot> parabola_slots(std::string_view function, std::string_view a, std::string_view vertex,
                                     std::string_view drawn) {
  return {{"function", std::string(function)},
          {"a", std::string(a)},
          {"vertex", std::string(vertex)},
          {"drawn", std::string(drawn)}};
}

TEST(ParabolaSlips, FindingsOnAParabolaLine) {
  // Used for two rows, since it must not matter on which side y stands.
  const std::vector<test_support::ExpectedSlip> both_slips{
      {Slip::ParabolaUpsideDown, "y=-x^2+4x-5", "y=x^2-4x+3",
       parabola_slots("y=x^2-4x+3", "1", "(2;-1)", "y=-x^2+4x-5")},
      {Slip::VertexSign, "y=x^2+4x+3", "y=x^2-4x+3", parabola_slots("y=x^2-4x+3", "1", "(2;-1)", "y=x^2+4x+3")}};
  // In y=−x²/2+x the vertex is (1;1/2) and c is 0, so the turned curve gets c = 2·1/2−0 = 1. The
  // empty rows hold a line, a second letter, a missing y, a cubic and a y with a factor.
  const struct {
    std::string_view text;
    std::vector<test_support::ExpectedSlip> findings;
  } cases[] = {
      {"y = x^2 - 4x + 3", both_slips},
      {"x^2 - 4x + 3 = y", both_slips},
      // Without a linear term the moved parabola is the line's own.
      {"y = x^2 + 1",
       {{Slip::ParabolaUpsideDown, "y=-x^2+1", "y=x^2+1", parabola_slots("y=x^2+1", "1", "(0;1)", "y=-x^2+1")}}},
      {"y = -x^2/2 + x",
       {{Slip::ParabolaUpsideDown, "y=x^2/2-x+1", "y=-x^2/2+x",
         parabola_slots("y=-x^2/2+x", "-1/2", "(1;1/2)", "y=x^2/2-x+1")},
        {Slip::VertexSign, "y=-x^2/2-x", "y=-x^2/2+x", parabola_slots("y=-x^2/2+x", "-1/2", "(1;1/2)", "y=-x^2/2-x")}}},
      {"y = 2x + 1", {}},
      {"y = x^2 + t", {}},
      {"x^2 = 4", {}},
      {"y = x^3", {}},
      {"2y = x^2", {}},
  };
  for (const auto& [text, expected] : cases) {
    const ScalarItem line = test_support::read_test_item(text);
    const auto* relation = std::get_if<item::Relation>(&line);
    ASSERT_NE(relation, nullptr) << text;
    const std::vector<LineSlipCandidate> found =
        detect_parabola_slips(flatten_expr(relation->left), flatten_expr(relation->right));
    test_support::expect_line_slips(found, expected, text, /*with_right_text=*/true);
  }
}

TEST(ParabolaSlips, DrawnParabolas) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  const QuadraticCoefficients expected = triple(1, -4, 3);
  const struct {
    // The first set fits the turned curve: x = 1 gives −1+4−5 = −2. In {2,−1}, {−2,−1} each point
    // lies on a different wrong curve, so no single one explains both. The largest and smallest
    // 64-bit values must end without a slip too.
    std::vector<LatticePoint> points;
    std::optional<DrawnParabolaSlip> slip;
  } cases[] = {
      {{{2, -1}, {1, -2}, {3, -2}},
       DrawnParabolaSlip{Slip::ParabolaUpsideDown, parabola_slots("y=x^2-4x+3", "1", "(2;-1)", "y=-x^2+4x-5")}},
      {{{-2, -1}, {-1, 0}, {-3, 0}},
       DrawnParabolaSlip{Slip::VertexSign, parabola_slots("y=x^2-4x+3", "1", "(2;-1)", "y=x^2+4x+3")}},
      // On the expected parabola itself, or on neither: no slip.
      {{{0, 3}, {1, 0}}, std::nullopt},
      {{{2, -1}, {-2, -1}}, std::nullopt},
      // An empty drawing is no slip.
      {{}, std::nullopt},
      {{{kMax, kMax}, {std::numeric_limits<std::int64_t>::min(), 0}}, std::nullopt},
  };
  for (const auto& [points, slip] : cases) {
    EXPECT_EQ(classify_drawn_parabola(expected, points), slip) << points.size();
  }
  // With a = 0 there is no vertex. The point (0;1) would lie on the mirrored line y=−x+1, so the
  // result has to come from the vertex check.
  EXPECT_EQ(classify_drawn_parabola(triple(0, 1, 1), std::vector<LatticePoint>{{0, 1}}), std::nullopt);
}

}  // namespace
}  // namespace kelvra::core::parabola_slips_test

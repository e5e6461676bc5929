#include "core/slips/straight_line_slips.h"

#include <gtest/gtest.h>

#include <string_view>
#include <variant>

#include "core/testing/slip_tables.h"

namespace kelvra::core::straight_line_slips_test {
namespace {

// A finding of the line `right` (its right line and right text) with the
// line's slots "m", "b", "line" and then "wrong".
test_support::ExpectedSlip line_slip(Slip code, std::string_view wrong, std::string_view right, std::string_view m,
                                     std::string_view b) {
  return {code, wrong, right,
          {{"m", std::string(m)}, {"b", std::string(b)}, {"line", std::string(right)}, {"wrong", std::string(wrong)}}};
}

TEST(StraightLineSlips, FindingsOnALine) {
  const std::vector<test_support::ExpectedSlip> two_x_plus_three{
      line_slip(Slip::InterceptOnX, "y=2x-6", "y=2x+3", "2", "3"),
      line_slip(Slip::SlopeUpsideDown, "y=x/2+3", "y=2x+3", "2", "3"),
      line_slip(Slip::SlopeSign, "y=-2x+3", "y=2x+3", "2", "3")};
  const struct {
    std::string_view text;
    std::vector<test_support::ExpectedSlip> findings;
  } cases[] = {
      {"y = 2x + 3", two_x_plus_three},
      // y on the right reads the same; the lines are written with y first.
      {"2x + 3 = y", two_x_plus_three},
      {"y = x", {line_slip(Slip::SlopeSign, "y=-x", "y=x", "1", "0")}},
      // For m = −1 the intercept slip gives the line itself; the checker drops it.
      {"y = -x + 4",
       {line_slip(Slip::InterceptOnX, "y=-x+4", "y=-x+4", "-1", "4"),
        line_slip(Slip::SlopeSign, "y=x+4", "y=-x+4", "-1", "4")}},
      {"y = x/2 - 1",
       {line_slip(Slip::InterceptOnX, "y=x/2+1/2", "y=x/2-1", "1/2", "-1"),
        line_slip(Slip::SlopeUpsideDown, "y=2x-1", "y=x/2-1", "1/2", "-1"),
        line_slip(Slip::SlopeSign, "y=-x/2-1", "y=x/2-1", "1/2", "-1")}},
      // Agreeing with a straight line at 0, 1 and 2 is enough.
      {"y = x^3 - 3x^2 + 3x", {line_slip(Slip::SlopeSign, "y=-x", "y=x", "1", "0")}},
      {"y = 5", {}},
      {"y = x^2", {}},
      {"y = 1/x", {}},
      {"y = x + t", {}},
      {"y = 0x + 2", {}},
      {"2y = 2x + 3", {}},
  };
  for (const auto& [text, expected] : cases) {
    const ScalarItem line = test_support::read_test_item(text);
    const auto* relation = std::get_if<item::Relation>(&line);
    ASSERT_NE(relation, nullptr) << text;
    const std::vector<LineSlipCandidate> found =
        detect_line_equation_slips(flatten_expr(relation->left), flatten_expr(relation->right));
    test_support::expect_line_slips(found, expected, text, /*with_right_text=*/true);
  }
}

TEST(StraightLineSlips, LettersKeepTheStudentsPrefix) {
  const Expr x = make_symbol("t:x");
  const std::vector<LineSlipCandidate> found = detect_line_equation_slips(make_symbol("t:y"), x);
  ASSERT_EQ(found.size(), 1U);
  const auto* wrong = std::get_if<item::Relation>(&found[0].wrong_line);
  ASSERT_NE(wrong, nullptr);
  EXPECT_EQ(wrong->left, make_symbol("t:y"));
  EXPECT_EQ(wrong->right, Expr(expr::Negate{x}));
  EXPECT_EQ(value_at_small_integer("t:x", x, -3), rational_from_integer(-3));
}

}  // namespace
}  // namespace kelvra::core::straight_line_slips_test

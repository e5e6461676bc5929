#include "core/slips/straight_line_slips.h"

#include <gtest/gtest.h>

#include <string_view>
#include <variant>

#include "core/slips/plain_text.h"
#include "core/testing/slip_tables.h"

namespace kelvra::core::straight_line_slips_test {
namespace {

struct LineCase {
  std::string_view text;
  std::string_view right;  // the right line and the right text
  std::vector<SlipSlot> base_slots;
  std::vector<std::pair<Slip, std::string_view>> wrong;  // code and wrong line, in order
};

TEST(StraightLineSlips, FindingsOnALine) {
  const std::vector<SlipSlot> two_x_plus_three{{"m", "2"}, {"b", "3"}, {"line", "y=2x+3"}};
  const LineCase cases[] = {
      {"y = 2x + 3",
       "y=2x+3",
       two_x_plus_three,
       {{Slip::InterceptOnX, "y=2x-6"}, {Slip::SlopeUpsideDown, "y=x/2+3"}, {Slip::SlopeSign, "y=-2x+3"}}},
      // y on the right reads the same; the lines are written with y first.
      {"2x + 3 = y",
       "y=2x+3",
       two_x_plus_three,
       {{Slip::InterceptOnX, "y=2x-6"}, {Slip::SlopeUpsideDown, "y=x/2+3"}, {Slip::SlopeSign, "y=-2x+3"}}},
      {"y = x", "y=x", {{"m", "1"}, {"b", "0"}, {"line", "y=x"}}, {{Slip::SlopeSign, "y=-x"}}},
      // For m = −1 the intercept slip gives the line itself; the checker drops it.
      {"y = -x + 4",
       "y=-x+4",
       {{"m", "-1"}, {"b", "4"}, {"line", "y=-x+4"}},
       {{Slip::InterceptOnX, "y=-x+4"}, {Slip::SlopeSign, "y=x+4"}}},
      {"y = x/2 - 1",
       "y=x/2-1",
       {{"m", "1/2"}, {"b", "-1"}, {"line", "y=x/2-1"}},
       {{Slip::InterceptOnX, "y=x/2+1/2"}, {Slip::SlopeUpsideDown, "y=2x-1"}, {Slip::SlopeSign, "y=-x/2-1"}}},
      // Agreeing with a straight line at 0, 1 and 2 is enough.
      {"y = x^3 - 3x^2 + 3x", "y=x", {{"m", "1"}, {"b", "0"}, {"line", "y=x"}}, {{Slip::SlopeSign, "y=-x"}}},
      {"y = 5", "", {}, {}},
      {"y = x^2", "", {}, {}},
      {"y = 1/x", "", {}, {}},
      {"y = x + t", "", {}, {}},
      {"y = 0x + 2", "", {}, {}},
      {"2y = 2x + 3", "", {}, {}},
  };
  for (const auto& [text, right, base_slots, wrong] : cases) {
    const ScalarItem line = test_support::read_test_item(text);
    const auto* relation = std::get_if<item::Relation>(&line);
    ASSERT_NE(relation, nullptr) << text;
    const std::vector<LineSlipCandidate> found = detect_line_equation_slips(
        flatten_expr(relation->left), flatten_expr(relation->right));
    ASSERT_EQ(found.size(), wrong.size()) << text;
    for (std::size_t k = 0; k < found.size(); ++k) {
      std::vector<SlipSlot> slots = base_slots;
      slots.push_back({"wrong", std::string(wrong[k].second)});
      EXPECT_EQ(slip_code(found[k].code), slip_code(wrong[k].first)) << text;
      EXPECT_EQ(format_scalar_item_text(found[k].wrong_line), wrong[k].second) << text;
      EXPECT_EQ(format_scalar_item_text(found[k].right_line), right) << text;
      EXPECT_EQ(found[k].right_text, std::string(right)) << text;
      EXPECT_EQ(found[k].slots, slots) << text;
    }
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

#include "core/slips/line_slips.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/expression/plain_text.h"

namespace kelvra::core::line_slips_test {
namespace {

BoundedRational q(std::string_view numerator, std::string_view denominator = "1") {
  return rational_from_parts(numerator, denominator).value();
}
Expr n(std::int64_t value) { return make_integer(value); }
Expr neg(Expr value) { return expr::Negate{std::move(value)}; }
Expr times(Expr a, Expr b) { return expr::Multiply{{std::move(a), std::move(b)}}; }
ScalarItem eq(Expr left, Expr right) { return item::Relation{"eq", std::move(left), std::move(right)}; }

const Expr x = make_symbol("s:x");

TEST(LineSlips, PushDropsAProposalThatChangesNothing) {
  const ScalarItem previous = eq(times(n(2), x), n(6));
  std::vector<LineSlip> slips;
  // Wrong line equal to the previous line, structurally: dropped.
  push_line_slip(previous, slips, Slip::OneMember, eq(times(n(2), x), n(6)), eq(x, n(3)), std::nullopt, {{"k", "2"}},
                 std::nullopt);
  EXPECT_TRUE(slips.empty());
  // Another operator is another line; without a right text the right line's
  // text is used, with one that text is kept.
  push_line_slip(previous, slips, Slip::OneMember, item::Relation{"lt", times(n(2), x), n(6)}, eq(x, n(3)),
                 std::nullopt, {{"k", "2"}}, SlipParts{{x}, {n(3)}});
  push_line_slip(previous, slips, Slip::RootLost, eq(x, n(6)), eq(x, n(3)), "x=3 or so", {}, std::nullopt);
  ASSERT_EQ(slips.size(), 2u);
  EXPECT_EQ(slips[0].code, Slip::OneMember);
  EXPECT_EQ(slips[0].right_text, "x=3");
  EXPECT_EQ(slips[0].slots, (std::vector<SlipSlot>{{"k", "2"}}));
  EXPECT_EQ(slips[0].parts, (SlipParts{{x}, {n(3)}}));
  EXPECT_EQ(format_scalar_item_text(slips[0].wrong_line), "2x<6");
  EXPECT_EQ(slips[1].right_text, "x=3 or so");
  EXPECT_FALSE(slips[1].parts);
}

TEST(LineSlips, EquationsFromSidesAndGatheredTerms) {
  EXPECT_EQ(format_scalar_item_text(equation_with_side(kLeftMember, n(5), x)), "x=5");
  EXPECT_EQ(format_scalar_item_text(equation_with_side(kRightMember, n(5), x)), "5=x");

  // 2x + 3 = x + 5, and the right side's constant written -4.
  const std::vector<Expr> lu{times(n(2), x)};
  const std::vector<Expr> ru{x};
  const std::vector<Expr> rc{n(5)};
  const std::vector<Expr> lc{n(3), neg(n(4))};
  struct GatherCase {
    std::optional<KeptTerm> kept;
    std::string_view text;
  };
  const GatherCase cases[] = {
      {std::nullopt, "2x-x=5-3+4"},
      {KeptTerm{true, 0}, "2x-x=5+3+4"},
      {KeptTerm{true, 1}, "2x-x=5-3-4"},
      {KeptTerm{false, 0}, "2x+x=5-3+4"},
  };
  for (const auto& [kept, text] : cases) {
    EXPECT_EQ(format_scalar_item_text(gather_terms_equation(lu, ru, rc, lc, kept)), text);
  }
  EXPECT_EQ(format_scalar_item_text(gather_terms_equation({}, {}, {}, {}, std::nullopt)), "0=0");
}

TEST(LineSlips, SplitLikeTerms) {
  struct SplitCase {
    std::vector<LetterMonomial> split;
    std::vector<LetterMonomial> whole;
    bool found;
  };
  const SplitCase cases[] = {
      // 2x + 3x written where 5x stands.
      {{{q("2"), 1}, {q("3"), 1}}, {{q("1"), 2}, {q("5"), 1}}, true},
      // The same sum at another power does not count.
      {{{q("2"), 1}, {q("3"), 1}}, {{q("5"), 2}}, false},
      // Two terms of different powers are never a split.
      {{{q("2"), 1}, {q("3"), 2}}, {{q("5"), 1}, {q("5"), 2}}, false},
      // Any pair, not only neighbours: 1/2 + 3/2 = 2.
      {{{q("1", "2"), 0}, {q("7"), 1}, {q("3", "2"), 0}}, {{q("2"), 0}}, true},
      {{{q("2"), 1}}, {{q("2"), 1}}, false},
  };
  for (const auto& [split, whole, found] : cases) EXPECT_EQ(has_split_like_terms(split, whole), found);
}

}  // namespace
}  // namespace kelvra::core::line_slips_test

/*
 * Pins slip numbers, code strings and candidate assembly to expectations written by hand, so a
 * renumbered or renamed entry fails here even when the table agrees with itself. Each row is
 * checked in both directions, number to code and code to number, and a set of the codes already
 * met shows that no two rows share a string. The later tests check how a candidate is put
 * together: the place text follows the slots the caller gave, and the parts exist only when asked
 * for. Expected slot texts are the printed form of small trees built in the test.
 */
#include "core/slips/catalogue.h"

#include <gtest/gtest.h>

#include <set>

#include "core/expr.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::catalogue_test {
namespace {

using namespace test_support;

const Expr x = make_symbol("s:x");

// The number is a plain int, so a row does not depend on an enumerator name; the test casts it to
// Slip.
struct NumberedCode {
  int number;
  std::string_view code;
};

// The catalogue as the product names it, written out independently of the
// table under test.
constexpr NumberedCode kExpectedCodes[] = {
    {0, "minus-square"},
    {1, "add-first"},
    {2, "fractions-across"},
    {3, "exponents-multiplied"},
    {4, "minus-first-term"},
    {5, "moved-keeps-sign"},
    {6, "one-member"},
    {7, "proportion-in-line"},
    {8, "square-of-sum"},
    {9, "square-of-difference"},
    {10, "difference-as-square"},
    {11, "square-not-offset"},
    {12, "root-lost"},
    {13, "factor-signs"},
    {14, "term-not-multiplied"},
    {15, "term-inside-fraction"},
    {16, "one-term-divided"},
    {17, "term-cancelled"},
    {18, "minus-a-negative"},
    {19, "minus-times-minus"},
    {20, "difference-reversed"},
    {21, "coefficient-sign"},
    {22, "quotient-reversed"},
    {23, "coefficient-in-power"},
    {24, "part-not-raised"},
    {25, "power-of-negative"},
    {26, "unlike-terms"},
    {27, "product-of-ends"},
    {28, "decimal-point"},
    {29, "square-by-its-ends"},
    {30, "divided-by-unknown"},
    {31, "product-not-zero"},
    {32, "minus-lost"},
    {33, "exponents-divided"},
    {34, "exponents-added"},
    {35, "zero-power-zero"},
    {36, "negative-power-negative"},
    {37, "square-not-rooted"},
    {38, "root-of-sum"},
    {39, "simplified-one-part"},
    {40, "denominator-kept"},
    {41, "divisor-not-inverted"},
    {42, "sign-became-equals"},
    {43, "sign-not-turned"},
    {44, "lcm-as-product"},
    {45, "lcm-gcd-swapped"},
    {46, "division-as-product"},
    {47, "percent-as-whole"},
    {48, "common-factor-left"},
    {49, "negative-factor-signs"},
    {50, "cube-by-its-ends"},
    {51, "power-by-its-ends"},
    {52, "remainder-dropped"},
    {53, "formula-minus-b"},
    {54, "discriminant-sign"},
    {55, "inside-for-outside"},
    {56, "one-end-lost"},
    {57, "excluded-kept"},
    {58, "absolute-one-case"},
    {59, "absolute-one-side"},
    {60, "substitution-sign"},
    {61, "members-not-alike"},
    {62, "coordinates-swapped"},
    {63, "coordinate-sign"},
    {64, "intercept-on-x"},
    {65, "slope-upside-down"},
    {66, "slope-sign"},
    {67, "parabola-upside-down"},
    {68, "vertex-sign"},
    {69, "trig-swapped"},
    {70, "trig-value-swapped"},
    {71, "ratio-inverted"},
    {72, "times-for-divide"},
    {73, "angles-to-half-turn"},
    {74, "quotient-zero"},
    {75, "solution-lost"},
    {76, "period-not-divided"},
    {77, "angle-swapped"},
    {78, "root-extraneous"},
    {79, "rounding-wrong"},
    {80, "exponent-taken-wrong"},
};

// The checks on the two ends must come before the loop, which looks back one character at a
// hyphen: with no hyphen at index 0, code[i - 1] never reads before the start.
bool is_code_shape(std::string_view code) {
  // Lowercase ASCII words joined by single hyphens, 9 to 23 characters.
  if (code.size() < 9 || code.size() > 23 || code.front() == '-' || code.back() == '-') return false;
  for (std::size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    // A hyphen fails only after another hyphen; any other character must lie in a to z. The text
    // root--lost fails at i = 5, because code[4] is a hyphen too.
    if (c == '-' ? code[i - 1] == '-' : (c < 'a' || c > 'z')) return false;
  }
  return true;
}

TEST(SlipCatalogue, EveryNumberHasItsCodeAndReadsBack) {
  // If kSlipCount moves without a matching row, the test ends here and does not go on to pass on
  // the rows that happen to be listed.
  ASSERT_EQ(std::size(kExpectedCodes), kSlipCount);
  std::set<std::string_view> seen;
  for (const auto& [number, code] : kExpectedCodes) {
    SCOPED_TRACE(number);
    const auto slip = static_cast<Slip>(number);
    EXPECT_EQ(slip_code(slip), code);
    EXPECT_EQ(slip_from_code(code), slip);
    EXPECT_TRUE(is_code_shape(code)) << code;
    // insert gives false in second for a string already in the set, so a repeated code fails at
    // its second row.
    EXPECT_TRUE(seen.insert(code).second) << code;
  }
  // The loop works on bare numbers and would not notice two enumerators trading places; these
  // lines tie names to numbers.
  EXPECT_EQ(static_cast<int>(Slip::MovedKeepsSign), 5);
  EXPECT_EQ(static_cast<int>(Slip::RootLost), 12);
  EXPECT_EQ(static_cast<int>(Slip::TermNotMultiplied), 14);
  EXPECT_EQ(static_cast<int>(Slip::AngleSwapped), 77);
}

TEST(SlipCatalogue, ReadsOnlyExactCodes) {
  // Near misses of root-lost and the empty text: a lookup that trimmed spaces, folded case or
  // ignored the separator would accept one of them.
  for (const std::string_view text :
       {"", "Root-lost", "ROOT-LOST", " root-lost", "root-lost ", "root_lost", "root-lost\n", "rootlost"}) {
    EXPECT_EQ(slip_from_code(text), std::nullopt) << '"' << text << '"';
  }
}

TEST(SlipCatalogue, PlaceSlotHoldsTheTextOfTheTree) {
  const auto slots = push_place_slot({SlipSlot{"term", "x"}}, product({n(2), sum({x, n(1)})}));
  EXPECT_EQ(slots, (std::vector<SlipSlot>{{"term", "x"}, {"place", "2(x+1)"}}));
}

TEST(SlipCatalogue, CandidateGetsPlaceLastAndPartsOnRequest) {
  const Expr wrong = make_symbol("s:x");
  const Expr right = make_integer(2);
  // Differs from both wrong and right, so a place slot printed from either of those would not
  // match 3-y.
  const Expr place = expr_difference(make_integer(3), make_symbol("s:y"));
  const SlipSlot slots[] = {{"m", "2"}, {"n", "3"}};

  const SlipCandidate with_parts = make_slip_candidate(Slip::ExponentsAdded, wrong, right, true, slots, place);
  EXPECT_EQ(with_parts.code, Slip::ExponentsAdded);
  EXPECT_EQ(with_parts.slots, (std::vector<SlipSlot>{{"m", "2"}, {"n", "3"}, {"place", "3-y"}}));
  ASSERT_TRUE(with_parts.parts);
  EXPECT_EQ(with_parts.parts->wrong, std::vector<Expr>{wrong});
  EXPECT_EQ(with_parts.parts->right, std::vector<Expr>{right});
  EXPECT_EQ(with_parts.wrong, wrong);
  EXPECT_EQ(with_parts.right, right);

  // With the flag false and no slots given, the parts stay unset but the place slot is still
  // added.
  const SlipCandidate bare = make_slip_candidate(Slip::MinusSquare, wrong, right, false, {}, place);
  EXPECT_FALSE(bare.parts);
  EXPECT_EQ(bare.slots, (std::vector<SlipSlot>{{"place", "3-y"}}));
}

}  // namespace
}  // namespace kelvra::core::catalogue_test

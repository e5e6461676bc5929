/*
 * Feeds single expressions to the prealgebra detector and compares everything it reports with
 * tables of expected findings. Most rows go from text through the test reader and flatten_expr to
 * one node, then through seen_of to a comparable form. The comparison covers whole lists, so the
 * order of findings and the order of their slots both count. Trees with extreme exponents or bare
 * rational values are built by hand.
 */
#include "core/slips/prealgebra_slips.h"

#include <gtest/gtest.h>

#include <limits>
#include <span>
#include <string>
#include <vector>

#include "core/expression/plain_text.h"
#include "core/slips/normal_forms.h"
#include "core/slips/testing/seen_slips.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::prealgebra_slips_test {
namespace {

using namespace test_support;

using Seen = SeenSlip;

// The Portuguese row: decimal comma.
const Notation& comma_row() { return lookup_source_notation(); }

// Starts each call with an empty list, so findings never carry over between cases. The default row
// writes a decimal comma, which is why a source text with 0.5 is expected back as 0,5.
std::vector<Seen> seen_of(const Expr& node, const Notation& notation = comma_row()) {
  std::vector<SlipCandidate> findings;
  detect_prealgebra_slips(node, notation, findings);
  for (const SlipCandidate& finding : findings) {
    // Each finding must carry its wrong and its right expression as exactly one part each.
    // Checking it here covers every test that goes through this helper.
    EXPECT_EQ(finding.parts, (SlipParts{{finding.wrong}, {finding.right}}));
  }
  return seen_slips(findings);
}

// An empty expected list means that no finding of any kind may appear.
struct Case {
  std::string_view text;
  std::vector<Seen> expected;
};

void check(std::span<const Case> cases) {
  // The line checker flattens the line before any detector sees it.
  for (const Case& c : cases) EXPECT_EQ(seen_of(flatten_expr(read_test_expression(c.text))), c.expected) << c.text;
}

TEST(PrealgebraSlips, PowersAndExponents) {
  // The empty rows mark the borders of the rules: x^4/x^2 is x^2 by division or subtraction,
  // x^5/x^2 has no whole quotient, x^2/x^6 has a negative difference, (x^2)^2 is x^4 by sum or
  // product, and x^0 has no constant base.
  const Case cases[] = {
      {"x^6/x^2", {{Slip::ExponentsDivided, "x^3", "x^4", {{"m", "6"}, {"n", "2"}, {"place", "x^6/x^2"}}}}},
      {"x^4/x^2", {}},
      {"x^5/x^2", {}},
      {"x^2/x^6", {}},
      {"(x^2)^3", {{Slip::ExponentsAdded, "x^5", "x^6", {{"m", "2"}, {"n", "3"}, {"place", "(x^2)^3"}}}}},
      {"(x^2)^2", {}},
      {"5^0", {{Slip::ZeroPowerZero, "0", "1", {{"power", "5^0"}, {"base", "5"}, {"place", "5^0"}}}}},
      {"x^0", {}},
      {"2^(-3)",
       {{Slip::NegativePowerNegative,
         "-8",
         "1/8",
         {{"power", "2^(-3)"}, {"base", "2"}, {"n", "3"}, {"raised", "8"}, {"place", "2^(-3)"}}}}},
      {"2^3", {}},
  };
  check(cases);
  // 0^0 is neither 0 nor 1 by agreement, so the zero power rule stays silent.
  EXPECT_TRUE(seen_of(power(n(0), 0)).empty());
}

// Powers of 0, 1 and -1 never grow, so a size bound would not cut short a loop that multiplied
// once per unit of the exponent. With exponents around two thousand million such a loop would
// stall this test.
TEST(PrealgebraSlips, HugeExponentsOfZeroAndOneFinishAtOnce) {
  // Built directly: the reader stops at 1,024, the wire form does not.
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const std::string min_text = std::to_string(kMin);
  // The expected n is 2147483648, one more than a 32-bit integer holds, so it is computed in 64
  // bits.
  const std::string k_text = std::to_string(-static_cast<std::int64_t>(kMin));
  // The zero base ends the rule before any power is taken.
  EXPECT_TRUE(seen_of(power(n(0), kMin)).empty());
  EXPECT_TRUE(seen_of(power(n(0), kMax)).empty());
  // Positive exponents on a plain number match neither power rule, whatever their size.
  EXPECT_TRUE(seen_of(power(n(1), kMax)).empty());
  EXPECT_TRUE(seen_of(power(n(-1), kMax)).empty());
  const std::vector<Seen> one = seen_of(power(n(1), kMin));
  // Asserted, not just expected, because the lines below index into the list.
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].wrong, "-1");
  EXPECT_EQ(one[0].right, "1");
  // Index 2 is n, which follows the power and base slots.
  EXPECT_EQ(one[0].slots[2], (SlipSlot{"n", k_text}));
  const std::vector<Seen> minus_one = seen_of(power(n(-1), kMin));
  ASSERT_EQ(minus_one.size(), 1u);
  // The exponent is even, so -1 raised to it is 1 and the wrong value is again -1.
  EXPECT_EQ(minus_one[0].wrong, "-1");
  EXPECT_EQ(minus_one[0].right, "1");
  EXPECT_EQ(minus_one[0].slots[3], (SlipSlot{"raised", "1"}));
  // Any other base leaves the bound after a few squarings: no finding.
  EXPECT_TRUE(seen_of(power(n(2), kMin)).empty());
  // Exponents whose sum or product no longer fits a tree give nothing.
  EXPECT_TRUE(seen_of(power(power(make_symbol("s:x"), kMax), 2)).empty());
  // The difference of these exponents lies one below the 32-bit minimum. It must be rejected as
  // not positive, without wrapping round to a positive number.
  EXPECT_TRUE(seen_of(quotient(power(make_symbol("s:x"), kMin), power(make_symbol("s:x"), 1))).empty());
}

TEST(PrealgebraSlips, SquareRoots) {
  // In √(9+7) the 7 has no exact root, and in √(-4-4+9) the separate roots add up to -1, so
  // neither is reported. √36 covers the case with nothing left under the root, while 7 and 1 hold
  // no square above 1.
  const Case cases[] = {
      {"\u221a(9+16)",
       {{Slip::RootOfSum,
         "\u221a9+\u221a16",
         "5",
         {{"root", "\u221a(9+16)"}, {"parts", "\u221a9+\u221a16"}, {"place", "\u221a(9+16)"}}}}},
      {"\u221a(-9+25)",
       {{Slip::RootOfSum,
         "-\u221a9+\u221a25",
         "4",
         {{"root", "\u221a(-9+25)"}, {"parts", "-\u221a9+\u221a25"}, {"place", "\u221a(-9+25)"}}}}},
      {"\u221a(9+7)", {}},
      {"\u221a(-4-4+9)", {}},
      {"\u221a8",
       {{Slip::SquareNotRooted,
         "4\u221a2",
         "2\u221a2",
         {{"root", "\u221a8"}, {"square", "4"}, {"k", "2"}, {"place", "\u221a8"}}}}},
      {"\u221a36",
       {{Slip::SquareNotRooted,
         "36",
         "6",
         {{"root", "\u221a36"}, {"square", "36"}, {"k", "6"}, {"place", "\u221a36"}}}}},
      {"\u221a7", {}},
      {"\u221a1", {}},
  };
  check(cases);
}

TEST(PrealgebraSlips, FractionsDivisionAndPercentages) {
  // Silent rows show where a mistake would change nothing or the shape does not fit: a divisor of
  // 3/3 is 1, 7÷2 and 6÷1 do not divide by less than one, x÷0.5 has no constant dividend, 1/5 and
  // 2/3 differ in denominator, and denominators of 1 stay 1. The percentage appears on either
  // side, with the place text following its position.
  const Case cases[] = {
      {"6/8",
       {{Slip::SimplifiedOnePart,
         "3/8",
         "3/4",
         {{"fraction", "6/8"}, {"g", "2"}, {"part", "numerator"}, {"simplest", "3/4"}, {"place", "6/8"}}},
        {Slip::SimplifiedOnePart,
         "6/4",
         "3/4",
         {{"fraction", "6/8"}, {"g", "2"}, {"part", "denominator"}, {"simplest", "3/4"}, {"place", "6/8"}}}}},
      {"7/9", {}},
      {"(1/2)\u00f7(3/4)",
       {{Slip::DivisorNotInverted, "3/8", "4/6", {{"divisor", "3/4"}, {"inverse", "4/3"}, {"place", "1/2\u00f73/4"}}}}},
      {"(1/2)\u00f7(3/3)", {}},
      {"6\u00f70.5",
       {{Slip::DivisionAsProduct, "3", "12", {{"divisor", "0,5"}, {"dividend", "6"}, {"place", "6\u00f70,5"}}}}},
      {"7\u00f72", {}},
      {"6\u00f71", {}},
      {"x\u00f70.5", {}},
      {"(1/5)*(2/5)",
       {{Slip::DenominatorKept, "2/5", "2/25", {{"b", "5"}, {"bb", "25"}, {"place", "(1/5)\u00b7(2/5)"}}}}},
      {"(1/5)*(2/3)", {}},
      {"(1/1)*(2/1)", {}},
      {"20%*50", {{Slip::PercentAsWhole, "1000", "10", {{"percent", "20"}, {"of", "50"}, {"place", "20% de 50"}}}}},
      {"50*20%", {{Slip::PercentAsWhole, "1000", "10", {{"percent", "20"}, {"of", "50"}, {"place", "50\u00b720%"}}}}},
      {"12.5%*8", {{Slip::PercentAsWhole, "100", "1", {{"percent", "12,5"}, {"of", "8"}, {"place", "12,5% de 8"}}}}},
      {"2*3*5", {}},
  };
  check(cases);
  // 6/3 simplifies to a whole number.
  const std::vector<Seen> whole = seen_of(read_test_expression("6/3"));
  ASSERT_EQ(whole.size(), 2u);
  EXPECT_EQ(whole[0].right, "2");
  EXPECT_EQ(whole[0].wrong, "2/3");
  // The denominator variant stays 6/1, which shows that the wrong forms are not reduced.
  EXPECT_EQ(whole[1].wrong, "6/1");
  // 1/3 has no decimal text; the English row writes a point.
  EXPECT_TRUE(seen_of(expr::Divide{n(6), make_rational(rational_from_parts("1", "3").value())}).empty());
  // Only the decimal mark is set, as that is what the checked divisor text depends on.
  Notation point_row;
  point_row.decimal = ".";
  // The at calls throw if there is no finding or no slot, where plain indexing would read past the
  // end.
  EXPECT_EQ(seen_of(read_test_expression("6\u00f70.25"), point_row).at(0).slots.at(0), (SlipSlot{"divisor", "0.25"}));
}

TEST(PrealgebraSlips, MdcAndMmc) {
  // mmc(4,6) draws two findings, the product 24 and then the mdc 2. For 3 and 5 the product is the
  // right mmc, so only the swap remains. An mdc never draws the product slip, and two equal
  // numbers draw nothing.
  const Case cases[] = {
      {"mmc(4,6)",
       {{Slip::LcmAsProduct,
         "24",
         "12",
         {{"a", "4"}, {"b", "6"}, {"product", "24"}, {"lcm", "12"}, {"place", "mmc(4,6)"}}},
        {Slip::LcmGcdSwapped,
         "2",
         "12",
         {{"asked", "mmc"}, {"numbers", "4 e 6"}, {"given", "2"}, {"right", "12"}, {"place", "mmc(4,6)"}}}}},
      {"mmc(3,5)",
       {{Slip::LcmGcdSwapped,
         "1",
         "15",
         {{"asked", "mmc"}, {"numbers", "3 e 5"}, {"given", "1"}, {"right", "15"}, {"place", "mmc(3,5)"}}}}},
      {"mdc(4,6)",
       {{Slip::LcmGcdSwapped,
         "12",
         "2",
         {{"asked", "mdc"}, {"numbers", "4 e 6"}, {"given", "12"}, {"right", "2"}, {"place", "mdc(4,6)"}}}}},
      {"mdc(5,5)", {}},
  };
  check(cases);
}

}  // namespace
}  // namespace kelvra::core::prealgebra_slips_test

/*
 * Runs check_equation_line on lines read from short texts and compares its proposals, each
 * rendered by describe as one string, with exact expected lists, so that order, number and slots
 * all count. shape_line_slips is also called directly on made-up proposals, where the sort and
 * both limits can be checked without any detector. A clock that runs out at once shows what
 * survives when the periodic checks get no time.
 */
#include "core/slips/equation_line_checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/expression/plain_text.h"
#include "core/parser/item_reader.h"

namespace kelvra::core::equation_line_checker_test {
namespace {

ScalarItem read_line(std::string_view text) {
  // A text that cannot be read fails the test without stopping it: the caller goes on with a
  // default ScalarItem. The error is touched only on failure, because gtest evaluates the streamed
  // operands only then.
  auto reading = read_scalar_item(text, "s");
  EXPECT_TRUE(reading) << text << ": " << reading.error().message;
  return reading ? reading->item : ScalarItem{};
}

// One proposal on one line: "code: wrong => right [slots]", with the right
// text after the right line when it is not that line's own text.
std::string describe(const LineSlip& slip) {
  const std::string right = format_scalar_item_text(slip.right_line);
  std::string out =
      std::string(slip_code(slip.code)) + ": " + format_scalar_item_text(slip.wrong_line) + " => " + right;
  // For x^2=9 the right line is (x-3)(x+3)=0 and the right text is the solution x=3 or x=-3, so
  // both are shown.
  if (slip.right_text != right) out += " (" + slip.right_text + ")";
  out += " [";
  for (const SlipSlot& slot : slip.slots) {
    // The output ends in an opening bracket only before the first slot, so that slot gets no
    // comma.
    if (out.back() != '[') out += ", ";
    out += std::string(slot.name) + "=" + slot.value;
  }
  return out + "]";
}

// The expected proposals must match in order and number. An empty list means that nothing may be
// proposed, for the slip in only or, with nullopt, for any slip.
struct CheckerCase {
  std::string_view line;
  std::string_view unknown;
  std::optional<Slip> only;  // look at the proposals of this slip alone
  std::vector<std::string> proposals;
};

void expect_checker_cases(std::span<const CheckerCase> cases) {
  const Notation& notation = lookup_source_notation();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " in " + std::string(c.unknown));
    std::vector<std::string> proposals;
    for (const LineSlip& slip : check_equation_line(read_line(c.line), c.unknown, notation)) {
      // The filter comes after the checker has sorted and trimmed its list, so a case sees just
      // those proposals of its slip that survived both limits.
      if (!c.only || slip.code == *c.only) proposals.push_back(describe(slip));
    }
    EXPECT_EQ(proposals, c.proposals);
  }
}

TEST(EquationLineChecker, OwnStepsProposeTheirLines) {
  // The empty lists pin refusals. x^2=2 has no rational root, x^2=-4 no real one and x^2=0 a
  // single one, so there is no pair of which one could be lost. Without an unknown, 2x+3=x+5 gets
  // no moved term.
  const CheckerCase cases[] = {
      // Moved terms: each moved term once keeping its sign.
      {"2x+3=x+5",
       "s:x",
       std::nullopt,
       {"moved-keeps-sign: 2x-x=5+3 => 2x-x=5-3 [term=3, place=3]",
        "moved-keeps-sign: 2x+x=5-3 => 2x-x=5-3 [term=x, place=x]"}},
      {"2x+3=x+5", "", std::nullopt, {}},
      // One member multiplied by the common denominator 6, then the other.
      {"x/2+1=x/3",
       "s:x",
       Slip::OneMember,
       {"one-member: 3x+6=x/3 => 3x+6=2x [k=6, member=1, op=multiply, place=x/3]",
        "one-member: x/2+1=2x => 3x+6=2x [k=6, member=2, op=multiply, place=x/2+1]"}},
      // Only whole divisors of 1: nothing to multiply by.
      {"x/1+2=5", "s:x", Slip::OneMember, {}},
      // One member divided by the coefficient; 12 is no member of the unknown.
      {"3x=12", "s:x", Slip::OneMember, {"one-member: x=12 => x=4 [k=3, member=1, op=divide, place=12]"}},
      {"-x=5", "s:x", Slip::OneMember, {}},
      {"x=5", "s:x", std::nullopt, {}},
      // Proportion multiplied straight across, constants folded.
      {"2/x=3/5",
       "s:x",
       Slip::ProportionInLine,
       {"proportion-in-line: 6=5x => 10=3x [a=2, b=x, c=3, d=5, place=2/x=3/5]"}},
      // Root lost: both roots offered as the one kept.
      {"x^2=9",
       "s:x",
       std::nullopt,
       {"root-lost: x=3 => (x-3)(x+3)=0 (x=3 \u2228 x=-3) [equation=x^2=9, kept=3, lost=-3, place=x^2=9]",
        "root-lost: x=-3 => (x-3)(x+3)=0 (x=3 \u2228 x=-3) [equation=x^2=9, kept=-3, lost=3, place=x^2=9]"}},
      {"9/4=x^2",
       "s:x",
       Slip::RootLost,
       {"root-lost: x=3/2 => (x-3/2)(x+3/2)=0 (x=3/2 \u2228 x=-3/2) [equation=9/4=x^2, kept=3/2, lost=-3/2, "
        "place=9/4=x^2]",
        "root-lost: x=-3/2 => (x-3/2)(x+3/2)=0 (x=3/2 \u2228 x=-3/2) [equation=9/4=x^2, kept=-3/2, lost=3/2, "
        "place=9/4=x^2]"}},
      {"x^2=2", "s:x", Slip::RootLost, {}},
      {"x^2=-4", "s:x", Slip::RootLost, {}},
      {"x^2=0", "s:x", Slip::RootLost, {}},
      // Multiplying 0 by 2 leaves the left member as it was: only the right
      // member's proposal (and the division's) remain.
      {"0=x/2",
       "s:x",
       Slip::OneMember,
       {"one-member: 0=x => 0=x [k=2, member=2, op=multiply, place=0]",
        "one-member: 0=x => 0=x [k=1/2, member=2, op=divide, place=0]"}},
      // Only equations get these steps.
      {"2x+3<x+5", "s:x", Slip::MovedKeepsSign, {}},
  };
  expect_checker_cases(cases);
}

TEST(EquationLineChecker, SideSlipsBecomeWholeLines) {
  // The place slot names the expression where the slip was made, while both lines are whole:
  // (x+3)^2=1 keeps its =1 in x^2+9=1. In the sum of nine terms each proposal leaves one term
  // undivided by 2, so 4 stays 4 where 2 belongs; 14, 16 and 18 fall to the limit.
  const CheckerCase cases[] = {
      // An expression line: the walk's proposals are whole lines.
      {"x^2*x^3", "s:x", std::nullopt, {"exponents-multiplied: x^6 => x^5 [m=2, n=3, place=x^2·x^3]"}},
      {"(x+3)^2=1",
       "s:x",
       Slip::SquareOfSum,
       {"square-of-sum: x^2+9=1 => x^2+6x+9=1 [square=(x+3)^2, parts=x^2+3^2, place=(x+3)^2]"}},
      // The right side's proposals keep the left side on its member; the own
      // steps' proposals join them, sorted by code.
      {"4=(x-3)^2",
       "s:x",
       std::nullopt,
       {"moved-keeps-sign: -(x-3)^2=4 => -(x-3)^2=-4 [term=4, place=4]",
        "moved-keeps-sign: (x-3)^2=-4 => -(x-3)^2=-4 [term=(x-3)^2, place=(x-3)^2]",
        "square-of-sum: 4=x^2+9 => 4=x^2-6x+9 [square=(x-3)^2, parts=x^2+(-3)^2, place=(x-3)^2]",
        "square-of-difference: 4=x^2-9 => 4=x^2-6x+9 [square=(x-3)^2, parts=x^2-3^2, place=(x-3)^2]"}},
      // A side is factorised only when the other member is exactly zero.
      {"x^2-5x+6=0",
       "s:x",
       Slip::FactorSigns,
       {"factor-signs: (x+2)(x+3)=0 => (x-2)(x-3)=0 [r1=2, r2=3, factors=(x-2)(x-3), place=x^2-5x+6]"}},
      {"x^2-5x+6=2", "s:x", Slip::FactorSigns, {}},
      {"x^2-5x+6",
       "s:x",
       Slip::FactorSigns,
       {"factor-signs: (x+2)(x+3) => (x-2)(x-3) [r1=2, r2=3, factors=(x-2)(x-3), place=x^2-5x+6]"}},
      // Nine terms with a common factor: six of a code from 14 on are kept.
      {"2+4+6+8+10+12+14+16+18=x",
       "s:x",
       Slip::CommonFactorLeft,
       {"common-factor-left: 2(2+2+3+4+5+6+7+8+9)=x => 2(1+2+3+4+5+6+7+8+9)=x [factor=2, term=2, "
        "place=2+4+6+8+10+12+14+16+18]",
        "common-factor-left: 2(1+4+3+4+5+6+7+8+9)=x => 2(1+2+3+4+5+6+7+8+9)=x [factor=2, term=4, "
        "place=2+4+6+8+10+12+14+16+18]",
        "common-factor-left: 2(1+2+6+4+5+6+7+8+9)=x => 2(1+2+3+4+5+6+7+8+9)=x [factor=2, term=6, "
        "place=2+4+6+8+10+12+14+16+18]",
        "common-factor-left: 2(1+2+3+8+5+6+7+8+9)=x => 2(1+2+3+4+5+6+7+8+9)=x [factor=2, term=8, "
        "place=2+4+6+8+10+12+14+16+18]",
        "common-factor-left: 2(1+2+3+4+10+6+7+8+9)=x => 2(1+2+3+4+5+6+7+8+9)=x [factor=2, term=10, "
        "place=2+4+6+8+10+12+14+16+18]",
        "common-factor-left: 2(1+2+3+4+5+12+7+8+9)=x => 2(1+2+3+4+5+6+7+8+9)=x [factor=2, term=12, "
        "place=2+4+6+8+10+12+14+16+18]"}},
  };
  expect_checker_cases(cases);
}

TEST(EquationLineChecker, ResultIsSortedByCodeAndTrimmed) {
  // Builds bare proposals with a code and, as right_text, a number counted on across all runs;
  // that number tells afterwards which proposals survived and in which order they were made.
  const auto made = [](std::vector<std::pair<Slip, std::size_t>> runs) {
    std::vector<LineSlip> slips;
    std::size_t made = 0;
    for (const auto& [code, count] : runs) {
      for (std::size_t i = 0; i < count; ++i) {
        LineSlip slip;
        slip.code = code;
        slip.right_text = std::to_string(made++);
        slips.push_back(std::move(slip));
      }
    }
    return slips;
  };
  // Sixty of a code from 14 on keep their first six; sixty of code 5 all stay
  // up to the cap.
  auto limited = made({{Slip::DifferenceReversed, 60}});
  shape_line_slips(limited);
  // The size is asserted first because back() on an empty vector is undefined. The sixth proposal
  // made carries 5, as the count starts at 0.
  ASSERT_EQ(limited.size(), 6u);
  EXPECT_EQ(limited.back().right_text, "5");
  auto capped = made({{Slip::MovedKeepsSign, 60}});
  shape_line_slips(capped);
  // Slip::MovedKeepsSign comes before kFirstLimitedSlip, so only the overall cap cuts here:
  // numbers 0 to 47 stay and 48 to 59 go.
  ASSERT_EQ(capped.size(), kLineSlipLimit);
  EXPECT_EQ(capped.back().right_text, "47");

  // Stable: within one code the order of making survives the sort, and the
  // limit counts within each code's run after sorting.
  auto mixed = made({{Slip::TermNotMultiplied, 4}, {Slip::RootLost, 2}, {Slip::TermNotMultiplied, 4}});
  // The term slip holds the numbers 0 to 3 and 6 to 9, the lost root 4 and 5. Sorting joins the
  // two runs of the term slip into eight, of which the first six stay, so 8 and 9 drop out; code
  // 12 lies below the limited range.
  shape_line_slips(mixed);
  std::vector<std::string> order;
  for (const LineSlip& slip : mixed)
    order.push_back(std::to_string(static_cast<int>(slip.code)) + ":" + slip.right_text);
  EXPECT_EQ(order, (std::vector<std::string>{"12:4", "12:5", "14:0", "14:1", "14:2", "14:3", "14:6", "14:7"}));
}

}  // namespace
}  // namespace kelvra::core::equation_line_checker_test

namespace kelvra::core::equation_line_checker_test {
namespace {

// Every reading of the clock moves it past a fresh budget's deadline, so a
// check that consults its budget runs out at once.
class RunawayClock final : public BudgetClock {
 public:
  // A budget that takes its start from one reading finds the next one its whole allowance plus a
  // second later, so a single check is enough to pass the deadline.
  TimePoint now() const override {
    instant += kBudgetTimeAllowance + std::chrono::seconds(1);
    return instant;
  }

 private:
  mutable TimePoint instant{};
};

// Takes a finished item instead of text so that a test can pass a line built by hand, and a clock
// so that a test can make the budget run out.
std::vector<std::string> described(const ScalarItem& line, const BudgetClock& clock = steady_budget_clock()) {
  std::vector<std::string> out;
  for (const LineSlip& slip : check_equation_line(line, "s:x", lookup_source_notation(), clock)) {
    out.push_back(describe(slip));
  }
  return out;
}

TEST(EquationLineSchedule, LinesWithoutDetectorsGetNothing) {
  EXPECT_TRUE(described(read_line("f(x) = x^2 - 1")).empty());
  const ScalarItem other_joiner = item::Joined{
      "xor", {ScalarRelation{"eq", make_symbol("s:x"), make_integer(1)}, ScalarRelation{"eq", make_symbol("s:x"), make_integer(2)}}};
  EXPECT_TRUE(described(other_joiner).empty());
}

TEST(EquationLineSchedule, LinesJoinedByOrGetOnlyThePeriodicCheck) {
  EXPECT_EQ(described(read_line("2x = 60 + 360k \xE2\x88\xA8 2x = 120 + 360k")),
            (std::vector<std::string>{"period-not-divided: x=30+360k\u2228x=60+360k => x=30+180k\u2228x=60+180k [a=2, "
                                      "period=360k, divided=180k, place=2x=60+360k\u22282x=120+360k]"}));
}

TEST(EquationLineSchedule, APeriodicCheckOutOfTimeLeavesTheOtherProposals) {
  const ScalarItem line = read_line("2 sen(2x) + 3 = 4");
  const std::string moved = "moved-keeps-sign: 2\u00B7sen(2x)=4+3 => 2\u00B7sen(2x)=4-3 [term=3, place=3]";
  // With the steady clock the line gets four proposals and the moved term sorts first. With
  // RunawayClock the other three are gone, so they depend on the budget while the moved term does
  // not.
  const std::vector<std::string> all = described(line);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all.front(), moved);
  EXPECT_EQ(described(line, RunawayClock()), std::vector<std::string>{moved});
}

}  // namespace
}  // namespace kelvra::core::equation_line_checker_test


namespace kelvra::core::equation_line_checker_test {
namespace {

// Each whole-line detector reached through the checker: the proposals of
// its codes on its worked example, and none on a shape it refuses.
TEST(EquationLineSchedule, EveryKindOfLineReachesItsDetectors) {
  // A row with codes but no proposals only says that these codes stay silent, not that the line
  // gets nothing at all.
  struct Row {
    std::string_view line;
    std::vector<Slip> codes;  // empty: every proposal
    std::vector<std::string> proposals;
  };
  // x^2-5x+6 is negative between its roots 2 and 3, so x<2 or x>3 is the wrong region, and x<3
  // alone has lost the end at 2.
  const std::vector<Slip> quadratic_inequality = {Slip::InsideForOutside, Slip::OneEndLost};
  const std::vector<Slip> inequality_sign = {Slip::SignBecameEquals, Slip::SignNotTurned};
  const std::vector<Slip> absolute = {Slip::AbsoluteOneCase, Slip::AbsoluteOneSide};
  // The wrong lines are equations whose own formula shows the slip: x^2+5x+6=0 starts from -5
  // where 5 belongs, and x^2-5x-6=0 has the discriminant 25+24 in place of 25-24.
  const std::vector<Slip> formula = {Slip::FormulaMinusB, Slip::DiscriminantSign};
  // For y=2x+3 the wrong line y=2x-6 is zero at x=3: it puts the 3 on the x axis and keeps the
  // slope.
  const std::vector<Slip> straight_line = {Slip::InterceptOnX, Slip::SlopeUpsideDown, Slip::SlopeSign};
  // The rows without proposals have shapes with nothing to confuse: x^2-4x+4 has the double root
  // 2, the letter cancels in x+3>x+1, |x|=0 has one case, x+y=1 and 2x+2y=2 are the same line,
  // x^2-4 has no linear term, and y=5 has slope 0. The excluded value 1 of (x^2-4)/(x-1) is no
  // zero of the numerator, whereas 3 is one of x^2-9. The point x=2, y=3 expects one proposal
  // twice, because equal proposals from two detectors are both kept.
  const std::vector<Row> rows = {
      {"x^2 - 5x + 6 < 0",
       quadratic_inequality,
       {"inside-for-outside: x<2\u2228x>3 => 2<x\u2227x<3 (2<x<3) [wrote=outside, r1=2, r2=3, written=x<2 \u2228 x>3, "
        "solution=2<x<3]",
        "one-end-lost: x<3 => 2<x\u2227x<3 (2<x<3) [kept=x<3, lost=x>2, solution=2<x<3]",
        "one-end-lost: x>2 => 2<x\u2227x<3 (2<x<3) [kept=x>2, lost=x<3, solution=2<x<3]"}},
      {"x^2 - 4x + 4 > 0", quadratic_inequality, {}},
      {"-2x >= 6",
       inequality_sign,
       {"sign-became-equals: -2x=6 => x\u2264-3 [sign=\u2265, solved=x\u2264-3]",
        "sign-not-turned: x\u2265-3 => x\u2264-3 [k=-2, letter=x, sign=\u2265, turned=\u2264]"}},
      {"x + 3 > x + 1", inequality_sign, {}},
      {"|2x - 1| = 5",
       absolute,
       {"absolute-one-case: 2x-1=5 => (x-3)(x+2)=0 (x=3 \u2228 x=-2) [case=2x-1=5, other=2x-1=-5, k=5, "
        "solution=x=3 \u2228 x=-2]",
        "absolute-one-case: 2x-1=-5 => (x-3)(x+2)=0 (x=3 \u2228 x=-2) [case=2x-1=-5, other=2x-1=5, k=5, "
        "solution=x=3 \u2228 x=-2]"}},
      {"|x| = 0", absolute, {}},
      // Substitution signs, members not alike, then the solution's
      // coordinates exchanged.
      {"x + 2y = 5 \xE2\x88\xA7 4y - x = 7",
       {},
       {"substitution-sign: 4y-5-2y=7 => 4y-(5-2y)=7 [letter=x, value=5-2y, wrong=-5-2y, right=-(5-2y), "
        "place=4y-x=7]",
        "substitution-sign: 4y+2y+5=7 => 4y-(-2y+5)=7 [letter=x, value=-2y+5, wrong=2y+5, right=-(-2y+5), "
        "place=4y-x=7]",
        "members-not-alike: 6y=5 => 6y=12 [op=add, first=6y, kept=5, sum=5+7, total=12]",
        "members-not-alike: 6y=7 => 6y=12 [op=add, first=6y, kept=7, sum=5+7, total=12]",
        "coordinates-swapped: x=2\u2227y=1 => x=1\u2227y=2 ((1;2)) [asked=(1;2), marked=(2;1)]"}},
      // A point: both point detectors propose the exchanged coordinates.
      {"x = 2 \xE2\x88\xA7 y = 3",
       {},
       {"coordinates-swapped: x=3\u2227y=2 => x=2\u2227y=3 ((2;3)) [asked=(2;3), marked=(3;2)]",
        "coordinates-swapped: x=3\u2227y=2 => x=2\u2227y=3 ((2;3)) [asked=(2;3), marked=(3;2)]",
        "coordinate-sign: x=-2\u2227y=3 => x=2\u2227y=3 ((2;3)) [asked=(2;3), marked=(-2;3), coordinate=x]",
        "coordinate-sign: x=2\u2227y=-3 => x=2\u2227y=3 ((2;3)) [asked=(2;3), marked=(2;-3), coordinate=y]"}},
      {"x + y = 1 \xE2\x88\xA7 2x + 2y = 2", {}, {}},
      {"x^2 - 5x + 6 = 0",
       formula,
       {"formula-minus-b: x^2+5x+6=0 => x^2-5x=-6 (x=(5\u00B1\u221A(25-24))/2) [b=-5, minus_b=5]",
        "discriminant-sign: x^2-5x-6=0 => x^2-5x=-6 (x=(5\u00B1\u221A(25-24))/2) [square=25, product=24]"}},
      {"x^2 - 4 = 0", formula, {}},
      {"(x^2 - 9)/(x - 3) = 0",
       {Slip::ExcludedKept},
       {"excluded-kept: x^2-9=0 => x=-3 [excluded=3, denominator=x-3, letter=x, solution=x=-3]"}},
      {"(x^2 - 4)/(x - 1) = 0", {Slip::ExcludedKept}, {}},
      {"x/2 + 3 = 5",
       {Slip::TermNotMultiplied},
       {"term-not-multiplied: x+3=10 => x+6=10 [k=2, left=3, form=equation, place=3]"}},
      {"-3x = 6",
       {Slip::CoefficientSign, Slip::QuotientReversed},
       {"coefficient-sign: x=2 => x=-2 [coefficient=-3, equation=-3x=6, unknown=x, place=-3x=6]",
        "quotient-reversed: x=-1/2 => x=-2 [equation=-3x=6, given=-1/2, value=-2, unknown=x, place=-3x=6]"}},
      {"(2x + 3)(x - 5) = 0",
       {Slip::QuotientReversed},
       {"quotient-reversed: (3x+2)(x-5)=0 => (x+3/2)(x-5)=0 (x=-3/2 \u2228 x=5) [equation=2x+3=0, given=-2/3, "
        "value=-3/2, unknown=x, place=2x+3]"}},
      {"x^2 = 5x",
       {Slip::DividedByUnknown},
       {"divided-by-unknown: x=5 => x(x-5)=0 (x=0 \u2228 x=5) [lost=0, factored=x(x-5)=0, unknown=x, "
        "place=x^2=5x]"}},
      {"y = 2x + 3",
       straight_line,
       {"intercept-on-x: y=2x-6 => y=2x+3 [m=2, b=3, line=y=2x+3, wrong=y=2x-6]",
        "slope-upside-down: y=x/2+3 => y=2x+3 [m=2, b=3, line=y=2x+3, wrong=y=x/2+3]",
        "slope-sign: y=-2x+3 => y=2x+3 [m=2, b=3, line=y=2x+3, wrong=y=-2x+3]"}},
      {"y = 5", straight_line, {}},
      {"m = (7 - 3)/(5 - 1)",
       {Slip::SlopeUpsideDown, Slip::SlopeSign},
       {"slope-upside-down: m=(5-1)/(7-3) => m=(7-3)/(5-1) [rise=7-3, run=5-1, slope=(7-3)/(5-1), "
        "wrong=(5-1)/(7-3)]",
        "slope-sign: m=(7-3)/(1-5) => m=(7-3)/(5-1) [rise=7-3, run=5-1, slope=(7-3)/(5-1), wrong=(7-3)/(1-5)]"}},
      {"U = -(-4)/(2*1)",
       {Slip::VertexSign},
       {"vertex-sign: U=-4/(2\u00B71) => U=-(-4)/(2\u00B71) [vertex=-(-4)/(2\u00B71), wrong=-4/(2\u00B71)]"}},
      {"y = x^2 - 4x + 3",
       {Slip::ParabolaUpsideDown, Slip::VertexSign},
       {"parabola-upside-down: y=-x^2+4x-5 => y=x^2-4x+3 [function=y=x^2-4x+3, a=1, vertex=(2;-1), "
        "drawn=y=-x^2+4x-5]",
        "vertex-sign: y=x^2+4x+3 => y=x^2-4x+3 [function=y=x^2-4x+3, a=1, vertex=(2;-1), drawn=y=x^2+4x+3]"}},
  };
  const Notation& notation = lookup_source_notation();
  for (const Row& row : rows) {
    std::vector<std::string> proposals;
    for (const LineSlip& slip : check_equation_line(read_line(row.line), "s:x", notation)) {
      if (row.codes.empty() || std::find(row.codes.begin(), row.codes.end(), slip.code) != row.codes.end()) {
        proposals.push_back(describe(slip));
      }
    }
    EXPECT_EQ(proposals, row.proposals) << row.line;
  }
}

// Seven terms could each be left inside the fraction; only the first six,
// in the order they were proposed, survive.
TEST(EquationLineSchedule, SixProposalsOfOneCodeSurviveInScheduleOrder) {
  std::vector<std::string> terms;
  for (const LineSlip& slip :
       check_equation_line(read_line("(x + 1 + 2 + 3 + 4 + 5 + 6 + 7)/3 = 9"), "s:x", lookup_source_notation())) {
    if (slip.code != Slip::TermInsideFraction) continue;
    for (const SlipSlot& slot : slip.slots) {
      if (slot.name == "term") terms.push_back(slot.value);
    }
  }
  // The 7 is cut by kLineSlipsPerCode, which reaches this slip because its number is not below
  // kFirstLimitedSlip.
  EXPECT_EQ(terms, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

}  // namespace
}  // namespace kelvra::core::equation_line_checker_test

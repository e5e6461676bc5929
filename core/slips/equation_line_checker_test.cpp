#include "core/slips/equation_line_checker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/parser/item_reader.h"
#include "core/slips/plain_text.h"

namespace kelvra::core::equation_line_checker_test {
namespace {

ScalarItem read_line(std::string_view text) {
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
  if (slip.right_text != right) out += " (" + slip.right_text + ")";
  out += " [";
  for (const SlipSlot& slot : slip.slots) {
    if (out.back() != '[') out += ", ";
    out += std::string(slot.name) + "=" + slot.value;
  }
  return out + "]";
}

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
      if (!c.only || slip.code == *c.only) proposals.push_back(describe(slip));
    }
    EXPECT_EQ(proposals, c.proposals);
  }
}

TEST(EquationLineChecker, OwnStepsProposeTheirLines) {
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
  ASSERT_EQ(limited.size(), 6u);
  EXPECT_EQ(limited.back().right_text, "5");
  auto capped = made({{Slip::MovedKeepsSign, 60}});
  shape_line_slips(capped);
  ASSERT_EQ(capped.size(), kLineSlipLimit);
  EXPECT_EQ(capped.back().right_text, "47");

  // Stable: within one code the order of making survives the sort, and the
  // limit counts within each code's run after sorting.
  auto mixed = made({{Slip::TermNotMultiplied, 4}, {Slip::RootLost, 2}, {Slip::TermNotMultiplied, 4}});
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
  TimePoint now() const override {
    instant += kBudgetTimeAllowance + std::chrono::seconds(1);
    return instant;
  }

 private:
  mutable TimePoint instant{};
};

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
  const std::vector<std::string> all = described(line);
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all.front(), moved);
  EXPECT_EQ(described(line, RunawayClock()), std::vector<std::string>{moved});
}

}  // namespace
}  // namespace kelvra::core::equation_line_checker_test

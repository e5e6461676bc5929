#include "core/comparison/value_set_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/algebra/testing/real_roots.h"
#include "core/rational_forms/testing/polynomial_terms.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::value_set_lines_test {
namespace {

using test_support::read_test_item;
using testing::failure_of;
using testing::monic_root;
using testing::q;

MathOutcome<LineComparison> compare(std::string_view previous, std::string_view next) {
  ComputationBudget budget = start_computation_budget();
  return compare_inequality_lines(read_test_item(previous), read_test_item(next), budget);
}

// "x > 1 \lor x > 2 \lor …" with one relation per bound: as many critical
// points as bounds, all of one set x > first.
std::string either_above(int first, int last) {
  std::string text;
  for (int bound = first; bound <= last; ++bound) {
    if (!text.empty()) text += " \\lor ";
    text += "x > " + std::to_string(bound);
  }
  return text;
}

TEST(ValueSetLines, Outcomes) {
  struct Case {
    std::string_view previous;
    std::string_view next;
    // Absent: equivalent.
    std::optional<std::string> unavailable;
  };
  const Case cases[] = {
      {"x^2 - 4 > 0", "x < -2 \\lor x > 2", std::nullopt},
      // Both lines are undefined at the critical point 0, so both are false.
      {"1/x > 0", "x > 0", std::nullopt},
      {"x + y > 0", "y > -x", "needs_context"},
      {"x > 0", "1 > 0", "needs_context"},
      {"1 > 0", "2 > 0", "check_unavailable"},
      {"\\sqrt{2}x > 1", "x > 1", "root_unavailable"},
      {"x > 1", "x^3 > 1", "degree_unavailable"},
  };
  for (const Case& c : cases) {
    auto outcome = compare(c.previous, c.next);
    ASSERT_TRUE(outcome) << c.previous << " / " << c.next << ": " << outcome.error();
    const LineComparison expected =
        c.unavailable ? LineComparison{line_comparison::Unavailable{*c.unavailable}} : line_comparison::Equivalent{};
    EXPECT_EQ(*outcome, expected) << c.previous << " / " << c.next;
  }
}

TEST(ValueSetLines, ValuesWitness) {
  struct Case {
    std::string_view previous;
    std::string_view next;
    BoundedRational at;
    bool previous_holds;
    // Absent for an equation: it states no verdict of its own.
    std::optional<bool> next_holds;
  };
  const Case cases[] = {
      // 0, 1, −1, 2 and −2 agree (both false); −5 is the first that differs.
      {"x^2 - 4 > 0", "x > 2", q("-5"), true, false},
      {"x > 1", "x >= 1", q("1"), false, true},
      // An integer is shown before any root of x² − 2.
      {"x^2 > 2", "x > 1.5", q("-2"), true, false},
      // An answer line after an inequality.
      {"x > 2", "x = 3", q("5"), true, std::nullopt},
      // They differ only at 0, where the previous line is undefined: no
      // integer has both defined, so the first differing one is shown.
      {"1/x > 0", "x >= 0", q("0"), false, true},
      // They differ only at 1/2: no integer differs, a rational test point.
      {"2x > 1", "2x >= 1", q("1", "2"), false, true},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.previous) + " / " + std::string(c.next);
    auto outcome = compare(c.previous, c.next);
    ASSERT_TRUE(outcome) << label << ": " << outcome.error();
    const auto* differs = std::get_if<line_comparison::Differs>(&*outcome);
    ASSERT_NE(differs, nullptr) << label;
    const auto* witness = std::get_if<line_witness::Values>(&*differs->witness);
    ASSERT_NE(witness, nullptr) << label;
    EXPECT_EQ(witness->values, (SymbolValues{{"s:x", make_rational(c.at)}})) << label;
    EXPECT_EQ(witness->previous.holds, c.previous_holds) << label;
    EXPECT_EQ(witness->next.holds, c.next_holds) << label;
  }
}

TEST(ValueSetLines, RootPointWitness) {
  // x² < 2 and x² ≤ 2 differ only at ±√2: the lower root, where the previous
  // line is false.
  auto outcome = compare("x^2 < 2", "x^2 <= 2");
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(*outcome, (LineComparison{line_comparison::Differs{
                          line_witness::RootPoint{"s:x", "-\\sqrt{2}", monic_root(0, -2, "minus"), false}}}));
}

TEST(ValueSetLines, CriticalPointLimit) {
  // Both lines say x > 1. With 32 distinct bounds the chart is drawn (the
  // work budget may still stop it, as an error); 33 are refused before it.
  const MathOutcome<LineComparison> refusal = LineComparison{line_comparison::Unavailable{"computation_limit"}};
  EXPECT_NE(compare(either_above(1, 16), "x > 1 \\lor " + either_above(17, 32)), refusal);
  EXPECT_EQ(compare(either_above(1, 16), "x > 1 \\lor " + either_above(17, 33)), refusal);
}

MathOutcome<LineComparison> compare_union(std::string_view previous, const std::vector<std::string_view>& members) {
  std::vector<ScalarItem> items;
  for (const std::string_view member : members) items.push_back(read_test_item(member));
  ComputationBudget budget = start_computation_budget();
  return compare_inequality_union(read_test_item(previous), items, budget);
}

// A union of intervals against the line it answers: the same set, or the
// first point where they part with whether each holds there, the union
// holding where any member does.
TEST(ValueSetLines, AUnionIsComparedByItsSet) {
  struct Case {
    std::string_view previous;
    std::vector<std::string_view> members;
    // Absent: equivalent.
    std::optional<BoundedRational> at;
    bool previous_holds = false;
    bool next_holds = false;
  };
  const Case cases[] = {
      {"(x + 3)(x - 4)/(x - 2) <= 0", {"x <= -3", "2 < x \\land x <= 4"}, std::nullopt},
      {"(x + 3)(x - 4)/(x - 2) >= 0", {"-3 <= x \\land x < 2", "x >= 4"}, std::nullopt},
      // The end the denominator excludes kept: the previous line is undefined there.
      {"(x + 3)(x - 4)/(x - 2) >= 0", {"-3 <= x \\land x <= 2", "x >= 4"}, q("2"), false, true},
      // An open end where the line holds.
      {"(x + 3)(x - 4)/(x - 2) >= 0", {"-3 < x \\land x < 2", "x >= 4"}, q("-3"), true, false},
      {"x^2 - 1 > 0", {"x < -1", "1 < x \\land x < 9"}, q("10"), true, false},
      // Two bounded members; one that says nothing new.
      {"(x^2 - 1)/(x^2 - 9) < 0", {"-3 < x \\land x < -1", "1 < x \\land x < 3"}, std::nullopt},
      {"x > 0", {"0 < x \\land x < 5", "x >= 5"}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.previous));
    auto outcome = compare_union(c.previous, c.members);
    ASSERT_TRUE(outcome) << outcome.error();
    if (!c.at) {
      EXPECT_EQ(*outcome, LineComparison{line_comparison::Equivalent{}});
      continue;
    }
    const auto* differs = std::get_if<line_comparison::Differs>(&*outcome);
    ASSERT_NE(differs, nullptr);
    const auto* witness = std::get_if<line_witness::Values>(&*differs->witness);
    ASSERT_NE(witness, nullptr);
    EXPECT_EQ(witness->values, (SymbolValues{{"s:x", make_rational(*c.at)}}));
    EXPECT_EQ(witness->previous.holds, c.previous_holds);
    EXPECT_EQ(witness->next.holds, c.next_holds);
  }
  // A member in another letter needs a context; a chart past two degrees is
  // not drawn.
  EXPECT_EQ(compare_union("x > 0", {"0 < y \\land y < 1", "x > 1"}),
            (MathOutcome<LineComparison>{line_comparison::Unavailable{"needs_context"}}));
  EXPECT_EQ(compare_union("x^3 - x > 0", {"-1 < x \\land x < 0", "x > 1"}),
            (MathOutcome<LineComparison>{line_comparison::Unavailable{"degree_unavailable"}}));
}

TEST(ValueSetLines, Failures) {
  EXPECT_EQ(failure_of(compare("x + 1", "x > -1")),
            (MathError{"check_unavailable", "Only relations are sets of values."}));

  ComputationBudget budget = start_computation_budget();
  budget.cancel_flag->store(true);
  EXPECT_EQ(failure_of(compare_inequality_lines(read_test_item("x^2 - 4 > 0"), read_test_item("x > 2"), budget)).code,
            "canceled");
}

}  // namespace
}  // namespace kelvra::core::value_set_lines_test

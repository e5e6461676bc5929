/*
 * Checks the readings of monotone inequalities by giving pairs of lines as text, parsing them with
 * read_test_item and running the comparisons on them. The first two tests go through
 * compare_inequality_lines, so they see a reading only by its effect on the verdict and on the
 * witness. The later two call functions of the header directly: the comparison within a first
 * line's domain, then the two that name a particular mistake. Small helpers fold a failed call and
 * an absent result into one value, while the last test keeps the two apart.
 */
#include "core/comparison/monotone_lines.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "core/comparison/value_set_lines.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::monotone_lines_test {
namespace {

using test_support::read_test_item;

// 0 equivalent, 1 differs, 2 unavailable, -1 failed.
int compared(std::string_view previous, std::string_view next) {
  ComputationBudget budget = start_computation_budget();
  auto outcome = compare_inequality_lines(read_test_item(previous), read_test_item(next), budget);
  // The number is the position of the alternative in the outcome's variant, so reordering those
  // alternatives changes what 0 and 1 mean here.
  return outcome ? static_cast<int>(outcome->index()) : -1;
}

// Each family is charted by its reading: the line holds exactly where its
// insides' relation and its domain do.
TEST(MonotoneLines, ChartsEachFamilyByItsReading) {
  struct Case {
    std::string_view line;
    std::string_view same;
    std::string_view other;  // a line that drops the domain, keeps the sign or takes a wrong exponent
  };
  // In the second case 0.2^(−1) = 5 and the base is below 1, so the sign turns: 2x + 1 < 5, or x <
  // 2, with 2x + 1 > 0 giving x > −1/2. The cube root has no condition, since an odd root takes
  // negative insides: x + 1 ≥ −8 is x ≥ −9.
  const Case cases[] = {
      {"\\log_{3}(x - 4) \\le 2", "x > 4 \\land x \\le 13", "x \\le 13"},
      {"\\log_{0.2}(2x + 1) > -1", "x > -\\frac{1}{2} \\land x < 2", "x > 2"},
      {"\\ln(2y) + \\ln(y - 1) < \\ln(4)", "y > 1 \\land y < 2", "y^2 - y - 2 < 0"},
      {"\\ln(5 - x) \\ge \\ln(x + 1)", "x > -1 \\land x \\le 2", "x \\le 2"},
      {"3^{2t - 1} > 27", "t > 2", "t > \\frac{3}{2}"},
      {"0.5^{x + 2} \\ge \\frac{1}{8}", "x \\le 1", "x \\ge 1"},
      {"\\sqrt{2x - 4} < 4", "x \\ge 2 \\land x < 10", "x < 10"},
      {"\\sqrt[3]{x + 1} \\ge -2", "x \\ge -9", "x \\ge -7"},
      {"\\log_{2}(x^2 - 1) < 3", "x^2 < 9 \\land x^2 > 1", "x^2 < 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(compared(c.line, c.same), 0);
    // The verdict must not depend on which of the two lines is the monotone one.
    EXPECT_EQ(compared(c.same, c.line), 0);
    EXPECT_EQ(compared(c.line, c.other), 1);
  }
  // No exact number: ln u < 2 and 3^x > 10 are not read, and not charted.
  EXPECT_EQ(compared("\\ln(x) < 2", "x < 8"), -1);
  EXPECT_EQ(compared("3^{x} > 10", "x > 2"), -1);
}

// The witness of a step that only drops the domain is a point where the
// line above has no value; where the lines differ inside it too, a point
// inside is shown.
TEST(MonotoneLines, TheWitnessIsInsideTheDomainWhenTheLinesDifferThere) {
  // Gives how the previous line evaluates at the witness point; none if the comparison fails,
  // finds no difference or has another kind of witness.
  const auto witness_value = [](std::string_view previous, std::string_view next) -> std::optional<ItemEvaluation> {
    ComputationBudget budget = start_computation_budget();
    auto outcome = compare_inequality_lines(read_test_item(previous), read_test_item(next), budget);
    if (!outcome) return std::nullopt;
    const auto* differs = std::get_if<line_comparison::Differs>(&*outcome);
    if (differs == nullptr) return std::nullopt;
    const auto* values = std::get_if<line_witness::Values>(&*differs->witness);
    if (values == nullptr) return std::nullopt;
    return values->previous;
  };
  // The line holds for −5 < x < 11, so x < 11 differs from it only at x ≤ −5, where the logarithm
  // has no value and the evaluation is undecided.
  const std::optional<ItemEvaluation> dropped = witness_value("\\log_{2}(x + 5) < 4", "x < 11");
  ASSERT_TRUE(dropped);
  EXPECT_FALSE(dropped->decided);
  // x < 12 also differs for 11 ≤ x < 12, inside the domain: at x = 11 the logarithm is exactly 4,
  // so the line is decided and false.
  const std::optional<ItemEvaluation> inside = witness_value("\\log_{2}(x + 5) < 4", "x < 12");
  ASSERT_TRUE(inside);
  EXPECT_TRUE(inside->decided);
  EXPECT_EQ(inside->holds, false);
}

TEST(MonotoneLines, ComparesWithinTheFirstLinesDomain) {
  const auto within = [](std::string_view first, std::string_view previous, std::string_view next) {
    ComputationBudget budget = start_computation_budget();
    auto outcome = compare_within_domain(read_test_item(first), read_test_item(previous), read_test_item(next), budget);
    // A failed call and a comparison that does not apply both give −1.
    return outcome && *outcome ? static_cast<int>((*outcome)->index()) : -1;
  };
  // Both insides must be positive, so the domain is y > 3. The quadratic alone allows −1 ≤ y ≤ 4,
  // and the domain cuts that to 3 < y ≤ 4.
  const std::string_view first = "\\ln(y) + \\ln(y - 3) \\le \\ln(4)";
  EXPECT_EQ(within(first, "y^2 - 3y - 4 \\le 0", "y > 3 \\land y \\le 4"), 0);
  // The weaker y > 0 makes no difference once y > 3 is joined to it.
  EXPECT_EQ(within(first, "y^2 - 3y - 4 \\le 0", "y > 0 \\land y \\le 4"), 0);
  EXPECT_EQ(within(first, "y^2 - 3y - 4 \\le 0", "y \\le 5"), 1);
  // A power has a value everywhere: no domain to narrow to.
  EXPECT_EQ(within("2^{x} > 8", "x > 3", "x > 4"), -1);
}

TEST(MonotoneLines, NamesTheSignKeptAndTheExponentTakenWrong) {
  ComputationBudget budget = start_computation_budget();
  std::optional<ScalarItem> right;
  // A case counts only if the function decreases and the sign was kept. (1/3)^x ≤ 9 is x ≥ −2, so
  // x ≤ −2 counts; 3^x ≤ 9 then x ≥ 2 has a wrong sign too, but a base above 1, so it does not.
  for (const auto& [previous, next, kept] : {std::tuple{"\\log_{0.2}(2x + 1) > -1", "2x + 1 > 5", true},
                                             {"\\log_{0.2}(2x + 1) > -1", "x < 2", false},
                                             std::tuple{"(\\frac{1}{3})^{x} \\le 9", "x \\le -2", true},
                                             {"3^{x} \\le 9", "x \\ge 2", false}}) {
    SCOPED_TRACE(previous);
    SCOPED_TRACE(next);
    auto found = sign_kept_where_decreasing(read_test_item(previous), read_test_item(next), right, budget);
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(*found, kept);
  }
  auto taken = exponent_taken_wrong(read_test_item("5^{x - 1} < 125"), read_test_item("x - 1 < 2"), budget);
  ASSERT_TRUE(taken && *taken);
  EXPECT_EQ((*taken)->number, rational_from_integer(125));
  EXPECT_EQ((*taken)->base, rational_from_integer(5));
  EXPECT_EQ((*taken)->exponent, rational_from_integer(3));
  EXPECT_EQ((*taken)->written, rational_from_integer(2));
  // 1/16 is (1/2)^4, so the right line is x < 4: the sign is turned correctly and only the
  // exponent is wrong. Over base 2 it would be −4, so this also pins the choice of base.
  auto below = exponent_taken_wrong(read_test_item("0.5^{x} > \\frac{1}{16}"), read_test_item("x < 3"), budget);
  ASSERT_TRUE(below && *below);
  EXPECT_EQ((*below)->exponent, rational_from_integer(4));
  EXPECT_EQ((*below)->written, rational_from_integer(3));
  // A logarithm's number worked out wrong: 3^2 taken as 6, 0.2^−1 as 1/5.
  auto power = exponent_taken_wrong(read_test_item("\\log_{3}(t - 4) \\le 2"), read_test_item("t - 4 \\le 6"), budget);
  ASSERT_TRUE(power && *power);
  EXPECT_TRUE((*power)->logarithm);
  // For a logarithm the number is the worked-out power 3^2, not a number the line shows; the
  // exponent is the line's right side.
  EXPECT_EQ((*power)->number, rational_from_integer(9));
  EXPECT_EQ((*power)->exponent, rational_from_integer(2));
  EXPECT_EQ((*power)->written, rational_from_integer(6));
  auto fifth =
      exponent_taken_wrong(read_test_item("\\log_{0.2}(2x + 1) > -1"), read_test_item("2x + 1 < \\frac{1}{5}"), budget);
  ASSERT_TRUE(fifth && *fifth);
  EXPECT_EQ((*fifth)->number, rational_from_integer(5));
  EXPECT_EQ((*fifth)->exponent, rational_from_integer(-1));
  // Another mistake than the exponent is not named so.
  auto other = exponent_taken_wrong(read_test_item("5^{x - 1} < 125"), read_test_item("x - 1 > 3"), budget);
  ASSERT_TRUE(other);
  EXPECT_FALSE(*other);
}

}  // namespace
}  // namespace kelvra::core::monotone_lines_test

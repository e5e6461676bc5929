/*
 * Feeds written lines and small trees to the undoing readers and compares the answers whole, so a
 * swapped operand, a wrong kind or a lost remainder fails its case. The first test goes from
 * single numbers to operations to equations. The second matches undoing expressions against a
 * given operation and its outcome, then checks whole lines. The third reads division undoings for
 * a fixed dividend and divisor. An expected std::nullopt means that the line must answer none,
 * which is not the same as a check that fails.
 */
#include "core/undoing/undoing.h"

#include <gtest/gtest.h>

#include "core/testing/expr_trees.h"

namespace kelvra::core::undoing_test {
namespace {

using test_support::n;
using test_support::neg;
using test_support::sum;

BoundedRational q(std::int64_t value) { return rational_from_integer(value); }
// Operands keep their written order, so op(7, 3, Subtract) and op(3, 7, Subtract) do not compare
// equal.
NumberOperation op(std::int64_t a, std::int64_t b, OperationKind kind) { return {q(a), q(b), kind}; }

TEST(Undoing, NumbersAndOperationsOfALine) {
  EXPECT_EQ(read_number_text("-3"), q(-3));
  EXPECT_EQ(read_number_text("17"), q(17));
  EXPECT_EQ(read_number_text("2 + 3"), std::nullopt);
  EXPECT_EQ(read_number_text("1/2"), std::nullopt);  // the reader keeps a quotient node
  EXPECT_EQ(read_number_text("x"), std::nullopt);
  // Alone, a double negation is no plain number; as the second term of a sum its outer negation
  // counts as the minus sign, which is why 7 − (−3) is read further down.
  EXPECT_EQ(expr_plain_number(neg(neg(n(3)))), std::nullopt);

  struct Case {
    std::string_view text;
    std::optional<NumberOperation> expected;
  };
  // The refused rows fail for different reasons: a third operand, a letter, a sum as an operand,
  // or a whole equation where one operation is wanted.
  const Case cases[] = {
      {"7 - 3", op(7, 3, OperationKind::Subtract)},
      {"12 + 5", op(12, 5, OperationKind::Add)},
      {"2 · (-3)", op(2, -3, OperationKind::Multiply)},
      {"6 × 4", op(6, 4, OperationKind::Multiply)},
      {"24 ÷ 4", op(24, 4, OperationKind::Divide)},
      {"2 + 3 + 4", std::nullopt},
      {"2 · 3 · 4", std::nullopt},
      {"2 + x", std::nullopt},
      {"(2 + 3) · 4", std::nullopt},
      {"7 - 3 = 4", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read_number_operation_text(text), expected) << text;
  // A doubly negated second term is the subtraction of a negative number.
  EXPECT_EQ(read_number_operation(sum({n(7), neg(neg(n(3)))})), op(7, -3, OperationKind::Subtract));

  // Both orientations give the same fact, so a caller cannot tell from it which side the number
  // stood on.
  EXPECT_EQ(read_operation_equation("12 + 5 = 17"), (NumberFact{op(12, 5, OperationKind::Add), q(17)}));
  EXPECT_EQ(read_operation_equation("17 = 12 + 5"), (NumberFact{op(12, 5, OperationKind::Add), q(17)}));
  // The inequality is true, yet it states no result for the operation.
  EXPECT_EQ(read_operation_equation("12 + 5 < 18"), std::nullopt);
  // Both sides come to 17, but neither is a plain number that could be taken as the result.
  EXPECT_EQ(read_operation_equation("12 + 5 = 10 + 7"), std::nullopt);
}

TEST(Undoing, UndoingLinesMatchedAndChecked) {
  const OperationOutcome seventeen = q(17);
  const NumberOperation twelve_plus_five = op(12, 5, OperationKind::Add);
  const OperationOutcome four_rest_three = QuotientWithRemainder{q(4), q(3)};
  // Paired below with 23 ÷ 5, which this outcome does not fit: the match still expects 23.
  // Matching goes by the claimed quotient and remainder, and comparing the product 20 with 23 is
  // left to `confirms`.
  const OperationOutcome four_rest_zero = QuotientWithRemainder{q(4), q(0)};
  const NumberOperation twenty_three_by_five = op(23, 5, OperationKind::Divide);
  struct Case {
    NumberOperation given;
    OperationOutcome outcome;
    std::string_view text;
    std::optional<std::int64_t> expected;  // none: no match
    // A matched row that leaves this out requires `added` to be empty, so a remainder of 0 is not
    // reported as an added 0.
    std::optional<std::int64_t> added = std::nullopt;
  };
  // An undoing must start from the outcome: for 12 + 5 = 17, 17 − 5 gives back 12 and 17 − 12
  // gives back 5, while 5 − 17 matches nothing. Sums and products match in either order. A
  // remainder of 3 has to be written as an added 3, so both 4 × 5 + 2 and 4 × 5 alone are refused.
  const Case cases[] = {
      {twelve_plus_five, seventeen, "17 - 5", 12},
      {twelve_plus_five, seventeen, "17 - 12", 5},
      {twelve_plus_five, seventeen, "5 - 17", std::nullopt},
      {twelve_plus_five, seventeen, "17 + 5", std::nullopt},
      {op(20, 8, OperationKind::Subtract), q(12), "12 + 8", 20},
      {op(20, 8, OperationKind::Subtract), q(12), "8 + 12", 20},
      {op(6, 4, OperationKind::Multiply), q(24), "24 ÷ 4", 6},
      {op(6, 4, OperationKind::Multiply), q(24), "24 ÷ 6", 4},
      {op(24, 4, OperationKind::Divide), q(6), "4 × 6", 24},
      {twenty_three_by_five, four_rest_three, "4 × 5 + 3", 23, 3},
      {twenty_three_by_five, four_rest_three, "5 × 4 + 3", 23, 3},
      {twenty_three_by_five, four_rest_three, "3 + 4 × 5", 23, 3},
      {twenty_three_by_five, four_rest_three, "3 + 5 × 4", 23, 3},
      {twenty_three_by_five, four_rest_three, "4 × 5 + 2", std::nullopt},
      {twenty_three_by_five, four_rest_three, "4 × 5", std::nullopt},
      {twenty_three_by_five, four_rest_zero, "4 × 5", 23},
  };
  for (const auto& c : cases) {
    const auto match = match_undoing_expression(c.given, c.outcome, test_support::read_test_expression(c.text));
    // The assertion ends the test on a mismatch, so past the next line both the match and the
    // row's expected operand have a value.
    ASSERT_EQ(match.has_value(), c.expected.has_value()) << c.text;
    if (!match) continue;
    EXPECT_EQ(match->expected, q(*c.expected)) << c.text;
    EXPECT_EQ(match->added, c.added ? std::optional(q(*c.added)) : std::nullopt) << c.text;
  }

  const auto equal = check_undoing_line(twelve_plus_five, seventeen, "17 - 5 = 12");
  ASSERT_TRUE(equal);
  EXPECT_EQ(equal->written_value, WrittenValue::Equal);
  EXPECT_TRUE(equal->confirms);
  EXPECT_EQ(equal->gives, q(12));
  // The two verdicts are independent: 17 − 5 gives the operand 12, so the undoing confirms,
  // although the written 11 differs from it.
  const auto differs = check_undoing_line(twelve_plus_five, seventeen, "11 = 17 - 5");
  ASSERT_TRUE(differs);
  EXPECT_EQ(differs->written_value, WrittenValue::Differs);
  EXPECT_TRUE(differs->confirms);
  const auto alone = check_undoing_line(twenty_three_by_five, four_rest_three, "4 × 5 + 3");
  ASSERT_TRUE(alone);
  EXPECT_EQ(alone->written_value, WrittenValue::Absent);
  EXPECT_EQ(alone->gives, q(23));
  EXPECT_EQ(check_undoing_line(twelve_plus_five, seventeen, "17 - 5 < 13"), std::nullopt);
  // 1/0 has no exact value to compare, so the line answers none and not Differs.
  EXPECT_EQ(check_undoing_line(twelve_plus_five, seventeen, "17 - 5 = 1/0"), std::nullopt);
  EXPECT_EQ(check_undoing_line(twelve_plus_five, seventeen, "17 -"), std::nullopt);
}

TEST(Undoing, DivisionUndoingInAnyWrittenOrder) {
  struct Case {
    std::string_view text;
    std::optional<QuotientWithRemainder> expected;
  };
  // The factor beside the divisor 5 is the quotient. The product need not reach the dividend: 23 =
  // 5 × 4 reads as 4 remainder 0, though 5 × 4 is 20. In contrast, 6 × 4 − 1 does come to 23 but
  // has no factor 5.
  const Case cases[] = {
      {"23 = 5 × 4 + 3", QuotientWithRemainder{q(4), q(3)}},
      {"4 · 5 + 3 = 23", QuotientWithRemainder{q(4), q(3)}},
      {"3 + 5 · 4 = 23", QuotientWithRemainder{q(4), q(3)}},
      {"23 = 5 × 4", QuotientWithRemainder{q(4), q(0)}},
      {"24 = 5 × 4 + 3", std::nullopt},
      {"5 × 4 + 3 = 24", std::nullopt},  // the value side must be the dividend
      {"23 = 6 × 4 - 1", std::nullopt},
      {"23 = 5 × 4 + x", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(read_division_undoing(text, q(23), q(5)), expected) << text;
}

}  // namespace
}  // namespace kelvra::core::undoing_test

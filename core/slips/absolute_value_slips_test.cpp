/*
 * Checks the absolute value detector against a table of written lines and the exact findings
 * expected for them, in order. The rows cover equations and inequalities, the absolute value on
 * either member, rising and falling p, and lines that must give nothing. A separate test covers
 * the empty letter, which the table does not reach.
 */
#include "core/slips/absolute_value_slips.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "core/testing/slip_tables.h"

namespace kelvra::core::absolute_value_slips_test {
namespace {

using test_support::ExpectedLineSlip;
using test_support::LineSlipCase;

TEST(AbsoluteValueSlips, FindingsOnBothShapes) {
  // Shared by two rows, because 5 = |2x − 1| has to give the same findings as |2x − 1| = 5. The
  // values stand in the order code, wrong line, right line, solution text, slots.
  const std::vector<ExpectedLineSlip> one_case = {
      {Slip::AbsoluteOneCase,
       "2x-1=5",
       "(x-3)(x+2)=0",
       "x=3 ∨ x=-2",
       {{"case", "2x-1=5"}, {"other", "2x-1=-5"}, {"k", "5"}, {"solution", "x=3 ∨ x=-2"}}},
      {Slip::AbsoluteOneCase,
       "2x-1=-5",
       "(x-3)(x+2)=0",
       "x=3 ∨ x=-2",
       {{"case", "2x-1=-5"}, {"other", "2x-1=5"}, {"k", "5"}, {"solution", "x=3 ∨ x=-2"}}},
  };
  // For an inequality the right line and its text differ in form: the relation is a conjunction
  // such as -2<x∧x<8, while the text is the chain -2<x<8. The rows with an empty list stop at
  // different checks: k zero or negative, p not linear, k not a constant, a relation that is
  // neither = nor an inequality, p without the unknown, and an absolute value that is only one
  // term of its member.
  const LineSlipCase cases[] = {
      {"|2x - 1| = 5", one_case},
      {"5 = |2x - 1|", one_case},
      {"|x - 3| < 5",
       {{Slip::AbsoluteOneSide,
         "x-3<5",
         "-2<x∧x<8",
         "-2<x<8",
         {{"kept", "x-3<5"}, {"other", "x-3>-5"}, {"sign", "<"}, {"solution", "-2<x<8"}}},
        {Slip::AbsoluteOneSide,
         "x-3>-5",
         "-2<x∧x<8",
         "-2<x<8",
         {{"kept", "x-3>-5"}, {"other", "x-3<5"}, {"sign", "<"}, {"solution", "-2<x<8"}}}}},
      // A falling p: x = 9 makes 3 − x = −6, so 9 is the upper end.
      {"|3 - x| ≤ 6",
       {{Slip::AbsoluteOneSide,
         "3-x≤6",
         "-3≤x∧x≤9",
         "-3≤x≤9",
         {{"kept", "3-x≤6"}, {"other", "3-x≥-6"}, {"sign", "≤"}, {"solution", "-3≤x≤9"}}},
        {Slip::AbsoluteOneSide,
         "3-x≥-6",
         "-3≤x∧x≤9",
         "-3≤x≤9",
         {{"kept", "3-x≥-6"}, {"other", "3-x≤6"}, {"sign", "≤"}, {"solution", "-3≤x≤9"}}}}},
      {"|x - 3| ≥ 5",
       {{Slip::AbsoluteOneSide,
         "x-3≥5",
         "x≤-2∨x≥8",
         "x≤-2 ∨ x≥8",
         {{"kept", "x-3≥5"}, {"other", "x-3≤-5"}, {"sign", "≥"}, {"solution", "x≤-2 ∨ x≥8"}}},
        {Slip::AbsoluteOneSide,
         "x-3≤-5",
         "x≤-2∨x≥8",
         "x≤-2 ∨ x≥8",
         {{"kept", "x-3≤-5"}, {"other", "x-3≥5"}, {"sign", "≥"}, {"solution", "x≤-2 ∨ x≥8"}}}}},
      // Read as |x| < 2.
      {"2 > |x|",
       {{Slip::AbsoluteOneSide,
         "x<2",
         "-2<x∧x<2",
         "-2<x<2",
         {{"kept", "x<2"}, {"other", "x>-2"}, {"sign", "<"}, {"solution", "-2<x<2"}}},
        {Slip::AbsoluteOneSide,
         "x>-2",
         "-2<x∧x<2",
         "-2<x<2",
         {{"kept", "x>-2"}, {"other", "x<2"}, {"sign", "<"}, {"solution", "-2<x<2"}}}}},
      {"|x/2| = 1/2",
       {{Slip::AbsoluteOneCase,
         "x/2=1/2",
         "(x-1)(x+1)=0",
         "x=1 ∨ x=-1",
         {{"case", "x/2=1/2"}, {"other", "x/2=-1/2"}, {"k", "1/2"}, {"solution", "x=1 ∨ x=-1"}}},
        {Slip::AbsoluteOneCase,
         "x/2=-1/2",
         "(x-1)(x+1)=0",
         "x=1 ∨ x=-1",
         {{"case", "x/2=-1/2"}, {"other", "x/2=1/2"}, {"k", "1/2"}, {"solution", "x=1 ∨ x=-1"}}}}},
      {"|x| = 0", {}},
      {"|x| = -1", {}},
      {"|x^2| = 4", {}},
      {"|x| = y", {}},
      {"|x| ≠ 2", {}},
      {"2 ≠ |x|", {}},
      {"|3| = 3", {}},
      {"|x| + 1 = 3", {}},
  };
  test_support::expect_relation_line_table(detect_absolute_value_slips, cases);
}

TEST(AbsoluteValueSlips, EmptyLetterGivesNothing) {
  // This line gives two findings in the table above, so an empty result here comes from the empty
  // letter alone.
  const item::Relation line = test_support::read_flat_relation("|2x - 1| = 5");
  EXPECT_TRUE(detect_absolute_value_slips(line.op, line.left, line.right, "").empty());
}

}  // namespace
}  // namespace kelvra::core::absolute_value_slips_test

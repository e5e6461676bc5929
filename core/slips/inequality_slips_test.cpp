/*
 * Checks the two inequality detectors row by row: each row holds a line and the findings expected
 * for it, and an empty list marks a line the detector must pass over. A finding names the slip,
 * the wrong line, the right line, an optional right text and the slots.
 */
#include "core/slips/inequality_slips.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

#include "core/testing/slip_tables.h"

namespace kelvra::core::inequality_slips_test {
namespace {

using test_support::ExpectedLineSlip;
using test_support::LineSlipCase;

TEST(InequalitySignSlips, LinearInequalities) {
  // The sign of the letter's coefficient after gathering decides the number of findings: 2x + 1 <
  // 7 has 2 and gives one, −2x ≥ 6 has −2 and gives two. In x/2 − 1/3 < 0 the value is (1/3) ÷
  // (1/2) = 2/3. The last four empty rows have a square, a second letter, and the signs = and ≠,
  // which the detector does not treat as inequalities.
  const LineSlipCase cases[] = {
      {"2x + 1 < 7", {{Slip::SignBecameEquals, "2x+1=7", "x<3", std::nullopt, {{"sign", "<"}, {"solved", "x<3"}}}}},
      {"-2x ≥ 6",
       {{Slip::SignBecameEquals, "-2x=6", "x≤-3", std::nullopt, {{"sign", "≥"}, {"solved", "x≤-3"}}},
        {Slip::SignNotTurned,
         "x≥-3",
         "x≤-3",
         std::nullopt,
         {{"k", "-2"}, {"letter", "x"}, {"sign", "≥"}, {"turned", "≤"}}}}},
      // The letter alone on the right: its coefficient −1 turns the sign.
      {"3 < x",
       {{Slip::SignBecameEquals, "3=x", "x>3", std::nullopt, {{"sign", "<"}, {"solved", "x>3"}}},
        {Slip::SignNotTurned,
         "x<3",
         "x>3",
         std::nullopt,
         {{"k", "-1"}, {"letter", "x"}, {"sign", "<"}, {"turned", ">"}}}}},
      {"3x - 1 > 5x + 3",
       {{Slip::SignBecameEquals, "3x-1=5x+3", "x<-2", std::nullopt, {{"sign", ">"}, {"solved", "x<-2"}}},
        {Slip::SignNotTurned,
         "x>-2",
         "x<-2",
         std::nullopt,
         {{"k", "-2"}, {"letter", "x"}, {"sign", ">"}, {"turned", "<"}}}}},
      {"5x ≤ 2", {{Slip::SignBecameEquals, "5x=2", "x≤2/5", std::nullopt, {{"sign", "≤"}, {"solved", "x≤2/5"}}}}},
      {"x/2 - 1/3 < 0",
       {{Slip::SignBecameEquals, "x/2-1/3=0", "x<2/3", std::nullopt, {{"sign", "<"}, {"solved", "x<2/3"}}}}},
      {"x + 3 > x + 1", {}},  // the letter cancels
      {"x^2 < 4", {}},
      {"x + y < 3", {}},
      {"2x = 4", {}},
      {"2x ≠ 4", {}},
  };
  test_support::expect_relation_line_table(detect_inequality_sign_slips, cases);
}

TEST(QuadraticInequalitySlips, TwoRationalRoots) {
  // Shared by two rows, since x² < 5x − 6 gives the same coefficients 1, −5, 6 once the right side
  // is subtracted. The right line joins two relations, while its text is the short chain 2<x<3.
  // The end at the larger root comes first.
  const std::vector<ExpectedLineSlip> between = {
      {Slip::InsideForOutside,
       "x<2∨x>3",
       "2<x∧x<3",
       "2<x<3",
       {{"wrote", "outside"}, {"r1", "2"}, {"r2", "3"}, {"written", "x<2 ∨ x>3"}, {"solution", "2<x<3"}}},
      {Slip::OneEndLost, "x<3", "2<x∧x<3", "2<x<3", {{"kept", "x<3"}, {"lost", "x>2"}, {"solution", "2<x<3"}}},
      {Slip::OneEndLost, "x>2", "2<x∧x<3", "2<x<3", {{"kept", "x>2"}, {"lost", "x<3"}, {"solution", "2<x<3"}}},
  };
  // 2x² − x − 1 has discriminant 1 + 8 = 9 and roots (1 ± 3)/4, so −1/2 and 1. Of the empty rows,
  // x² − 4x + 4 has discriminant 0, x² − 2 has 8, which is no square, and x² + 1 has −4; the
  // others are linear, an equation, in two letters or of third degree.
  const LineSlipCase cases[] = {
      {"x^2 - 5x + 6 < 0", between},
      {"x^2 < 5x - 6", between},  // both sides are read
      // A negative square coefficient turns the line into x² − 5x + 6 ≥ 0.
      {"-x^2 + 5x - 6 ≤ 0",
       {{Slip::InsideForOutside,
         "2≤x∧x≤3",
         "x≤2∨x≥3",
         "x≤2 ∨ x≥3",
         {{"wrote", "between"}, {"r1", "2"}, {"r2", "3"}, {"written", "2≤x≤3"}, {"solution", "x≤2 ∨ x≥3"}}},
        {Slip::OneEndLost,
         "x≥3",
         "x≤2∨x≥3",
         "x≤2 ∨ x≥3",
         {{"kept", "x≥3"}, {"lost", "x≤2"}, {"solution", "x≤2 ∨ x≥3"}}},
        {Slip::OneEndLost,
         "x≤2",
         "x≤2∨x≥3",
         "x≤2 ∨ x≥3",
         {{"kept", "x≤2"}, {"lost", "x≥3"}, {"solution", "x≤2 ∨ x≥3"}}}}},
      {"2x^2 - x - 1 > 0",
       {{Slip::InsideForOutside,
         "-1/2<x∧x<1",
         "x<-1/2∨x>1",
         "x<-1/2 ∨ x>1",
         {{"wrote", "between"}, {"r1", "-1/2"}, {"r2", "1"}, {"written", "-1/2<x<1"}, {"solution", "x<-1/2 ∨ x>1"}}},
        {Slip::OneEndLost,
         "x>1",
         "x<-1/2∨x>1",
         "x<-1/2 ∨ x>1",
         {{"kept", "x>1"}, {"lost", "x<-1/2"}, {"solution", "x<-1/2 ∨ x>1"}}},
        {Slip::OneEndLost,
         "x<-1/2",
         "x<-1/2∨x>1",
         "x<-1/2 ∨ x>1",
         {{"kept", "x<-1/2"}, {"lost", "x>1"}, {"solution", "x<-1/2 ∨ x>1"}}}}},
      {"x^2 - 4x + 4 > 0", {}},  // double root
      {"x^2 - 2 < 0", {}},       // irrational roots
      {"x^2 + 1 > 0", {}},       // no real root
      {"2x + 1 < 0", {}},
      {"x^2 = 1", {}},
      {"x^2 - y < 0", {}},
      {"x^3 - x > 0", {}},
  };
  test_support::expect_relation_line_table(detect_quadratic_inequality_slips, cases);
}

TEST(InequalitySlips, EmptyLetterGivesNothing) {
  const item::Relation line = test_support::read_flat_relation("x^2 - 5x + 6 < 0");
  // With the letter x this line gives three findings in the table above.
  EXPECT_TRUE(detect_quadratic_inequality_slips(line.op, line.left, line.right, "").empty());
  EXPECT_TRUE(detect_inequality_sign_slips(line.op, line.left, line.right, "").empty());
}

}  // namespace
}  // namespace kelvra::core::inequality_slips_test

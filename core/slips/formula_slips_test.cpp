/*
 * Checks both formula detectors against tables: a line of text is read into its two sides, handed
 * to one detector with a fixed letter, and the findings are compared with the expected wrong line,
 * right line, optional right text and slots. Rows with an empty list hold lines the detector must
 * leave alone.
 */
#include "core/slips/formula_slips.h"

#include <gtest/gtest.h>

#include <span>
#include <string_view>
#include <vector>

#include "core/testing/slip_tables.h"

namespace kelvra::core::formula_slips_test {
namespace {

using test_support::ExpectedLineSlip;
// The detectors take the letter in this prefixed form, while the lines and slots spell it plain x.
constexpr std::string_view kLetter = "s:x";

struct Case {
  std::string_view line;
  std::vector<ExpectedLineSlip> findings;
};

using LineDetector = std::vector<LineSlipCandidate> (*)(const Expr&, const Expr&, std::string_view);

// Both detectors share one signature, so a plain function pointer lets one loop serve both tables.
void expect_formula_table(std::span<const Case> cases, LineDetector detector) {
  for (const auto& [text, expected] : cases) {
    const item::Relation line = test_support::read_flat_relation(text);
    test_support::expect_line_slips(detector(line.left, line.right, kLetter), expected, text);
  }
}

TEST(FormulaSlips, QuadraticFormula) {
  // For x² − 5x + 6 the formula has −b = 5, b² = 25, 4ac = 24 and 2a = 2. It is the right text of
  // both findings, because a slip changes the wrong line and not the filled-in formula; the
  // escapes are ± and √.
  const std::string kFiveSix = "x=(5\u00B1\u221A(25-24))/2";
  // The empty rows fail for different reasons: x² − 4 has b = 0 and 4ac = −16, so neither slip
  // applies; 2x + 1 has no square, in x² = x² + 1 the squares cancel, x³ is too high a power and y
  // is a second letter.
  const Case cases[] = {
      {"x^2-5x+6=0",
       {{Slip::FormulaMinusB, "x^2+5x+6=0", "x^2-5x=-6", kFiveSix, {{"b", "-5"}, {"minus_b", "5"}}},
        {Slip::DiscriminantSign, "x^2-5x-6=0", "x^2-5x=-6", kFiveSix, {{"square", "25"}, {"product", "24"}}}}},
      // The sides are subtracted first.
      {"x^2=5x-6",
       {{Slip::FormulaMinusB, "x^2+5x+6=0", "x^2-5x=-6", kFiveSix, {{"b", "-5"}, {"minus_b", "5"}}},
        {Slip::DiscriminantSign, "x^2-5x-6=0", "x^2-5x=-6", kFiveSix, {{"square", "25"}, {"product", "24"}}}}},
      // 4ac < 0: the discriminant is written with a plus and nothing is
      // added by mistake.
      {"x^2+2x-3=0",
       {{Slip::FormulaMinusB,
         "x^2-2x-3=0",
         "x^2+2x=3",
         "x=(-2\u00B1\u221A(4+12))/2",
         {{"b", "2"}, {"minus_b", "-2"}}}}},
      // A negative leading coefficient gives a negative 2a.
      {"-x^2+x+6=0",
       {{Slip::FormulaMinusB,
         "-x^2-x+6=0",
         "-x^2+x=-6",
         "x=(-1\u00B1\u221A(1+24))/-2",
         {{"b", "1"}, {"minus_b", "-1"}}}}},
      // No constant term: only the sign of b can slip.
      {"2x^2-3x=0",
       {{Slip::FormulaMinusB, "2x^2+3x=0", "2x^2-3x=0", "x=(3\u00B1\u221A(9-0))/4", {{"b", "-3"}, {"minus_b", "3"}}}}},
      // No b but 4ac > 0: only the discriminant can slip.
      {"x^2+4=0",
       {{Slip::DiscriminantSign,
         "x^2-4=0",
         "x^2=-4",
         "x=(0\u00B1\u221A(0-16))/2",
         {{"square", "0"}, {"product", "16"}}}}},
      {"x^2/2-x+1/2=0",
       {{Slip::FormulaMinusB,
         "x^2/2+x+1/2=0",
         "x^2/2-x=-1/2",
         "x=(1\u00B1\u221A(1-1))/1",
         {{"b", "-1"}, {"minus_b", "1"}}},
        {Slip::DiscriminantSign,
         "x^2/2-x-1/2=0",
         "x^2/2-x=-1/2",
         "x=(1\u00B1\u221A(1-1))/1",
         {{"square", "1"}, {"product", "1"}}}}},
      // A fractional 2a is bracketed so that the formula reads right.
      {"x^2/4+x=0",
       {{Slip::FormulaMinusB,
         "x^2/4-x=0",
         "x^2/4+x=0",
         "x=(-1\u00B1\u221A(1-0))/(1/2)",
         {{"b", "1"}, {"minus_b", "-1"}}}}},
      {"x^2-4=0", {}},
      {"2x+1=0", {}},
      {"x^2=x^2+1", {}},
      {"x^3=1", {}},
      {"x^2+y=0", {}},
  };
  expect_formula_table(cases, detect_quadratic_formula_slips);
}

TEST(FormulaSlips, ExcludedValueKept) {
  // In 2x² − x − 1 = (2x + 1)(x − 1) the denominator rules out −1/2 and leaves 1. The empty rows
  // each miss a condition: ±2 do not meet the zero at 1, (x − 1)² has a single root, x² + 1 has no
  // real one, x is not quadratic, the denominators x² + 1 and 3 are not linear, and the last three
  // have a right side of 1, unequal denominators or no fraction.
  const Case cases[] = {
      {"(x^2-9)/(x-3)=0",
       {{Slip::ExcludedKept,
         "x^2-9=0",
         "x=-3",
         std::nullopt,
         {{"excluded", "3"}, {"denominator", "x-3"}, {"letter", "x"}, {"solution", "x=-3"}}}}},
      {"0=(x^2-9)/(x-3)",
       {{Slip::ExcludedKept,
         "x^2-9=0",
         "x=-3",
         std::nullopt,
         {{"excluded", "3"}, {"denominator", "x-3"}, {"letter", "x"}, {"solution", "x=-3"}}}}},
      // The first root is the excluded one.
      {"(x^2-5x+6)/(x-2)=0",
       {{Slip::ExcludedKept,
         "x^2-5x+6=0",
         "x=3",
         std::nullopt,
         {{"excluded", "2"}, {"denominator", "x-2"}, {"letter", "x"}, {"solution", "x=3"}}}}},
      {"(2x^2-x-1)/(2x+1)=0",
       {{Slip::ExcludedKept,
         "2x^2-x-1=0",
         "x=1",
         std::nullopt,
         {{"excluded", "-1/2"}, {"denominator", "2x+1"}, {"letter", "x"}, {"solution", "x=1"}}}}},
      // Two fractions over one denominator: their numerators are subtracted.
      {"(x^2+x)/(x+1)=(2x+2)/(x+1)",
       {{Slip::ExcludedKept,
         "x^2-x-2=0",
         "x=2",
         std::nullopt,
         {{"excluded", "-1"}, {"denominator", "x+1"}, {"letter", "x"}, {"solution", "x=2"}}}}},
      {"(x^2-4)/(x-1)=0", {}},
      {"(x^2-2x+1)/(x-1)=0", {}},
      {"(x^2+1)/(x-1)=0", {}},
      {"x/(x-1)=0", {}},
      {"(x^2-1)/(x^2+1)=0", {}},
      {"(x^2-9)/3=0", {}},
      {"(x^2-9)/(x-3)=1", {}},
      {"(x^2-9)/(x-3)=(x-1)/(x+3)", {}},
      {"x^2-9=0", {}},
  };
  expect_formula_table(cases, detect_excluded_value_slips);
}

// Both lines give findings in the tables above, so the empty results here come from the letter
// alone.
TEST(FormulaSlips, AnEmptyLetterFindsNothing) {
  const item::Relation formula = test_support::read_flat_relation("x^2-5x+6=0");
  EXPECT_TRUE(detect_quadratic_formula_slips(formula.left, formula.right, "").empty());
  const item::Relation fraction = test_support::read_flat_relation("(x^2-9)/(x-3)=0");
  EXPECT_TRUE(detect_excluded_value_slips(fraction.left, fraction.right, "").empty());
}

}  // namespace
}  // namespace kelvra::core::formula_slips_test

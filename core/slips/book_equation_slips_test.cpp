/*
 * Checks the equation detectors through their public entry function, with one table for each kind
 * of slip. A row holds a written line and all findings expected for it, so a finding from another
 * detector would show up as well. Two further tests fix the order in which the detectors report
 * and the result for an empty unknown.
 */
#include "core/slips/book_equation_slips.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/testing/slip_tables.h"

namespace kelvra::core::book_equation_slips_test {
namespace {

using test_support::ExpectedLineSlip;
// The symbol id handed to the detector, not the name shown: the expected texts print it as x.
constexpr std::string_view kUnknown = "s:x";

struct Case {
  std::string_view line;
  std::vector<ExpectedLineSlip> findings;
};

// Parses the text once and passes the relation both as a whole item, which supplies the equation
// text for the slots, and as its two sides, which the detectors work on. The unknown can be
// replaced, which the last test uses.
std::vector<LineSlipCandidate> book_equation_findings(std::string_view text, std::string_view unknown = kUnknown) {
  const item::Relation relation = test_support::read_flat_relation(text);
  const ScalarItem line = relation;
  return detect_book_equation_slips(line, relation.left, relation.right, unknown);
}

void expect_book_equation_table(std::span<const Case> cases) {
  for (const auto& [text, expected] : cases) test_support::expect_line_slips(book_equation_findings(text), expected, text);
}

// The rows without findings show three limits. In x/2 + x/3 = 1 both terms on the left have
// divisors and the 1 stands alone, in x/2 + 0 = 1 the term left over is zero, and in x/1 + 3 = 5
// the common multiple is 1.
TEST(BookEquationSlips, TermNotMultiplied) {
  const Case cases[] = {
      {"x/2+3=5",
       {{Slip::TermNotMultiplied,
         "x+3=10",
         "x+6=10",
         std::nullopt,
         {{"k", "2"}, {"left", "3"}, {"form", "equation"}, {"place", "3"}}}}},
      // Each member with more than one term, the worked one kept in place.
      {"x/2+3=x/4+1",
       {{Slip::TermNotMultiplied,
         "2x+3=x+4",
         "2x+12=x+4",
         std::nullopt,
         {{"k", "4"}, {"left", "3"}, {"form", "equation"}, {"place", "3"}}},
        {Slip::TermNotMultiplied,
         "2x+12=x+1",
         "2x+12=x+4",
         std::nullopt,
         {{"k", "4"}, {"left", "1"}, {"form", "equation"}, {"place", "1"}}}}},
      {"x/2+x/3=1", {}},
      {"x/2+0=1", {}},
      {"x/1+3=5", {}},
  };
  expect_book_equation_table(cases);
}

// A negative coefficient can give two findings, the sign first and the reversed quotient second.
// For 2x = 2 and 2x = −2 the quotient and its reverse agree, 3x = 0 has a zero value, and −3x = y
// has no constant across, so these rows stay empty.
TEST(BookEquationSlips, CoefficientSignAndQuotientReversed) {
  const Case cases[] = {
      {"-3x=6",
       {{Slip::CoefficientSign,
         "x=2",
         "x=-2",
         std::nullopt,
         {{"coefficient", "-3"}, {"equation", "-3x=6"}, {"unknown", "x"}, {"place", "-3x=6"}}},
        {Slip::QuotientReversed,
         "x=-1/2",
         "x=-2",
         std::nullopt,
         {{"equation", "-3x=6"}, {"given", "-1/2"}, {"value", "-2"}, {"unknown", "x"}, {"place", "-3x=6"}}}}},
      // The unknown on the right keeps its member.
      {"6=-3x",
       {{Slip::CoefficientSign,
         "2=x",
         "-2=x",
         std::nullopt,
         {{"coefficient", "-3"}, {"equation", "6=-3x"}, {"unknown", "x"}, {"place", "6=-3x"}}},
        {Slip::QuotientReversed,
         "-1/2=x",
         "-2=x",
         std::nullopt,
         {{"equation", "6=-3x"}, {"given", "-1/2"}, {"value", "-2"}, {"unknown", "x"}, {"place", "6=-3x"}}}}},
      {"2x=3",
       {{Slip::QuotientReversed,
         "x=2/3",
         "x=3/2",
         std::nullopt,
         {{"equation", "2x=3"}, {"given", "2/3"}, {"value", "3/2"}, {"unknown", "x"}, {"place", "2x=3"}}}}},
      {"-x=4",
       {{Slip::CoefficientSign,
         "x=4",
         "x=-4",
         std::nullopt,
         {{"coefficient", "-1"}, {"equation", "-x=4"}, {"unknown", "x"}, {"place", "-x=4"}}}}},
      {"x=4", {}},
      {"2x=2", {}},
      {"2x=-2", {}},
      {"3x=0", {}},
      {"-3x=y", {}},
  };
  expect_book_equation_table(cases);
}

// The wrong line swaps the two numbers of one factor and keeps the rest as written, while the
// right line shows all factors with leading coefficient 1. With two factors that qualify, (2x +
// 3)(3x − 1) = 0 gives two findings with the same right line. The empty rows have equal numbers as
// in 2x + 2, leading coefficients of 1, a quadratic factor, or a constant factor.
TEST(BookEquationSlips, QuotientReversedInAZeroProduct) {
  const std::string kRoots = "x=-3/2 \u2228 x=5";
  const Case cases[] = {
      // x − 5 has b = 1: its reversed root is its root.
      {"(2x+3)(x-5)=0",
       {{Slip::QuotientReversed,
         "(3x+2)(x-5)=0",
         "(x+3/2)(x-5)=0",
         kRoots,
         {{"equation", "2x+3=0"}, {"given", "-2/3"}, {"value", "-3/2"}, {"unknown", "x"}, {"place", "2x+3"}}}}},
      {"0=(2x+3)(x-5)",
       {{Slip::QuotientReversed,
         "0=(3x+2)(x-5)",
         "0=(x+3/2)(x-5)",
         kRoots,
         {{"equation", "2x+3=0"}, {"given", "-2/3"}, {"value", "-3/2"}, {"unknown", "x"}, {"place", "2x+3"}}}}},
      {"(2x+3)(3x-1)=0",
       {{Slip::QuotientReversed,
         "(3x+2)(3x-1)=0",
         "(x+3/2)(x-1/3)=0",
         "x=-3/2 \u2228 x=1/3",
         {{"equation", "2x+3=0"}, {"given", "-2/3"}, {"value", "-3/2"}, {"unknown", "x"}, {"place", "2x+3"}}},
        {Slip::QuotientReversed,
         "(2x+3)(-x+3)=0",
         "(x+3/2)(x-1/3)=0",
         "x=-3/2 \u2228 x=1/3",
         {{"equation", "3x-1=0"}, {"given", "3"}, {"value", "1/3"}, {"unknown", "x"}, {"place", "3x-1"}}}}},
      // A zero root is written as the bare unknown.
      {"x*(2x+3)=0",
       {{Slip::QuotientReversed,
         "x(3x+2)=0",
         "x(x+3/2)=0",
         "x=0 \u2228 x=-3/2",
         {{"equation", "2x+3=0"}, {"given", "-2/3"}, {"value", "-3/2"}, {"unknown", "x"}, {"place", "2x+3"}}}}},
      {"(2x+2)(x-1)=0", {}},
      {"(x+1)(x+2)=0", {}},
      {"(x^2+1)(2x+3)=0", {}},
      {"2(2x+3)(x-5)=0", {}},
  };
  expect_book_equation_table(cases);
}

// In 9 = (3x + 6)/(−3) the slip gives 9 − 6 = 3 with the denominator left in place, while the
// right step gives 9·(−3) = −27. The same numbers with a divisor of 1 or −1 give nothing.
TEST(BookEquationSlips, TermInsideFraction) {
  const Case cases[] = {
      {"(3x+6)/3=9",
       {{Slip::TermInsideFraction,
         "3x/3=3",
         "3x+6=27",
         std::nullopt,
         {{"term", "6"}, {"d", "3"}, {"place", "(3x+6)/3"}}}}},
      {"9=(3x+6)/(-3)",
       {{Slip::TermInsideFraction,
         "3=3x/(-3)",
         "-27=3x+6",
         std::nullopt,
         {{"term", "6"}, {"d", "-3"}, {"place", "(3x+6)/(-3)"}}}}},
      // With no value across, the number is written there as taken away.
      {"(3x+6)/3=y",
       {{Slip::TermInsideFraction,
         "3x/3=y-6",
         "3x+6=3y",
         std::nullopt,
         {{"term", "6"}, {"d", "3"}, {"place", "(3x+6)/3"}}}}},
      {"(3x+6)/1=9", {}},
      {"(3x+6)/(-1)=9", {}},
      {"(3x+y)/3=1", {}},
  };
  expect_book_equation_table(cases);
}

// The second root comes from both members together: for 2x² + 6x = 0 it is −6/2 = −3. The wrong
// line keeps the factor 2, as it is divided by x and not simplified further.
TEST(BookEquationSlips, DividedByUnknown) {
  const Case cases[] = {
      {"x^2=5x",
       {{Slip::DividedByUnknown,
         "x=5",
         "x(x-5)=0",
         "x=0 \u2228 x=5",
         {{"lost", "0"}, {"factored", "x(x-5)=0"}, {"unknown", "x"}, {"place", "x^2=5x"}}}}},
      {"2x^2+6x=0",
       {{Slip::DividedByUnknown,
         "2x+6=0",
         "x(x+3)=0",
         "x=0 \u2228 x=-3",
         {{"lost", "0"}, {"factored", "x(x+3)=0"}, {"unknown", "x"}, {"place", "2x^2+6x=0"}}}}},
      {"x^2+2=5x", {}},
      {"x^2+x=x", {}},
  };
  expect_book_equation_table(cases);
}

// Exactly two linear factors are required, so the row with three factors and the one with x² + 2
// stay empty. The mirrored row keeps the product on the right in both the wrong and the right
// line.
TEST(BookEquationSlips, ProductNotZero) {
  const Case cases[] = {
      {"(2x-1)(x+3)=6",
       {{Slip::ProductNotZero,
         "(2x-7)(x-3)=0",
         "2x^2+5x-9=0",
         std::nullopt,
         {{"k", "6"}, {"place", "(2x-1)(x+3)=6"}}}}},
      {"6=(2x-1)(x+3)",
       {{Slip::ProductNotZero,
         "0=(2x-7)(x-3)",
         "0=2x^2+5x-9",
         std::nullopt,
         {{"k", "6"}, {"place", "6=(2x-1)(x+3)"}}}}},
      {"(x+1)(x+2)(x+3)=6", {}},
      {"(x+1)(x^2+2)=6", {}},
  };
  expect_book_equation_table(cases);
}

// The divisors 3 and 2 give 6, so (3x + 6)/3 becomes 2(3x + 6), x/2 becomes 3x and the forgotten 1
// stays 1. The left member is a single fraction, so it adds no finding of that kind. For the
// second finding the member across has no constant value, so −6 is appended to x/2 + 1.
TEST(BookEquationSlips, DetectorsRunInTheirOrder) {
  // A common denominator 6 across both members and a fraction with a number
  // in its numerator: term-not-multiplied comes before term-inside-fraction.
  const std::vector<ExpectedLineSlip> expected{
      {Slip::TermNotMultiplied,
       "2(3x+6)=3x+1",
       "2(3x+6)=3x+6",
       std::nullopt,
       {{"k", "6"}, {"left", "1"}, {"form", "equation"}, {"place", "1"}}},
      {Slip::TermInsideFraction,
       "3x/3=x/2+1-6",
       "3x+6=3x/2+3",
       std::nullopt,
       {{"term", "6"}, {"d", "3"}, {"place", "(3x+6)/3"}}},
  };
  test_support::expect_line_slips(book_equation_findings("(3x+6)/3=x/2+1"), expected, "(3x+6)/3=x/2+1");
}

// Both lines give findings in the tables above when the unknown is x, so the empty results come
// from the empty unknown.
TEST(BookEquationSlips, AnEmptyUnknownProposesNothing) {
  EXPECT_TRUE(book_equation_findings("x/2+3=5", "").empty());
  EXPECT_TRUE(book_equation_findings("-3x=6", "").empty());
}

}  // namespace
}  // namespace kelvra::core::book_equation_slips_test

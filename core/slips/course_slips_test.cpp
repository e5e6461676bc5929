#include "core/slips/course_slips.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/expression/plain_text.h"
#include "core/slips/normal_forms.h"
#include "core/slips/testing/seen_slips.h"
#include "core/testing/expr_trees.h"

namespace kelvra::core::course_slips_test {
namespace {

using namespace test_support;

using Seen = SeenSlip;

std::vector<Seen> detect(std::string_view text, std::string_view letter = "s:x") {
  std::vector<SlipCandidate> findings;
  // The line checker flattens the line before any detector sees it.
  detect_course_expression_slips(flatten_expr(read_test_expression(text)), letter, findings);
  return seen_slips(findings);
}

struct Case {
  std::string_view text;
  std::vector<Seen> expected;
};

void check(std::span<const Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(detect(c.text), c.expected) << c.text;
}

TEST(CourseSlips, FactoringASum) {
  const Case cases[] = {
      {"6x+9",
       {{Slip::CommonFactorLeft, "3(6x+3)", "3(2x+3)", {{"factor", "3"}, {"term", "6x"}, {"place", "6x+9"}}},
        {Slip::CommonFactorLeft, "3(2x+9)", "3(2x+3)", {{"factor", "3"}, {"term", "9"}, {"place", "6x+9"}}}}},
      // A sum of numbers is a sum of monomials of power 0.
      {"6+9",
       {{Slip::CommonFactorLeft, "3(6+3)", "3(2+3)", {{"factor", "3"}, {"term", "6"}, {"place", "6+9"}}},
        {Slip::CommonFactorLeft, "3(2+9)", "3(2+3)", {{"factor", "3"}, {"term", "9"}, {"place", "6+9"}}}}},
      // The negative factor: the common factor first, then -3 taken out
      // with the second term divided by 3 instead of -3.
      {"-6x+9",
       {{Slip::CommonFactorLeft, "3(-6x+3)", "3(-2x+3)", {{"factor", "3"}, {"term", "-6x"}, {"place", "-6x+9"}}},
        {Slip::CommonFactorLeft, "3(-2x+9)", "3(-2x+3)", {{"factor", "3"}, {"term", "9"}, {"place", "-6x+9"}}},
        {Slip::NegativeFactorSigns,
         "-3(2x+3)",
         "-3(2x-3)",
         {{"factor", "-3"}, {"term", "9"}, {"inside", "2x-3"}, {"place", "-6x+9"}}}}},
      // A negative second term is allowed.
      {"-4x-6",
       {{Slip::CommonFactorLeft, "2(-4x-3)", "2(-2x-3)", {{"factor", "2"}, {"term", "-4x"}, {"place", "-4x-6"}}},
        {Slip::CommonFactorLeft, "2(-2x-6)", "2(-2x-3)", {{"factor", "2"}, {"term", "-6"}, {"place", "-4x-6"}}},
        {Slip::NegativeFactorSigns,
         "-2(2x-3)",
         "-2(2x+3)",
         {{"factor", "-2"}, {"term", "-6"}, {"inside", "2x+3"}, {"place", "-4x-6"}}}}},
      // A term that is not a monomial in x refuses the common factor and its
      // own pairs, not the other pairs.
      {"9y-6x+9",
       {{Slip::NegativeFactorSigns,
         "9y-3(2x+3)",
         "9y-3(2x-3)",
         {{"factor", "-3"}, {"term", "9"}, {"inside", "2x-3"}, {"place", "9y-6x+9"}}}}},
      {"6x-9",
       {{Slip::CommonFactorLeft, "3(6x-3)", "3(2x-3)", {{"factor", "3"}, {"term", "6x"}, {"place", "6x-9"}}},
        {Slip::CommonFactorLeft, "3(2x-9)", "3(2x-3)", {{"factor", "3"}, {"term", "-9"}, {"place", "6x-9"}}}}},
      {"4x+6+9", {}},
      {"6x+9y", {}},
      {"x/2+3", {}},
  };
  check(cases);
}

TEST(CourseSlips, NegativeFactorPartsAreTheReplacedPairOnly) {
  // The whole sum is the wrong and right node; the parts are the pair that
  // changed, so a caller can swap them in the student's own line.
  std::vector<SlipCandidate> findings;
  detect_course_expression_slips(flatten_expr(read_test_expression("x^2-6x+9")), "s:x", findings);
  ASSERT_EQ(findings.size(), 1u);
  const SlipCandidate& found = findings[0];
  EXPECT_EQ(found.code, Slip::NegativeFactorSigns);
  EXPECT_EQ(format_expr_text(found.wrong, 0), "x^2-3(2x+3)");
  ASSERT_TRUE(found.parts);
  ASSERT_EQ(found.parts->wrong.size(), 1u);
  ASSERT_EQ(found.parts->right.size(), 1u);
  EXPECT_EQ(format_expr_text(found.parts->wrong[0], 0), "-3(2x+3)");
  EXPECT_EQ(format_expr_text(found.parts->right[0], 0), "-3(2x-3)");
}

TEST(CourseSlips, PowerOfASumByItsEnds) {
  const Case cases[] = {
      {"(x+2)^3",
       {{Slip::CubeByItsEnds,
         "x^3+8",
         "x^3+6x^2+12x+8",
         {{"cube", "(x+2)^3"}, {"ends", "x^3+8"}, {"place", "(x+2)^3"}}}}},
      // The cube of two monomials offers no sign variant.
      {"(x-2)^3",
       {{Slip::CubeByItsEnds,
         "x^3-8",
         "x^3-6x^2+12x-8",
         {{"cube", "(x-2)^3"}, {"ends", "x^3-8"}, {"place", "(x-2)^3"}}}}},
      {"(x-2)^4",
       {{Slip::PowerByItsEnds,
         "x^4+16",
         "x^4-8x^3+24x^2-32x+16",
         {{"power", "(x-2)^4"}, {"ends", "x^4+16"}, {"n", "4"}, {"place", "(x-2)^4"}}},
        {Slip::PowerByItsEnds,
         "x^4-16",
         "x^4-8x^3+24x^2-32x+16",
         {{"power", "(x-2)^4"}, {"ends", "x^4-16"}, {"n", "4"}, {"place", "(x-2)^4"}}}}},
      {"(x+2)^4",
       {{Slip::PowerByItsEnds,
         "x^4+16",
         "x^4+8x^3+24x^2+32x+16",
         {{"power", "(x+2)^4"}, {"ends", "x^4+16"}, {"n", "4"}, {"place", "(x+2)^4"}}}}},
      // Another letter and like terms take the general case.
      {"(x+y)^3",
       {{Slip::CubeByItsEnds,
         "x^3+y^3",
         "x^3+3x^2y+3x\u00b7y^2+y^3",
         {{"cube", "(x+y)^3"}, {"ends", "x^3+y^3"}, {"place", "(x+y)^3"}}}}},
      {"(2x+3x)^3",
       {{Slip::CubeByItsEnds, "35x^3", "125x^3", {{"cube", "(2x+3x)^3"}, {"ends", "35x^3"}, {"place", "(2x+3x)^3"}}}}},
      {"(x+1)^2", {}},
      {"(x+1)^13", {}},
      {"(x+y+1)^3", {}},
      {"(2+3)^3", {}},
  };
  check(cases);
  const std::vector<Seen> fifth = detect("(x-2)^5");
  ASSERT_EQ(fifth.size(), 2u);
  EXPECT_EQ(fifth[0].wrong, "x^5-32");
  EXPECT_EQ(fifth[1].wrong, "x^5+32");
}

TEST(CourseSlips, QuotientWithTheRemainderDropped) {
  const Case cases[] = {
      {"(x^2+3x+5)/(x+1)",
       {{Slip::RemainderDropped,
         "x+2",
         "x+2+3/(x+1)",
         {{"quotient", "x+2"}, {"remainder", "3"}, {"divisor", "x+1"}, {"place", "(x^2+3x+5)/(x+1)"}}}}},
      {"(x^2+3x+1)/(x+1)",
       {{Slip::RemainderDropped,
         "x+2",
         "x+2-1/(x+1)",
         {{"quotient", "x+2"}, {"remainder", "-1"}, {"divisor", "x+1"}, {"place", "(x^2+3x+1)/(x+1)"}}}}},
      {"(x^2+3x+2)/(x+1)", {}},
      {"6/(2x+1)", {}},
      {"(x^2+1)/(x^2+2)", {}},
  };
  check(cases);
}

TEST(CourseSlips, NoLetterAndOtherNodes) {
  // Without a letter only numbers are monomials; other kinds of node give
  // nothing.
  EXPECT_TRUE(detect("6x+9", "").empty());
  EXPECT_EQ(detect("6+9", "").size(), 2u);
  EXPECT_TRUE(detect("2x").empty());
  EXPECT_TRUE(detect("\u221a(x+1)").empty());
}

}  // namespace
}  // namespace kelvra::core::course_slips_test
